// Helpers of the stage drawing tests: a frame-buffer object
// whose colour attachment reads back, and a probe node that records what the partition it
// is traversed into looks like.
#pragma once

#include "GLTestScenes.h"
#include "GLTestSupport.h"

#include "OSGFrameBufferObject.h"
#include "OSGImage.h"
#include "OSGPartitionProbe.h"
#include "OSGSimpleMaterial.h"
#include "OSGStage.h"
#include "OSGTextureBuffer.h"
#include "OSGTextureObjChunk.h"

#include <map>
#include <string>
#include <vector>

namespace StagesmithTest
{

// A size x size frame-buffer object with one RGBA8 colour attachment that is read back
// into its texture's image after each partition drawn into it.
inline OSG::FrameBufferObjectTransitPtr readBackTarget(OSG::UInt16 size)
{
    using namespace OSG;
    ImageRecPtr image = Image::create();
    image->set(Image::OSG_RGBA_PF, size, size, 1, 1, 1, 0.0, nullptr, Image::OSG_UINT8_IMAGEDATA, false);
    TextureObjChunkRecPtr tex = TextureObjChunk::create();
    tex->setImage(image);
    tex->setMinFilter(GL_NEAREST);
    tex->setMagFilter(GL_NEAREST);
    TextureBufferRecPtr buffer = TextureBuffer::create();
    buffer->setTexture(tex);
    buffer->setReadBack(true);
    FrameBufferObjectTransitPtr fbo = FrameBufferObject::create();
    fbo->setSize(size, size);
    fbo->setColorAttachment(buffer, 0);
    fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0);
    fbo->setPostProcessOnDeactivate(true);
    return fbo;
}

// The read-back picture of the target's first colour attachment (null before a render).
inline OSG::Image* targetImage(OSG::FrameBufferObject* fbo)
{
    auto* buffer = dynamic_cast<OSG::TextureBuffer*>(fbo->getColorAttachments(0));
    return buffer != nullptr && buffer->getTexture() != nullptr ? buffer->getTexture()->getImage() : nullptr;
}

inline const OSG::UInt8* imagePixel(const OSG::Image* image, OSG::Int32 x, OSG::Int32 y)
{
    return image->getData() + (y * image->getWidth() + x) * 4;
}

// What a probe saw of the active partition when the traversal entered it.
struct PartitionSeen
{
    OSG::RenderPartition*         partition  = nullptr;
    OSG::FrameBufferObject*       target     = nullptr;
    OSG::Window*                  window     = nullptr;
    OSG::Background*              background = nullptr;
    std::vector<OSG::Foreground*> foregrounds;
    OSG::Int32                    left = 0, bottom = 0, width = 0, height = 0;
    bool                          defaultDisabled = false;
};

// A fixture whose probes (nodes with a PartitionProbe core, labelled) record what they
// saw; `enterHook` may be replaced by a test for probes with other labels.
class StageFixture : public OSGTest::RenderFixture
{
  protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        OSG::PartitionProbe::enterHook = [this](OSG::PartitionProbe* probe, OSG::RenderAction* action) {
            record(probe->getLabel(), action);
            return OSG::Action::Continue;
        };
    }

    void TearDown() override
    {
        OSG::PartitionProbe::enterHook = OSG::PartitionProbe::Hook();
        OSG::PartitionProbe::leaveHook = OSG::PartitionProbe::Hook();
        seen.clear();
        RenderFixture::TearDown();
    }

    OSG::NodeTransitPtr probe(const std::string& label)
    {
        OSG::PartitionProbeRecPtr core = OSG::PartitionProbe::create();
        core->setLabel(label);
        return OSGTest::makeNodeWith(core.get());
    }

    void record(const std::string& label, OSG::RenderAction* action)
    {
        PartitionSeen         s;
        OSG::RenderPartition* p = action->getActivePartition();
        s.partition             = p;
        s.target                = p->getRenderTarget();
        s.window                = p->getWindow();
        s.background            = p->getBackground();
        for(OSG::UInt32 i = 0; i < p->getNForegrounds(); ++i)
            s.foregrounds.push_back(p->getForeground(i));
        s.left            = p->getDrawEnv().getPixelLeft();
        s.bottom          = p->getDrawEnv().getPixelBottom();
        s.width           = p->getViewportWidth();
        s.height          = p->getViewportHeight();
        s.defaultDisabled = action->isDefaultPartitionDisabled();
        seen[label]       = s;
    }

    // Renders with `stage` drawing into a new 32 x 32 read-back target while the viewport
    // covers the left half of the window; returns the target.
    OSG::FrameBufferObjectTransitPtr renderIntoTargetFromHalfViewport(OSG::Stage* stage)
    {
        OSG::FrameBufferObjectTransitPtr fbo = readBackTarget(32);
        stage->setRenderTarget(fbo.get());
        viewport->setSize(0.f, 0.f, 0.5f, 1.f);
        render();
        return fbo;
    }

    std::map<std::string, PartitionSeen> seen;
};

} // namespace StagesmithTest
