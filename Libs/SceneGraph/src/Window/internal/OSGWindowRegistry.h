// The class-wide side of the window's registry: registered extension and function
// names, the GL object functors, the ignored extensions and the live windows. Internal
// to the Window module; windows answer per context from it.
#pragma once

#include "OSGWindow.h"

#include <set>
#include <string>
#include <vector>

namespace OSG
{

class WindowRegistry
{
  public:
    struct FunctionRecord
    {
        std::string name;
        Int32       extension;
        UInt32      version;
    };

    struct GLObjectRecord
    {
        Window::GLObjectFunctor        functor;
        Window::GLObjectDestroyFunctor destroy;
        UInt32                         refreshCount = 0;
        UInt32                         reinitCount  = 0;
    };

    static WindowRegistry& the();

    UInt32             registerExtension(const std::string& name);
    UInt32             getNumExtensions() const { return static_cast<UInt32>(_extensions.size()); }
    const std::string& extensionName(UInt32 id) const;

    UInt32                registerFunction(const std::string& name, Int32 ext, UInt32 version);
    UInt32                getNumFunctions() const { return static_cast<UInt32>(_functions.size()); }
    const FunctionRecord& function(UInt32 id) const { return _functions[id]; }

    void ignore(const std::string& names);
    void resetIgnored();
    bool isIgnored(const std::string& name);
    // Changes whenever the ignored set changes, so windows re-evaluate their answers.
    UInt32 ignoreGeneration() const { return _ignoreGeneration; }

    UInt32 registerGLObject(Window::GLObjectFunctor functor, Window::GLObjectDestroyFunctor destroy, UInt32 num);
    UInt32 getNumGLObjects() const { return static_cast<UInt32>(_glObjects.size()); }
    GLObjectRecord& glObject(UInt32 id) { return _glObjects[id]; }

    void                     addWindow(Window* win) { _windows.insert(win); }
    void                     subWindow(Window* win) { _windows.erase(win); }
    const std::set<Window*>& windows() const { return _windows; }

  private:
    WindowRegistry();
    void readEnvironment();

    std::vector<std::string>    _extensions;
    std::vector<FunctionRecord> _functions;
    std::set<std::string>       _ignored;
    bool                        _environmentRead;
    UInt32                      _ignoreGeneration;
    std::vector<GLObjectRecord> _glObjects;
    std::set<Window*>           _windows;
};

} // namespace OSG
