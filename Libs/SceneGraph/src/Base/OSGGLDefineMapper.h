// OpenGL constants by name and names by value, for text that names GL constants (format
// names of render targets in scene files and settings, GL values in log lines).
#pragma once

#include "OSGBaseTypes.h"
#include "OSGGL.h"

#include <string>
#include <unordered_map>

namespace OSG
{

class OSG_BASE_DLLMAPPING GLDefineMapper
{
  public:
    static GLDefineMapper* the();

    // The value of a GL constant's name, such as "GL_RGBA16F" or its extension spelling
    // "GL_RGBA16F_ARB" (0x881A). Case-sensitive, the whole string. A name the mapper does
    // not know gives 0 (GL_NONE) and a warning.
    GLenum fromString(const Char8* name) const;
    GLenum fromString(const std::string& name) const { return fromString(name.c_str()); }

    // The name of a value: the core spelling where there is one ("GL_RGBA16F" for
    // 0x881A). A value without a name here gives its hexadecimal text ("0x1234").
    std::string toString(GLenum value) const;

    // Whether the name is known (no warning).
    bool hasName(const Char8* name) const;

    GLDefineMapper(const GLDefineMapper&)            = delete;
    GLDefineMapper& operator=(const GLDefineMapper&) = delete;

  private:
    GLDefineMapper();

    void add(const Char8* name, GLenum value);

    std::unordered_map<std::string, GLenum> _byName;
    std::unordered_map<GLenum, std::string> _byValue;
};

} // namespace OSG
