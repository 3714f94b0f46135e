// Start and end of the scene-graph system: osgInit builds every registered container
// type (parents first), makes the prototypes and runs the init phases; osgExit runs the
// exit functions and releases the prototypes. Types of libraries loaded later are
// built when they arrive.
#pragma once

#include "OSGBaseTypes.h"

#include <functional>

namespace OSG
{

typedef std::function<bool()> InitFuncF;
typedef std::function<bool()> ExitFuncF;

// False when a type could not be built (its parent is missing, ...); everything that
// could be built is usable anyway. A second call while running does nothing.
OSG_BASE_DLLMAPPING bool osgInit(Int32 argc, Char8** argv);
OSG_BASE_DLLMAPPING bool osgExit();

// Functions run by osgInit after the types are built (before phase FactoryPost), and
// by osgExit before the types are torn down.
OSG_BASE_DLLMAPPING void addPostFactoryInitFunction(InitFuncF func);
OSG_BASE_DLLMAPPING void addPreFactoryExitFunction(ExitFuncF func);

// Loads one of the library's optional modules. The scene and image file layers are
// built in, so "OSGImageFileIO" and "OSGFileIO" (with or without a "lib" prefix or
// suffix) succeed; any other name is loaded as a shared object.
OSG_BASE_DLLMAPPING bool preloadSharedObject(const Char8* szName);

} // namespace OSG
