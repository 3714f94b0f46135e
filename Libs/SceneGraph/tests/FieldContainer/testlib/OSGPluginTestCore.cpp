#include "OSGPluginTestCore.h"

// Phases seen by the type's init method, readable by the tests through dlsym.
extern "C"
{
    __attribute__((visibility("default"))) unsigned int osgPluginTestCorePhases = 0;
}

namespace OSG
{

void PluginTestCore::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
    osgPluginTestCorePhases |= 1u << static_cast<unsigned int>(ePhase);
}

} // namespace OSG
