/*
 * Translates between the spelling of OpenGL constants and their numeric values, in both
 * directions. One static table feeds two hash maps when the single mapper is first asked for;
 * after that every lookup reads the maps and nothing changes them. Several names may share a
 * value, so the name map holds every spelling while the value map holds one name per value, picked
 * by table order. Lookups that find nothing still return something usable: the number zero in one
 * direction, a hexadecimal text in the other.
 */
#include "OSGGLDefineMapper.h"

#include "OSGLog.h"

#include <cstdio>

namespace OSG
{

namespace
{
// One row of the table. Both members are compile-time constants, so the array is filled before any
// constructor of a static object runs, and the mapper can be built even from another file's static
// initialisation.
struct NamedConstant
{
    // Points to a string literal, which lives as long as the program; the maps make their own
    // std::string copies.
    const Char8* name;
    GLenum       value;
};

// The # operator takes the argument as it is spelled, while the second n is expanded to its
// number: OSG_GL_NAME(GL_RGBA16F) becomes { "GL_RGBA16F", 0x881A }. Pass the constant directly;
// through a further macro it would be expanded first and the text would become the number.
#define OSG_GL_NAME(n)                                                                                                 \
    {                                                                                                                  \
#n, n                                                                                                          \
    }

// The first name of a value is the one toString gives: core spellings come before the
// extension spellings of the same value, and where unrelated constants share a value
// (GL_ONE, GL_LINES) the one listed first wins.
const NamedConstant constants[] = {
    OSG_GL_NAME(GL_NONE),
    OSG_GL_NAME(GL_ONE),
    // internal formats of textures and render buffers
    OSG_GL_NAME(GL_RGBA32F),
    OSG_GL_NAME(GL_RGB32F),
    OSG_GL_NAME(GL_RGBA16F),
    OSG_GL_NAME(GL_RGB16F),
    OSG_GL_NAME(GL_RG32F),
    OSG_GL_NAME(GL_RG16F),
    OSG_GL_NAME(GL_R32F),
    OSG_GL_NAME(GL_R16F),
    OSG_GL_NAME(GL_RGBA32UI),
    OSG_GL_NAME(GL_RGBA32I),
    OSG_GL_NAME(GL_R32UI),
    OSG_GL_NAME(GL_R32I),
    OSG_GL_NAME(GL_RGBA8),
    OSG_GL_NAME(GL_RGB8),
    OSG_GL_NAME(GL_RG8),
    OSG_GL_NAME(GL_R8),
    OSG_GL_NAME(GL_RGBA16),
    OSG_GL_NAME(GL_RGB16),
    OSG_GL_NAME(GL_RGB10_A2),
    OSG_GL_NAME(GL_SRGB8_ALPHA8),
    OSG_GL_NAME(GL_LUMINANCE8),
    OSG_GL_NAME(GL_LUMINANCE16),
    OSG_GL_NAME(GL_LUMINANCE8_ALPHA8),
    OSG_GL_NAME(GL_INTENSITY8),
    OSG_GL_NAME(GL_ALPHA8),
    OSG_GL_NAME(GL_LUMINANCE32F_ARB),
    OSG_GL_NAME(GL_LUMINANCE16F_ARB),
    OSG_GL_NAME(GL_LUMINANCE_ALPHA32F_ARB),
    OSG_GL_NAME(GL_LUMINANCE_ALPHA16F_ARB),
    OSG_GL_NAME(GL_INTENSITY32F_ARB),
    OSG_GL_NAME(GL_INTENSITY16F_ARB),
    OSG_GL_NAME(GL_ALPHA32F_ARB),
    OSG_GL_NAME(GL_ALPHA16F_ARB),
    OSG_GL_NAME(GL_DEPTH_COMPONENT16),
    OSG_GL_NAME(GL_DEPTH_COMPONENT24),
    OSG_GL_NAME(GL_DEPTH_COMPONENT32),
    OSG_GL_NAME(GL_DEPTH_COMPONENT32F),
    OSG_GL_NAME(GL_DEPTH24_STENCIL8),
    OSG_GL_NAME(GL_DEPTH32F_STENCIL8),
    OSG_GL_NAME(GL_STENCIL_INDEX8),
    // pixel formats
    OSG_GL_NAME(GL_RGBA),
    OSG_GL_NAME(GL_RGB),
    OSG_GL_NAME(GL_BGRA),
    OSG_GL_NAME(GL_BGR),
    OSG_GL_NAME(GL_RG),
    OSG_GL_NAME(GL_RED),
    OSG_GL_NAME(GL_GREEN),
    OSG_GL_NAME(GL_BLUE),
    OSG_GL_NAME(GL_ALPHA),
    OSG_GL_NAME(GL_LUMINANCE),
    OSG_GL_NAME(GL_LUMINANCE_ALPHA),
    OSG_GL_NAME(GL_INTENSITY),
    OSG_GL_NAME(GL_DEPTH_COMPONENT),
    OSG_GL_NAME(GL_DEPTH_STENCIL),
    OSG_GL_NAME(GL_STENCIL_INDEX),
    OSG_GL_NAME(GL_RGBA_INTEGER),
    OSG_GL_NAME(GL_RED_INTEGER),
    // data types
    OSG_GL_NAME(GL_UNSIGNED_BYTE),
    OSG_GL_NAME(GL_BYTE),
    OSG_GL_NAME(GL_UNSIGNED_SHORT),
    OSG_GL_NAME(GL_SHORT),
    OSG_GL_NAME(GL_UNSIGNED_INT),
    OSG_GL_NAME(GL_INT),
    OSG_GL_NAME(GL_FLOAT),
    OSG_GL_NAME(GL_HALF_FLOAT),
    OSG_GL_NAME(GL_DOUBLE),
    OSG_GL_NAME(GL_UNSIGNED_INT_24_8),
    // texture targets, filters, wrap modes, environment modes, comparison
    OSG_GL_NAME(GL_TEXTURE_1D),
    OSG_GL_NAME(GL_TEXTURE_2D),
    OSG_GL_NAME(GL_TEXTURE_3D),
    OSG_GL_NAME(GL_TEXTURE_RECTANGLE),
    OSG_GL_NAME(GL_TEXTURE_CUBE_MAP),
    OSG_GL_NAME(GL_NEAREST),
    OSG_GL_NAME(GL_LINEAR),
    OSG_GL_NAME(GL_NEAREST_MIPMAP_NEAREST),
    OSG_GL_NAME(GL_LINEAR_MIPMAP_NEAREST),
    OSG_GL_NAME(GL_NEAREST_MIPMAP_LINEAR),
    OSG_GL_NAME(GL_LINEAR_MIPMAP_LINEAR),
    OSG_GL_NAME(GL_CLAMP),
    OSG_GL_NAME(GL_CLAMP_TO_EDGE),
    OSG_GL_NAME(GL_CLAMP_TO_BORDER),
    OSG_GL_NAME(GL_REPEAT),
    OSG_GL_NAME(GL_MIRRORED_REPEAT),
    OSG_GL_NAME(GL_REPLACE),
    OSG_GL_NAME(GL_MODULATE),
    OSG_GL_NAME(GL_DECAL),
    OSG_GL_NAME(GL_BLEND),
    OSG_GL_NAME(GL_ADD),
    OSG_GL_NAME(GL_COMPARE_REF_TO_TEXTURE),
    // frame-buffer attachments and buffers
    OSG_GL_NAME(GL_COLOR_ATTACHMENT0),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT1),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT2),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT3),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT4),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT5),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT6),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT7),
    OSG_GL_NAME(GL_DEPTH_ATTACHMENT),
    OSG_GL_NAME(GL_STENCIL_ATTACHMENT),
    OSG_GL_NAME(GL_DEPTH_STENCIL_ATTACHMENT),
    OSG_GL_NAME(GL_FRONT),
    OSG_GL_NAME(GL_BACK),
    OSG_GL_NAME(GL_FRONT_AND_BACK),
    // blending and depth
    OSG_GL_NAME(GL_SRC_COLOR),
    OSG_GL_NAME(GL_ONE_MINUS_SRC_COLOR),
    OSG_GL_NAME(GL_DST_COLOR),
    OSG_GL_NAME(GL_ONE_MINUS_DST_COLOR),
    OSG_GL_NAME(GL_SRC_ALPHA),
    OSG_GL_NAME(GL_ONE_MINUS_SRC_ALPHA),
    OSG_GL_NAME(GL_DST_ALPHA),
    OSG_GL_NAME(GL_ONE_MINUS_DST_ALPHA),
    OSG_GL_NAME(GL_CONSTANT_COLOR),
    OSG_GL_NAME(GL_ONE_MINUS_CONSTANT_COLOR),
    OSG_GL_NAME(GL_CONSTANT_ALPHA),
    OSG_GL_NAME(GL_ONE_MINUS_CONSTANT_ALPHA),
    OSG_GL_NAME(GL_SRC_ALPHA_SATURATE),
    OSG_GL_NAME(GL_FUNC_ADD),
    OSG_GL_NAME(GL_FUNC_SUBTRACT),
    OSG_GL_NAME(GL_FUNC_REVERSE_SUBTRACT),
    OSG_GL_NAME(GL_MIN),
    OSG_GL_NAME(GL_MAX),
    OSG_GL_NAME(GL_NEVER),
    OSG_GL_NAME(GL_LESS),
    OSG_GL_NAME(GL_EQUAL),
    OSG_GL_NAME(GL_LEQUAL),
    OSG_GL_NAME(GL_GREATER),
    OSG_GL_NAME(GL_NOTEQUAL),
    OSG_GL_NAME(GL_GEQUAL),
    OSG_GL_NAME(GL_ALWAYS),
    // primitives
    OSG_GL_NAME(GL_POINTS),
    OSG_GL_NAME(GL_LINES),
    OSG_GL_NAME(GL_LINE_LOOP),
    OSG_GL_NAME(GL_LINE_STRIP),
    OSG_GL_NAME(GL_TRIANGLES),
    OSG_GL_NAME(GL_TRIANGLE_STRIP),
    OSG_GL_NAME(GL_TRIANGLE_FAN),
    OSG_GL_NAME(GL_QUADS),
    OSG_GL_NAME(GL_QUAD_STRIP),
    OSG_GL_NAME(GL_POLYGON),
    // shader stages
    OSG_GL_NAME(GL_VERTEX_SHADER),
    OSG_GL_NAME(GL_GEOMETRY_SHADER),
    OSG_GL_NAME(GL_FRAGMENT_SHADER),
    // extension spellings of the values above
    OSG_GL_NAME(GL_RGBA32F_ARB),
    OSG_GL_NAME(GL_RGB32F_ARB),
    OSG_GL_NAME(GL_RGBA16F_ARB),
    OSG_GL_NAME(GL_RGB16F_ARB),
    OSG_GL_NAME(GL_HALF_FLOAT_ARB),
    OSG_GL_NAME(GL_TEXTURE_RECTANGLE_ARB),
    OSG_GL_NAME(GL_CLAMP_TO_EDGE_SGIS),
    OSG_GL_NAME(GL_CLAMP_TO_BORDER_ARB),
    OSG_GL_NAME(GL_DEPTH_COMPONENT24_ARB),
    OSG_GL_NAME(GL_DEPTH_STENCIL_EXT),
    OSG_GL_NAME(GL_DEPTH24_STENCIL8_EXT),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT0_EXT),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT1_EXT),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT2_EXT),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT3_EXT),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT4_EXT),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT5_EXT),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT6_EXT),
    OSG_GL_NAME(GL_COLOR_ATTACHMENT7_EXT),
    OSG_GL_NAME(GL_DEPTH_ATTACHMENT_EXT),
    OSG_GL_NAME(GL_STENCIL_ATTACHMENT_EXT),
    OSG_GL_NAME(GL_FUNC_ADD_EXT),
    OSG_GL_NAME(GL_FUNC_SUBTRACT_EXT),
    OSG_GL_NAME(GL_FUNC_REVERSE_SUBTRACT_EXT),
    OSG_GL_NAME(GL_MIN_EXT),
    OSG_GL_NAME(GL_MAX_EXT),
    OSG_GL_NAME(GL_ZERO),
    OSG_GL_NAME(GL_FALSE),
    OSG_GL_NAME(GL_TRUE),
};

#undef OSG_GL_NAME
} // namespace

// Callers share the one mapper and must not delete the pointer.
GLDefineMapper* GLDefineMapper::the()
{
    // Built on the first call; the language makes other threads that arrive meanwhile wait until
    // the maps are filled. Later calls only reach const lookups, so they need no lock.
    static GLDefineMapper mapper;
    return &mapper;
}

// Private, so that the() is the only way to get a mapper.
GLDefineMapper::GLDefineMapper()
{
    // Walks the table from top to bottom, which is what turns the order of its rows into
    // precedence in add.
    for(const NamedConstant& c : constants)
        add(c.name, c.value);
}

// Enters one pair in both maps. It relies on emplace leaving an existing entry alone, so the first
// call for a key decides.
void GLDefineMapper::add(const Char8* name, GLenum value)
{
    // Names are the keys here, so aliases do not compete: GL_ONE, GL_LINES and GL_TRUE each get an
    // entry with the value 1.
    _byName.emplace(name, value);
    // For the value 1, GL_ONE comes first and stays; the later GL_LINES and GL_TRUE are dropped.
    // Assigning with operator[] instead would let the last one win, and 0x881A would read
    // GL_RGBA16F_ARB.
    _byValue.emplace(value, name);
}

// A null name takes the same path as an unknown one.
GLenum GLDefineMapper::fromString(const Char8* name) const
{
    // The map's key is a std::string, which must not be constructed from a null pointer.
    if(name != nullptr)
    {
        auto it = _byName.find(name);
        if(it != _byName.end())
            return it->second;
    }
    // Null is replaced by an empty text, since a null character pointer may not be streamed.
    SWARNING << "GLDefineMapper::fromString: \"" << (name != nullptr ? name : "") << "\" names no known GL constant."
             << std::endl;
    // Zero is also the proper value of GL_NONE, GL_ZERO, GL_FALSE and GL_POINTS, which return it
    // without a warning. A caller that must tell these from a failure asks hasName first.
    return GL_NONE;
}

// Does not log when a value has no name. The hexadecimal text is meant for reading: fromString
// does not parse it back and would treat it as an unknown name.
std::string GLDefineMapper::toString(GLenum value) const
{
    auto it = _byValue.find(value);
    if(it != _byValue.end())
        return it->second;
    // Room enough: "0x", at most eight digits for a 32-bit value and the terminating zero make 11
    // characters.
    char text[16];
    // Upper-case digits without padding, so 0xABC gives "0xABC". The cast matches the unsigned int
    // that %X expects.
    std::snprintf(text, sizeof(text), "0x%X", static_cast<unsigned>(value));
    return text;
}

bool GLDefineMapper::hasName(const Char8* name) const
{
    // The null test must come first, as count would build a std::string from the pointer. The
    // result tells whether the name is present, not whether its value is non-zero, so "GL_NONE"
    // gives true.
    return name != nullptr && _byName.count(name) != 0;
}

} // namespace OSG
