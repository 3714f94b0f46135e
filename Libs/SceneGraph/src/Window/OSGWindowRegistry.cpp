/*
 * Keeps the process-wide tables that windows consult: extension and function names, GL object
 * functors and the ignored extensions. An id is an index into its table, and entries are not
 * removed, so ids stay valid for the life of the process. Changes to the ignored set raise a
 * generation number by which windows notice that their cached answers are stale.
 */
#include "OSGWindowRegistry.h"

#include <cstdlib>
#include <sstream>

namespace OSG
{

WindowRegistry& WindowRegistry::the()
{
    static WindowRegistry registry;
    return registry;
}

WindowRegistry::WindowRegistry() : _environmentRead(false), _ignoreGeneration(1)
{
    // Id 0 of functions and GL objects stays unused, so 0 never names a real one.
    _glObjects.emplace_back();
}

UInt32 WindowRegistry::registerExtension(const std::string& name)
{
    for(UInt32 i = 0; i < _extensions.size(); ++i)
    {
        if(_extensions[i] == name)
            return i;
    }
    _extensions.push_back(name);
    return static_cast<UInt32>(_extensions.size() - 1);
}

const std::string& WindowRegistry::extensionName(UInt32 id) const
{
    static const std::string none;
    return id < _extensions.size() ? _extensions[id] : none;
}

// The name alone identifies a function: registering it again returns the first id and keeps the
// first extension and version.
UInt32 WindowRegistry::registerFunction(const std::string& name, Int32 ext, UInt32 version)
{
    for(UInt32 i = 0; i < _functions.size(); ++i)
    {
        if(_functions[i].name == name)
            return i;
    }
    _functions.push_back(FunctionRecord{name, ext, version});
    return static_cast<UInt32>(_functions.size() - 1);
}

void WindowRegistry::readEnvironment()
{
    if(_environmentRead)
        return;
    // Set before ignore() is called, because ignore() calls back here and would otherwise recurse
    // without end.
    _environmentRead = true;
    if(const char* env = std::getenv("OSG_IGNORE_EXTENSIONS"))
        ignore(env);
}

void WindowRegistry::ignore(const std::string& names)
{
    readEnvironment();
    std::string text = names;
    // Commas and semicolons become spaces, so "GL_A,GL_B;GL_C" adds three names.
    for(char& c : text)
    {
        if(c == ',' || c == ';')
            c = ' ';
    }
    std::istringstream in(text);
    std::string        name;
    while(in >> name)
        _ignored.insert(name);
    ++_ignoreGeneration;
}

void WindowRegistry::resetIgnored()
{
    _ignored.clear();
    // Forces the variable to be read again, so names ignored by the environment survive a reset.
    _environmentRead = false;
    readEnvironment();
    ++_ignoreGeneration;
}

bool WindowRegistry::isIgnored(const std::string& name)
{
    readEnvironment();
    return _ignored.count(name) != 0;
}

// Reserves num consecutive ids and returns the first: with 10 records present and num 3, ids 10 to
// 12 share the same functors.
UInt32 WindowRegistry::registerGLObject(Window::GLObjectFunctor functor, Window::GLObjectDestroyFunctor destroy,
                                        UInt32 num)
{
    if(num == 0)
        num = 1;
    const UInt32 first = static_cast<UInt32>(_glObjects.size());
    for(UInt32 i = 0; i < num; ++i)
    {
        GLObjectRecord record;
        record.functor = functor;
        record.destroy = destroy;
        _glObjects.push_back(std::move(record));
    }
    return first;
}

} // namespace OSG
