/*
 * Creates, fills, binds and reads back the GL frame-buffer objects and render buffers behind the
 * scene's off-screen targets. Activation first checks sides and budget, then binds the object,
 * attaches its buffers, picks the draw and read buffers and asks OpenGL whether the result is
 * complete. Deactivation copies the wanted attachments into their images while the object is still
 * bound, then returns to the window's framebuffer. Static tables remember, per window, how many
 * colour points were attached and what storage a render buffer has, and the destroy functions must
 * drop those entries. The size of the object in use is passed to the attachment functions through
 * two file-level variables.
 */
#include "OSGFrameBufferObjectGL.h"

#include "OSGFieldBounds.h"

#include "OSGDrawEnv.h"
#include "OSGFrameBufferObject.h"
#include "OSGImage.h"
#include "OSGLog.h"
#include "OSGName.h"
#include "OSGRenderActionBase.h"
#include "OSGRenderBuffer.h"
#include "OSGTargetFormats.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureObjChunkGL.h"
#include "OSGWindow.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace OSG
{

namespace
{
// The largest side the context takes (FieldBounds::MaxTargetSide while it is not known).
UInt32 contextMaxSide(Window* win)
{
    // A side of 0 stands for a limit that is not known, which is also the answer without a window.
    const UInt32 side = win != nullptr ? win->getMaxTargetSide() : 0;
    return side != 0 ? side : static_cast<UInt32>(FieldBounds::MaxTargetSide);
}
} // namespace

namespace
{

// The extensions frame-buffer objects need, registered at the first use.
struct FrameBufferExtensions
{
    UInt32 fboExtension         = Window::registerExtension("GL_ARB_framebuffer_object");
    UInt32 drawBuffersExtension = Window::registerExtension("GL_ARB_draw_buffers");
};

// The local static registers both extensions on the first call and hands out the same ids
// afterwards.
const FrameBufferExtensions& frameBufferExtensions()
{
    static const FrameBufferExtensions ids;
    return ids;
}

// The words complete the warning that activation gives for an incomplete object, so they are
// written to fit inside its parentheses.
const char* statusText(GLenum status)
{
    switch(status)
    {
    case GL_FRAMEBUFFER_UNDEFINED:
        return "undefined";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "an attachment is incomplete";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "it has no attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        return "a draw buffer has no attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        return "the read buffer has no attachment";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "the formats are not supported together";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "the sample counts differ";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
        return "the layer targets differ";
    default:
        return "its state is unknown";
    }
}

// What a context has attached to an object, so attachments that went away are taken off.
struct FboGLData
{
    std::map<const Window*, UInt32> colorCount;
};

// Entries are keyed by address. They are erased when the object is destroyed, so that a later
// object at the same address does not inherit old counts.
std::unordered_map<const FrameBufferObject*, FboGLData>& fboTable()
{
    static std::unordered_map<const FrameBufferObject*, FboGLData> table;
    return table;
}

// Storage of a render buffer per context: (width, height, format).
struct RenderBufferStorage
{
    // These starting values match no real request, because a bind resolves the format to something
    // other than GL_NONE first. The first bind in a window therefore allocates.
    UInt32 width = 0, height = 0;
    GLenum format = GL_NONE;
};

std::map<std::pair<const RenderBuffer*, const Window*>, RenderBufferStorage>& storageTable()
{
    static std::map<std::pair<const RenderBuffer*, const Window*>, RenderBufferStorage> table;
    return table;
}

// The size of the object being activated: attachments without a size of their own take it.
UInt32 activeWidth  = 0;
UInt32 activeHeight = 0;

// A GL object that only needs a name (frame-buffer objects, render buffers).
typedef void (*GenNamesF)(GLsizei, GLuint*);
typedef void (*DeleteNamesF)(GLsizei, const GLuint*);

// Called by the window when it validates the object. A new name is generated on initialization or
// when this window has none yet, and is stored under the object's id, so one id stands for a
// different GL name in each window.
UInt32 makeName(DrawEnv* env, UInt32 osgId, Window::GLObjectStatusE mode, GenNamesF gen)
{
    Window* win = env->getWindow();
    GLuint  id  = win->getGLObjectId(osgId);
    if(mode == Window::initialize || id == 0)
    {
        gen(1, &id);
        win->setGLObjectId(osgId, id);
    }
    return 0;
}

void deleteName(UInt32 glId, DeleteNamesF del)
{
    const GLuint id = glId;
    if(id != 0)
        del(1, &id);
}

// The two lambdas carry the matching generate and delete functions, so frame-buffer objects and
// render buffers share this code. The returned id is the window system's handle, not a GL name;
// the name comes from getGLObjectId.
UInt32 registerNamedObject(GenNamesF gen, DeleteNamesF del)
{
    return Window::registerGLObject([gen](DrawEnv* env, UInt32 osgId, Window::GLObjectStatusE mode,
                                          UInt64) { return makeName(env, osgId, mode, gen); },
                                    [del](DrawEnv*, UInt32 glId, Window::GLObjectStatusE) { deleteName(glId, del); });
}

// What a render target stands for in the frame budget: the texture (its storage, whatever
// attaches it) or the render buffer; null for an empty attachment.
struct TargetCost
{
    const FieldContainer* target = nullptr;
    UInt64                bytes  = 0;
    UInt32                width = 0, height = 0;
};

// Works out who pays for an attachment and how much. The object's size and the default format fill
// in what a render buffer leaves open, by the same fallbacks as bindAttachmentGL, so the bytes
// counted match the storage requested later.
TargetCost costOf(const FrameBufferAttachment* att, UInt32 fboWidth, UInt32 fboHeight, GLenum defaultFormat)
{
    TargetCost cost;
    if(const RenderBuffer* rb = dynamic_cast<const RenderBuffer*>(att))
    {
        cost.target = rb;
        // A 0 x 0 render buffer in a 1024 x 512 object is counted as 1024 x 512.
        cost.width  = rb->getWidth() > 0 ? rb->getWidth() : fboWidth;
        cost.height = rb->getHeight() > 0 ? rb->getHeight() : fboHeight;
        cost.bytes  = getTargetBytes(rb->getInternalFormat() != GL_NONE ? rb->getInternalFormat() : defaultFormat,
                                    cost.width, cost.height);
    }
    else if(const TextureBuffer* tb = dynamic_cast<const TextureBuffer*>(att))
    {
        const TextureObjChunk* tex   = tb->getTexture();
        const Image*           image = tex != nullptr ? tex->getImage() : nullptr;
        // A texture without an image has no size to measure, so the target stays null and the
        // caller neither checks nor charges it.
        if(image == nullptr)
            return cost;
        // The texture is named rather than the buffer that attaches it, so another object drawing
        // into the same texture later in the frame does not pay again.
        cost.target = tex;
        // Clamping at 0 keeps a negative side from turning into a huge unsigned one.
        cost.width  = static_cast<UInt32>(std::max(image->getWidth(), 0));
        cost.height = static_cast<UInt32>(std::max(image->getHeight(), 0));
        cost.bytes  = textureTargetBytes(tex);
    }
    return cost;
}

bool isDepthStencilFormat(GLenum format)
{
    return format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8 || format == GL_DEPTH_STENCIL;
}

// Tells whether one buffer holds both depth and stencil, which decides the attachment point in
// activation. A render buffer that names no format answers false and gets a depth-only default.
bool isDepthStencil(const FrameBufferAttachment* att)
{
    if(const RenderBuffer* rb = dynamic_cast<const RenderBuffer*>(att))
        return isDepthStencilFormat(rb->getInternalFormat());
    if(const TextureBuffer* tb = dynamic_cast<const TextureBuffer*>(att))
    {
        if(const TextureObjChunk* tex = tb->getTexture())
        {
            GLenum internal, external;
            tex->determineFormats(internal, external);
            return isDepthStencilFormat(internal);
        }
    }
    return false;
}

// Attaching render buffer 0 clears the point whatever was there, a texture included. It acts on
// the frame-buffer object bound at the moment, so that one must be bound first.
void detach(GLenum point)
{
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, 0);
}

// Chooses the storage by the role the buffer plays: a render buffer with no format becomes 24-bit
// depth at the depth point and RGBA8 at a colour point.
GLenum defaultRenderBufferFormat(UInt32 index)
{
    if(index == GL_DEPTH_ATTACHMENT)
        return GL_DEPTH_COMPONENT24;
    if(index == GL_STENCIL_ATTACHMENT)
        return GL_STENCIL_INDEX8;
    if(index == GL_DEPTH_STENCIL_ATTACHMENT)
        return GL_DEPTH24_STENCIL8;
    return GL_RGBA8;
}

// Whether the object may be drawn into in this frame: every side within what the context takes
// (a larger one OpenGL would refuse anyway, after allocating the others), and its targets within
// the frame budget of the drawing action. Checked before anything is bound or allocated.
bool targetsFit(FrameBufferObject* fbo, DrawEnv* env, Window* win)
{
    const UInt32 maxSide = contextMaxSide(win);
    // Returns false after the warning, so that the checks below can return its result directly.
    auto         refuse  = [fbo, maxSide](const FieldContainer* who, const Char8* field, UInt32 side) {
        warnOncePer(fbo, "FrameBufferObject.side",
                             "FrameBufferObject: the " + describeContainerForLog(fbo) + " is not drawn into: the field \"" +
                                 field + "\" of the " + describeContainerForLog(who) + " is " + std::to_string(side) +
                                 ", more than the context's largest target side " + std::to_string(maxSide) + ".");
        return false;
    };
    // The object's own sides are checked first because render buffers without a size take them
    // over.
    if(fbo->getWidth() > maxSide)
        return refuse(fbo, "width", fbo->getWidth());
    if(fbo->getHeight() > maxSide)
        return refuse(fbo, "height", fbo->getHeight());

    std::vector<const void*> targets;
    std::vector<UInt64>      bytes;
    // An attachment at `point`, which sets the format of a render buffer that names none.
    auto fits = [&](const FrameBufferAttachment* attachment, GLenum point) {
        const TargetCost cost = costOf(attachment, fbo->getWidth(), fbo->getHeight(), defaultRenderBufferFormat(point));
        if(cost.target == nullptr)
            return true;
        if(cost.width > maxSide)
            return refuse(cost.target, "width", cost.width);
        if(cost.height > maxSide)
            return refuse(cost.target, "height", cost.height);
        // The two lists grow together, so entry i of the bytes belongs to entry i of the targets,
        // as chargeTargets expects.
        targets.push_back(cost.target);
        bytes.push_back(cost.bytes);
        return true;
    };
    const MFUnrecFrameBufferAttachmentPtr& colors = *fbo->getMFColorAttachments();
    for(UInt32 i = 0; i < colors.size(); ++i)
    {
        if(!fits(colors[i], GL_COLOR_ATTACHMENT0 + i))
            return false;
    }
    if(!fits(fbo->getDepthAttachment(), GL_DEPTH_ATTACHMENT) ||
       !fits(fbo->getStencilAttachment(), GL_STENCIL_ATTACHMENT))
        return false;
    // The charge comes last, after the sides have passed, so an object refused for its size spends
    // nothing. Without an action there is no budget to ask, and the object is let through.
    RenderActionBase* action = env->getAction();
    return action == nullptr || targets.empty() ||
           action->getFrameBudget().chargeTargets(fbo, targets.data(), bytes.data(),
                                                  static_cast<UInt32>(targets.size()));
}

} // namespace

// Returns true with the object bound and ready to draw into. On false the caller has no target:
// either nothing was bound yet, or the window's framebuffer has been bound again.
bool activateFrameBufferObjectGL(FrameBufferObject* fbo, DrawEnv* env, GLenum drawBuffer)
{
    Window* win = env != nullptr ? env->getWindow() : nullptr;
    if(fbo == nullptr || win == nullptr)
        return false;
    if(!win->hasExtOrVersion(frameBufferExtensions().fboExtension, 0x0300))
    {
        warnOncePer(fbo, "FrameBufferObject::activate: the context has no frame-buffer objects "
                         "(GL_ARB_framebuffer_object); nothing is drawn into the target.");
        return false;
    }
    if(!targetsFit(fbo, env, win))
        return false;
    // The id is registered at the first activation and kept on the object. Validation then makes
    // sure that this window has a GL name for it before the name is bound.
    if(fbo->getGLId() == 0)
        fbo->setGLId(registerNamedObject(&glGenFramebuffers, &glDeleteFramebuffers));
    win->validateGLObject(fbo->getGLId(), env);
    glBindFramebuffer(GL_FRAMEBUFFER, win->getGLObjectId(fbo->getGLId()));

    // Must be set before the attachments are bound, since bindAttachmentGL reads them for render
    // buffers without a size.
    activeWidth  = fbo->getWidth();
    activeHeight = fbo->getHeight();

    const MFUnrecFrameBufferAttachmentPtr& colors     = *fbo->getMFColorAttachments();
    UInt32                                 colorCount = 0;
    // A GL object keeps its attachments from one activation to the next, so an entry that is empty
    // now has to be detached explicitly.
    for(UInt32 i = 0; i < colors.size(); ++i)
    {
        if(colors[i] != nullptr)
        {
            colors[i]->bind(env, GL_COLOR_ATTACHMENT0 + i);
            colorCount = i + 1;
        }
        else
            detach(GL_COLOR_ATTACHMENT0 + i);
    }
    // Takes off the points beyond the end of a list that became shorter: with four entries last
    // time and two now, points 2 and 3 are detached. The count is kept per window because each
    // window has its own GL object.
    UInt32& attached = fboTable()[fbo].colorCount[win];
    for(UInt32 i = static_cast<UInt32>(colors.size()); i < attached; ++i)
        detach(GL_COLOR_ATTACHMENT0 + i);
    attached = static_cast<UInt32>(colors.size());

    FrameBufferAttachment* depth   = fbo->getDepthAttachment();
    FrameBufferAttachment* stencil = fbo->getStencilAttachment();
    // A combined format goes to the joint point, where one buffer serves both depth and stencil.
    if(depth != nullptr)
        depth->bind(env, isDepthStencil(depth) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
    else
        detach(GL_DEPTH_ATTACHMENT);
    // The same buffer in both fields is not bound a second time. The stencil point is cleared
    // unless a combined depth buffer occupies it, because detaching there would take away that
    // buffer's stencil half.
    if(stencil != nullptr && stencil != depth)
        stencil->bind(env, GL_STENCIL_ATTACHMENT);
    else if(depth == nullptr || !isDepthStencil(depth))
        detach(GL_STENCIL_ATTACHMENT);

    const MFGLenum& drawBuffers = *fbo->getMFDrawBuffers();
    // A draw buffer given by the caller wins over the object's list. Next comes the whole list
    // where the context can draw into several, then its first entry, and with an empty list no
    // colour is written.
    if(drawBuffer != GL_NONE)
        glDrawBuffer(drawBuffer);
    else if(drawBuffers.size() > 1 && win->hasExtOrVersion(frameBufferExtensions().drawBuffersExtension, 0x0200))
        glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), &drawBuffers[0]);
    else if(!drawBuffers.empty())
    {
        if(drawBuffers.size() > 1)
            warnOncePer(fbo, "FrameBufferObject::activate: several draw buffers need GL_ARB_draw_buffers; "
                             "drawing into the first only.");
        glDrawBuffer(drawBuffers[0]);
    }
    else
        glDrawBuffer(GL_NONE); // no draw buffer: depth (and stencil) only
    // Without colour attachments the read buffer is turned off, since a read buffer naming an
    // empty point can make the object incomplete.
    glReadBuffer(colorCount > 0 ? GL_COLOR_ATTACHMENT0 : GL_NONE);

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Checked last, when attachments and buffers are set. On failure the window's framebuffer is
    // bound again, so that later drawing does not go to an unusable object.
    if(status != GL_FRAMEBUFFER_COMPLETE)
    {
        warnOncePer(fbo, std::string("FrameBufferObject::activate: the frame-buffer object is incomplete (") +
                             statusText(status) + "); nothing is drawn into it.");
        glBindFramebuffer(GL_FRAMEBUFFER, win->getFramebufferId());
        return false;
    }
    return true;
}

void deactivateFrameBufferObjectGL(FrameBufferObject* fbo, DrawEnv* env)
{
    Window* win = env != nullptr ? env->getWindow() : nullptr;
    if(fbo == nullptr || win == nullptr)
        return;
    // Reading back is optional, but the window's framebuffer is bound again at the end either way.
    if(fbo->getPostProcessOnDeactivate())
    {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        // Pixels are read from whichever framebuffer is bound, so the images are filled only while
        // this object is still the bound one. After a failed activation, for example, it is not.
        if(fbo->getGLId() != 0 && static_cast<UInt32>(bound) == win->getGLObjectId(fbo->getGLId()))
        {
            // Set again because activating another object in between would have replaced them, and
            // the read-back uses them for images without a size.
            activeWidth                                   = fbo->getWidth();
            activeHeight                                  = fbo->getHeight();
            const MFUnrecFrameBufferAttachmentPtr& colors = *fbo->getMFColorAttachments();
            for(UInt32 i = 0; i < colors.size(); ++i)
            {
                if(colors[i] != nullptr && colors[i]->getReadBack())
                    colors[i]->processPreDeactivate(env, GL_COLOR_ATTACHMENT0 + i);
            }
            FrameBufferAttachment* depth = fbo->getDepthAttachment();
            if(depth != nullptr && depth->getReadBack())
                depth->processPreDeactivate(env, GL_DEPTH_ATTACHMENT);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, win->getFramebufferId());
}

// Releases the GL names through the window system and forgets the per-window counts. An object
// that was never activated has id 0 and nothing to release.
void frameBufferObjectGLDestroyed(FrameBufferObject* fbo)
{
    if(fbo->getGLId() != 0)
        Window::destroyGLObject(fbo->getGLId());
    fboTable().erase(fbo);
}

// Brings the GL object behind an attachment into being for this window. A texture validates
// itself; a render buffer gets its id on first use and then a name, while its storage is left to
// bindAttachmentGL.
void validateAttachmentGL(FrameBufferAttachment* attachment, DrawEnv* env)
{
    Window* win = env != nullptr ? env->getWindow() : nullptr;
    if(win == nullptr)
        return;
    if(TextureBuffer* tb = dynamic_cast<TextureBuffer*>(attachment))
    {
        if(tb->getTexture() != nullptr)
            tb->getTexture()->validateGL(env);
    }
    else if(RenderBuffer* rb = dynamic_cast<RenderBuffer*>(attachment))
    {
        if(rb->getGLId() == 0)
            rb->setGLId(registerNamedObject(&glGenRenderbuffers, &glDeleteRenderbuffers));
        win->validateGLObject(rb->getGLId(), env);
    }
}

void bindAttachmentGL(FrameBufferAttachment* attachment, DrawEnv* env, UInt32 index)
{
    Window* win = env != nullptr ? env->getWindow() : nullptr;
    if(attachment == nullptr || win == nullptr)
        return;
    // Has to come before the name lookups below, which would otherwise find no GL object for this
    // window on first use.
    validateAttachmentGL(attachment, env);
    if(TextureBuffer* tb = dynamic_cast<TextureBuffer*>(attachment))
    {
        TextureObjChunk* tex = tb->getTexture();
        if(tex == nullptr)
        {
            warnOncePer(tb, "TextureBuffer: no texture to render into.");
            detach(index);
            return;
        }
        const GLuint id     = win->getGLObjectId(tex->getGLId());
        // A target set on the buffer takes precedence over the texture's own.
        const GLenum target = tb->getTexTarget() != GL_NONE ? tb->getTexTarget() : tex->getGLTarget();
        // A 3D texture is attached one slice at a time, so this call also passes the slice number.
        if(target == GL_TEXTURE_3D)
            glFramebufferTexture3D(GL_FRAMEBUFFER, index, target, id, static_cast<GLint>(tb->getLevel()),
                                   static_cast<GLint>(tb->getZoffset()));
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, index, target, id, static_cast<GLint>(tb->getLevel()));
        return;
    }
    if(RenderBuffer* rb = dynamic_cast<RenderBuffer*>(attachment))
    {
        const GLuint id = win->getGLObjectId(rb->getGLId());
        // The sides were checked against the context's when the object was activated.
        const UInt32 width  = rb->getWidth() > 0 ? rb->getWidth() : activeWidth;
        const UInt32 height = rb->getHeight() > 0 ? rb->getHeight() : activeHeight;
        // Depends on the attachment point, so it is settled before the comparison with the
        // remembered storage.
        const GLenum format =
            rb->getInternalFormat() != GL_NONE ? rb->getInternalFormat() : defaultRenderBufferFormat(index);
        RenderBufferStorage& storage = storageTable()[std::make_pair(rb, win)];
        glBindRenderbuffer(GL_RENDERBUFFER, id);
        // Storage is specified when size or format differ from the last time in this window. Doing
        // it at each bind would throw away the buffer's contents. A buffer without a size in an
        // object that goes from 512 to 1024 pixels is reallocated here.
        if(storage.width != width || storage.height != height || storage.format != format)
        {
            glRenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
            storage.width  = width;
            storage.height = height;
            storage.format = format;
        }
        // Clearing the general binding does not affect the attachment, which refers to the buffer
        // by name.
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, index, GL_RENDERBUFFER, id);
    }
}

// Copies one attachment of the bound framebuffer into the image behind it. Format and type are
// found first, then the image is given storage if it has none, its capacity is compared with what
// OpenGL will write, and last the pixels are read.
void readBackAttachmentGL(FrameBufferAttachment* attachment, DrawEnv* env, UInt32 index)
{
    Image*           image  = nullptr;
    TextureObjChunk* tex    = nullptr;
    GLenum           format = GL_NONE, type = GL_NONE;
    if(TextureBuffer* tb = dynamic_cast<TextureBuffer*>(attachment))
    {
        tex = tb->getTexture();
        if(tex == nullptr || tex->getImage() == nullptr)
            return;
        image = tex->getImage();
        GLenum internal;
        tex->determineFormats(internal, format, type);
    }
    else if(RenderBuffer* rb = dynamic_cast<RenderBuffer*>(attachment))
    {
        image = rb->getImage();
        if(image == nullptr)
            return;
        // A render buffer has no client format of its own, so the image decides how the pixels are
        // delivered.
        format = image->getPixelFormat();
        type   = static_cast<GLenum>(image->getDataType());
    }
    if(image == nullptr)
        return;
    const bool depthPoint = index == GL_DEPTH_ATTACHMENT || index == GL_DEPTH_STENCIL_ATTACHMENT;
    // Depth values cannot be read in a colour format, so at a depth point whatever the image or
    // texture names is replaced, except the combined depth and stencil format.
    if(depthPoint && format != GL_DEPTH_STENCIL)
        format = GL_DEPTH_COMPONENT;
    Int32 width  = image->getWidth() > 0 ? image->getWidth() : static_cast<Int32>(activeWidth);
    Int32 height = image->getWidth() > 0 ? image->getHeight() : static_cast<Int32>(activeHeight);
    if(width <= 0 || height <= 0)
        return;
    const Int32 maxSide = static_cast<Int32>(contextMaxSide(env != nullptr ? env->getWindow() : nullptr));
    // Concerns images that would be allocated below. One that already has data is judged by its
    // capacity instead.
    if(!image->hasData() && (width > maxSide || height > maxSide))
    {
        warnFieldBound(image, width > maxSide ? "width" : "height", std::to_string(std::max(width, height)),
                       "1.." + std::to_string(maxSide) + " (the context's largest target side)", "no read-back");
        return;
    }
    // The image needs memory of its own before the read, because glReadPixels writes straight into
    // it.
    if(!image->hasData())
        image->set(image->getPixelFormat(), width, height, 1, 1, 1, 0.0, nullptr, image->getDataType(), true);
    // OpenGL writes as many bytes as the format and size ask for: never more than the
    // image's first level really holds.
    std::string  why;
    const UInt64 pixelBytes =
        static_cast<UInt64>(Image::getFormatComponents(format)) * Image::getComponentSize(static_cast<Int32>(type));
    // Computed in 64 bits: 32768 x 32768 pixels of 4 bytes are 4294967296, which would wrap to 0
    // in 32 bits and pass the comparison below.
    const UInt64 wanted = static_cast<UInt64>(width) * static_cast<UInt64>(height) * pixelBytes;
    // The image's own check runs first and supplies its reason. A pixel size of 0 is refused as
    // well, since the byte count would then be 0 and fit into anything.
    if(!image->checkPixels(&why))
        why = "the " + describeForLog(image) + " is not read back: " + why;
    else if(!image->hasData() || pixelBytes == 0 || wanted > image->getLevelSize(0))
        why = "the " + describeForLog(image) + " cannot take a " + std::to_string(width) + " x " +
              std::to_string(height) + " read-back";
    if(!why.empty())
    {
        warnOncePer(image, "FrameBufferObject: " + why + ".");
        return;
    }
    // The read buffer selects among colour attachments; depth is taken from the depth attachment
    // without it.
    if(!depthPoint)
        glReadBuffer(index);
    // Rows are packed without padding, as the byte count above assumes: three RGB byte pixels take
    // 9 bytes, where an alignment of 4 would make 12. Afterwards the OpenGL default of 4 is put
    // back.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, format, type, image->editData());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Tells the texture that its image was filled from the GL side.
    if(tex != nullptr)
        tex->imageReadBack();
}

void renderBufferGLDestroyed(RenderBuffer* buffer)
{
    if(buffer->getGLId() != 0)
        Window::destroyGLObject(buffer->getGLId());
    // The storage of this buffer is forgotten for each window. If an entry stayed, a new render
    // buffer at the same address could match the old size and format and be attached without
    // storage. Erasing returns the next entry, which keeps the loop valid.
    for(auto it = storageTable().begin(); it != storageTable().end();)
    {
        if(it->first.first == buffer)
            it = storageTable().erase(it);
        else
            ++it;
    }
}

} // namespace OSG
