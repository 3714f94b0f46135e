// Texture objects: made per context at the first use, uploaded from the image, again
// when the chunk or its image changed, and bound (and for fixed function enabled) on
// the texture unit of the chunk's slot.
#include "OSGTextureObjChunkGL.h"
#include "OSGTextureObjChunk.h"

#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGImage.h"
#include "OSGImageGL.h"
#include "OSGLog.h"
#include "OSGName.h"
#include "OSGRenderActionBase.h"
#include "OSGTargetFormats.h"
#include "OSGWindow.h"

#include <algorithm>
#include <unordered_map>

namespace OSG
{

StatElemDesc<StatIntElem> TextureObjChunk::statNTextures("statNTextures", "number of textures in use");
StatElemDesc<StatIntElem> TextureObjChunk::statNTexBytes("statNTexBytes", "bytes of texture data uploaded");

namespace
{

// The extensions textures need, registered at the first use.
struct TextureExtensions
{
    UInt32 floatExtension      = Window::registerExtension("GL_ARB_texture_float");
    UInt32 rectangleExtension  = Window::registerExtension("GL_ARB_texture_rectangle");
    UInt32 anisotropyExtension = Window::registerExtension("GL_EXT_texture_filter_anisotropic");
};

const TextureExtensions& textureExtensions()
{
    static const TextureExtensions ids;
    return ids;
}

// What the renderer remembers of a chunk beside its GL object.
struct TextureGLData
{
    const Image* image      = nullptr;
    UInt32       stamp      = 0;
    bool         adoptStamp = false;
    UInt64       bytes      = 0;
    GLenum       target     = GL_NONE;
};

std::unordered_map<const TextureObjChunk*, TextureGLData>& textureTable()
{
    static std::unordered_map<const TextureObjChunk*, TextureGLData> table;
    return table;
}

bool isFloatFormat(GLenum internalFormat)
{
    switch(internalFormat)
    {
    case GL_RGB32F:
    case GL_RGBA32F:
    case GL_RGB16F:
    case GL_RGBA16F:
    case GL_LUMINANCE32F_ARB:
    case GL_LUMINANCE16F_ARB:
    case GL_LUMINANCE_ALPHA32F_ARB:
    case GL_LUMINANCE_ALPHA16F_ARB:
    case GL_ALPHA32F_ARB:
    case GL_ALPHA16F_ARB:
    case GL_R32F:
    case GL_RG32F:
    case GL_R16F:
    case GL_RG16F:
        return true;
    default:
        return false;
    }
}

bool needsMipmaps(GLenum filter)
{
    return filter == GL_NEAREST_MIPMAP_NEAREST || filter == GL_LINEAR_MIPMAP_NEAREST ||
           filter == GL_NEAREST_MIPMAP_LINEAR || filter == GL_LINEAR_MIPMAP_LINEAR;
}

void setParameters(const TextureObjChunk* chunk, GLenum target, Window* win)
{
    GLenum minFilter = chunk->getMinFilter();
    GLenum wrapS = chunk->getWrapS(), wrapT = chunk->getWrapT(), wrapR = chunk->getWrapR();
    if(target == GL_TEXTURE_RECTANGLE)
    {
        // Rectangle textures have no mipmaps and do not repeat.
        if(needsMipmaps(minFilter))
            minFilter = (minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_NEAREST_MIPMAP_LINEAR) ? GL_NEAREST
                                                                                                          : GL_LINEAR;
        auto clampWrap = [](GLenum w) { return (w == GL_REPEAT || w == GL_MIRRORED_REPEAT) ? GL_CLAMP_TO_EDGE : w; };
        wrapS          = clampWrap(wrapS);
        wrapT          = clampWrap(wrapT);
        wrapR          = clampWrap(wrapR);
    }
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(chunk->getMagFilter()));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    if(target != GL_TEXTURE_1D)
        glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    if(target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, static_cast<GLint>(wrapR));
    glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, chunk->getBorderColor().getValues());
    glTexParameterf(target, GL_TEXTURE_PRIORITY, chunk->getPriority());
    glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, static_cast<GLint>(chunk->getCompareMode()));
    glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(chunk->getCompareFunc()));
    glTexParameteri(target, GL_DEPTH_TEXTURE_MODE, static_cast<GLint>(chunk->getDepthMode()));
    if(target != GL_TEXTURE_RECTANGLE)
        glTexParameterf(target, GL_TEXTURE_LOD_BIAS, chunk->getLodBias());
    if(chunk->getAnisotropy() > 1.f && win->hasExtension(textureExtensions().anisotropyExtension))
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, chunk->getAnisotropy());
}

// Storage and data of the texture bound to `target`; the number of bytes, 0 on failure.
UInt64 upload(const TextureObjChunk* chunk, GLenum target, Window* win)
{
    const Image* image = chunk->getImage();
    if(image == nullptr || image->getWidth() <= 0)
        return 0;
    GLenum internalFormat, externalFormat, type;
    chunk->determineFormats(internalFormat, externalFormat, type);
    if(internalFormat == GL_NONE || externalFormat == GL_NONE)
    {
        warnOncePer(chunk, "TextureObjChunk: the image's pixel format or data type cannot be uploaded; the "
                           "texture stays empty.");
        return 0;
    }
    if(isFloatFormat(internalFormat) && !win->hasExtOrVersion(textureExtensions().floatExtension, 0x0300))
    {
        warnOncePer(chunk, "TextureObjChunk: float textures need GL_ARB_texture_float; the texture stays "
                           "empty.");
        return 0;
    }
    if(target == GL_TEXTURE_RECTANGLE && !win->hasExtOrVersion(textureExtensions().rectangleExtension, 0x0301))
    {
        warnOncePer(chunk, "TextureObjChunk: rectangle textures need GL_ARB_texture_rectangle; the texture "
                           "stays empty.");
        return 0;
    }

    // OpenGL reads what the size fields promise: fields that do not match the pixel data
    // would make it read past the data.
    std::string why;
    if(!image->checkPixels(&why))
    {
        warnOncePer(chunk, "TextureObjChunk: the " + describeForLog(image) + " is not uploaded: " + why + ".");
        return 0;
    }

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const Int32 frame =
        static_cast<Int32>(chunk->getFrame()) < image->getFrameCount() ? static_cast<Int32>(chunk->getFrame()) : 0;
    // Levels past 1 x 1 x 1 would shift the size by 32 and more.
    const Int32 levels = std::min(std::max(image->getMipMapCount(), 1),
                                  Image::getMaxMipMapCount(image->getWidth(), image->getHeight(), image->getDepth()));
    UInt64      bytes  = 0;
    for(Int32 level = 0; level < levels; ++level)
    {
        const GLsizei w     = std::max(1, image->getWidth() >> level);
        const GLsizei h     = std::max(1, image->getHeight() >> level);
        const GLsizei d     = std::max(1, image->getDepth() >> level);
        const Int32   sides = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
        for(Int32 side = 0; side < sides; ++side)
        {
            const UInt8* data =
                image->hasData() ? image->getData(level, frame, side < image->getSideCount() ? side : 0) : nullptr;
            switch(target)
            {
            case GL_TEXTURE_1D:
                glTexImage1D(target, level, static_cast<GLint>(internalFormat), w, 0, externalFormat, type, data);
                break;
            case GL_TEXTURE_3D:
                glTexImage3D(target, level, static_cast<GLint>(internalFormat), w, h, d, 0, externalFormat, type, data);
                break;
            case GL_TEXTURE_CUBE_MAP:
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + side, level, static_cast<GLint>(internalFormat), w, h, 0,
                             externalFormat, type, data);
                break;
            default:
                glTexImage2D(target, level, static_cast<GLint>(internalFormat), w, h, 0, externalFormat, type, data);
                break;
            }
        }
        bytes += image->getLevelSize(level);
        if(target == GL_TEXTURE_RECTANGLE)
            break;
    }
    if(levels == 1 && needsMipmaps(chunk->getMinFilter()) && target != GL_TEXTURE_RECTANGLE && image->hasData())
        glGenerateMipmap(target);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    const GLenum err = glGetError();
    if(err != GL_NO_ERROR)
    {
        warnOncePer(chunk, "TextureObjChunk: OpenGL refused the image (check its format and size).");
        return 0;
    }
    return bytes;
}

// The glGet name of the texture bound to `target`.
GLenum bindingQuery(GLenum target)
{
    switch(target)
    {
    case GL_TEXTURE_1D:
        return GL_TEXTURE_BINDING_1D;
    case GL_TEXTURE_3D:
        return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_RECTANGLE:
        return GL_TEXTURE_BINDING_RECTANGLE;
    case GL_TEXTURE_CUBE_MAP:
        return GL_TEXTURE_BINDING_CUBE_MAP;
    default:
        return GL_TEXTURE_BINDING_2D;
    }
}

UInt32 handleTextureGL(TextureObjChunk* chunk, DrawEnv* env, UInt32 osgId, Window::GLObjectStatusE mode)
{
    Window* win = env->getWindow();
    GLuint  id  = win->getGLObjectId(osgId);
    if(mode == Window::reinitialize && id != 0)
    {
        // A texture name keeps the target it was first bound to: a new target needs a
        // new name.
        glDeleteTextures(1, &id);
        id = 0;
    }
    if(mode == Window::initialize || id == 0)
    {
        glGenTextures(1, &id);
        win->setGLObjectId(osgId, id);
    }
    const GLenum target = chunk->getGLTarget();
    while(glGetError() != GL_NO_ERROR)
    {}
    // A texture made while a state is active (a frame-buffer object attaching it between
    // two passes) must leave the texture of the active unit bound: the state still counts
    // on it.
    GLint bound = 0;
    glGetIntegerv(bindingQuery(target), &bound);
    glBindTexture(target, id);
    setParameters(chunk, target, win);
    textureTable()[chunk].bytes = upload(chunk, target, win);
    glBindTexture(target, static_cast<GLuint>(bound));
    return 0;
}

void destroyTextureGL(DrawEnv*, UInt32 glId, Window::GLObjectStatusE)
{
    GLuint id = glId;
    if(id != 0)
        glDeleteTextures(1, &id);
}

UInt32 maxFixedFunctionUnits(Window* win)
{
    const Real32 units = win != nullptr ? win->getConstantValue(GL_MAX_TEXTURE_UNITS) : 0.f;
    return units > 0.f ? static_cast<UInt32>(units) : 1u;
}

bool canEnable(GLenum target)
{
    return target == GL_TEXTURE_1D || target == GL_TEXTURE_2D || target == GL_TEXTURE_3D ||
           target == GL_TEXTURE_RECTANGLE || target == GL_TEXTURE_CUBE_MAP;
}

} // namespace

UInt64 textureTargetBytes(const TextureObjChunk* chunk)
{
    const Image* image = chunk != nullptr ? chunk->getImage() : nullptr;
    if(image == nullptr)
        return 0;
    GLenum internal = GL_NONE, external = GL_NONE;
    chunk->determineFormats(internal, external);
    const UInt64 layers =
        static_cast<UInt64>(std::max(image->getDepth(), 1)) * (chunk->getGLTarget() == GL_TEXTURE_CUBE_MAP ? 6u : 1u);
    return getTargetBytes(internal, static_cast<UInt64>(std::max(image->getWidth(), 0)),
                          static_cast<UInt64>(std::max(image->getHeight(), 0)), layers);
}

// Told by TextureObjChunk::changed and the destructor (declared in OSGTextureObjChunkGL.h).
void textureGLChanged(TextureObjChunk* chunk, BitVector whichField)
{
    if((whichField & ~TextureObjChunk::GLIdFieldMask) != 0 && chunk->getGLId() != 0)
        Window::refreshGLObject(chunk->getGLId());
}

void textureGLDestroyed(TextureObjChunk* chunk)
{
    if(chunk->getGLId() != 0)
        Window::destroyGLObject(chunk->getGLId());
    textureTable().erase(chunk);
}

GLenum TextureObjChunk::getGLTarget() const
{
    if(getTarget() != GL_NONE)
        return getTarget();
    const Image* image = getImage();
    if(image == nullptr)
        return GL_TEXTURE_2D;
    if(image->getSideCount() == 6)
        return GL_TEXTURE_CUBE_MAP;
    if(image->getDepth() > 1)
        return GL_TEXTURE_3D;
    if(image->getHeight() <= 1 && image->getWidth() > 1)
        return GL_TEXTURE_1D;
    return GL_TEXTURE_2D;
}

void TextureObjChunk::imageReadBack()
{
    textureTable()[this].adoptStamp = true;
}

UInt32 TextureObjChunk::validateGL(DrawEnv* pEnv)
{
    Window* win = pEnv != nullptr ? pEnv->getWindow() : nullptr;
    if(win == nullptr)
        return 0;
    if(getGLId() == 0)
    {
        TextureObjChunk* self = this;
        setGLId(Window::registerGLObject([self](DrawEnv* env, UInt32 osgId, Window::GLObjectStatusE mode,
                                                UInt64) { return handleTextureGL(self, env, osgId, mode); },
                                         &destroyTextureGL));
    }
    TextureGLData& data = textureTable()[this];
    if(data.target != getGLTarget())
    {
        if(data.target != GL_NONE)
            Window::reinitializeGLObject(getGLId());
        data.target = getGLTarget();
    }
    const Image* image = getImage();
    const UInt32 stamp = getImageGLStamp(image);
    if(image != data.image || stamp != data.stamp)
    {
        // An image read back from this texture already holds what the texture holds.
        const bool sameImage = image == data.image;
        data.image           = image;
        data.stamp           = stamp;
        if(!(sameImage && data.adoptStamp))
            Window::refreshGLObject(getGLId());
        data.adoptStamp = false;
    }
    win->validateGLObject(getGLId(), pEnv);
    return win->getGLObjectId(getGLId());
}

void TextureObjChunk::activate(DrawEnv* pEnv, UInt32 index)
{
    Window* win = pEnv != nullptr ? pEnv->getWindow() : nullptr;
    if(win == nullptr)
        return;
    // An upload binds on the active unit and puts back what that unit held: doing it on
    // this texture's own unit leaves the textures of the other units alone.
    glActiveTexture(GL_TEXTURE0 + index);
    const GLenum target = getGLTarget();
    // A texture without client pixels is a render target: its storage counts in the frame
    // budget (once per frame, however often it is drawn into or read), and one that does not
    // fit is left unbound (and unallocated) in this frame.
    const Image* image = getImage();
    if(image != nullptr && !image->hasData() && pEnv->getAction() != nullptr)
    {
        const void*  self  = this;
        const UInt64 bytes = textureTargetBytes(this);
        if(!pEnv->getAction()->getFrameBudget().chargeTargets(this, &self, &bytes, 1))
        {
            glBindTexture(target, 0);
            glActiveTexture(GL_TEXTURE0);
            return;
        }
    }
    const GLuint id = validateGL(pEnv);
    glBindTexture(target, id);
    // Units past the fixed-function ones serve shaders only.
    if(index < maxFixedFunctionUnits(win) && canEnable(target))
        glEnable(target);
    glActiveTexture(GL_TEXTURE0);
    if(RenderActionBase* action = pEnv->getAction())
    {
        if(StatCollector* stats = action->getStatCollector())
        {
            stats->getElem(statNTextures)->inc();
            stats->getElem(statNTexBytes)->add(static_cast<Int32>(textureTable()[this].bytes));
        }
    }
}

void TextureObjChunk::changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index)
{
    if(old == this)
        return;
    TextureObjChunk* oldTex = dynamic_cast<TextureObjChunk*>(old);
    if(oldTex != nullptr && oldTex->getGLTarget() == getGLTarget())
    {
        // Same target: binding the new texture replaces the old one.
        activate(pEnv, index);
        return;
    }
    Inherited::changeFrom(pEnv, old, index);
}

void TextureObjChunk::deactivate(DrawEnv* pEnv, UInt32 index)
{
    Window*      win    = pEnv != nullptr ? pEnv->getWindow() : nullptr;
    const GLenum target = getGLTarget();
    glActiveTexture(GL_TEXTURE0 + index);
    if(index < maxFixedFunctionUnits(win) && canEnable(target))
        glDisable(target);
    glBindTexture(target, 0);
    glActiveTexture(GL_TEXTURE0);
}

} // namespace OSG
