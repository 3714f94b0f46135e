// OSGMeshImport: the helper process a mesh import runs in (OSGMeshImportProcess.h), started
// by the scene-file handler of the scene-graph library, not by hand.
#include "OSGMeshImportProcess.h"

int main(int argc, char** argv)
{
    return OSG::MeshImportProcess::helperMain(argc, argv);
}
