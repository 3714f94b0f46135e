// A library for the plug-in folder of the tests: loading it is all it is for.
extern "C" int osguTestLibraryMarker()
{
    return 1;
}
