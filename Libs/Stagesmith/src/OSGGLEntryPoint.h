// Finds an OpenGL entry point for a feature that the caller has found the window to
// support, by its extension or by the core version that includes it. The window's
// registry provides a function only while its own extension is present; a context that
// has the feature through its core version (Mesa advertises no GL_ARB_imaging, yet every
// OpenGL 1.4 context has glBlendEquation) gets the core entry point by name. The result
// may still be null: callers skip the call then.
#pragma once

#include "OSGStagesmithDef.h"
#include "OSGWindow.h"

namespace OSG
{

struct GLEntryPoint
{
    const UInt32* functionId;  // the registered function (holds its id after init)
    const Char8*  name;        // its name as registered, e.g. "glBlendEquationEXT"
    const Char8*  coreName;    // its name in core OpenGL, e.g. "glBlendEquation"
    UInt32        coreVersion; // the core version that includes it (0xMMmm)
};

// The entry point in `win`'s context, or null; a null result is logged once per entry
// point and process.
OSG_STAGESMITH_DLLMAPPING Window::GLExtensionFunction resolveGLEntryPoint(Window* win, const GLEntryPoint& entry);

} // namespace OSG
