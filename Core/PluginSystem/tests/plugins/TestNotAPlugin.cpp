// An ordinary library in the plug-in folder: no plug-in entry points.

namespace {
int notAPlugin = 0;
}

extern "C" __attribute__((visibility("default"))) int testNotAPluginValue()
{
    return ++notAPlugin;
}
