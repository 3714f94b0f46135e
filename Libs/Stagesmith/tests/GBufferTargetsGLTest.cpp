// Every internal format a G-buffer target accepts gives a texture that can be rendered
// into and read back: the value a program writes comes back in the target's image.
#include "GLTestSupport.h"
#include "SceneGraphLogCapture.h"

#include "OSGChunkMaterial.h"
#include "OSGFrameBufferObject.h"
#include "OSGGBufferTargets.h"
#include "OSGRenderBuffer.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGSimpleStage.h"

#include <cmath>

using namespace OSG;
using namespace OSGTest;

namespace
{

// The first channel of the image's pixel (x, y) as a float (bytes scaled to 0..1).
Real32 firstChannel(const Image* image, Int32 x, Int32 y)
{
    const UInt64 index = (static_cast<UInt64>(y) * image->getWidth() + x) * image->getComponents();
    switch(image->getDataType())
    {
    case GL_FLOAT:
        return reinterpret_cast<const Real32*>(image->getData())[index];
    case GL_HALF_FLOAT: {
        // Half floats: sign, 5-bit exponent, 10-bit mantissa (normal numbers suffice here).
        const UInt16 h        = reinterpret_cast<const UInt16*>(image->getData())[index];
        const Int32  exponent = (h >> 10) & 0x1F;
        const Real32 mantissa = 1.f + static_cast<Real32>(h & 0x3FF) / 1024.f;
        return std::ldexp(mantissa, exponent - 15) * ((h & 0x8000) ? -1.f : 1.f);
    }
    default:
        return image->getData()[index] / 255.f;
    }
}

class GBufferTargetsGLTest : public RenderFixture
{};

TEST_F(GBufferTargetsGLTest, EverySupportedFormatRendersAndReadsBack)
{
    for(GLenum internal : {GL_RGBA32F, GL_RGB32F, GL_RGBA16F, GL_RGB16F, GL_LUMINANCE8, GL_RGB8, GL_RGBA8})
    {
        SCOPED_TRACE(std::to_string(internal));
        GLenum format = 0, type = 0;
        ASSERT_TRUE(mapGBufferInternalFormat(Int32(internal), format, type, "Test"));
        TextureBufferRecPtr target = createGBufferTarget(format, type, 16, 16);
        target->setReadBack(true);
        RenderBufferRecPtr depth = RenderBuffer::create();
        depth->setInternalFormat(GL_DEPTH_COMPONENT24);
        FrameBufferObjectRecPtr fbo = FrameBufferObject::create();
        fbo->setSize(16, 16);
        fbo->setColorAttachment(target, 0);
        fbo->editMFDrawBuffers()->push_back(GL_COLOR_ATTACHMENT0);
        fbo->setDepthAttachment(depth);
        fbo->setPostProcessOnDeactivate(true);

        SimpleSHLChunkRecPtr shl = SimpleSHLChunk::create();
        shl->setVertexProgram("#version 120\nvoid main() { gl_Position = ftransform(); }\n");
        shl->setFragmentProgram("#version 120\nvoid main() { gl_FragData[0] = vec4(0.25, 0.5, 0.75, 1.0); }\n");
        ChunkMaterialRecPtr material = ChunkMaterial::create();
        material->addChunk(shl);
        GeometryRecPtr quad = makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
        quad->setMaterial(material);
        SimpleStageRecPtr stage = SimpleStage::create();
        stage->setRenderTarget(fbo);
        stage->setCamera(camera);
        // The background also clears the depth buffer the quad is tested against.
        stage->setBackground(background);
        NodeRecPtr stageNode = makeNodeWith(stage.get());
        stageNode->addChild(makeNodeWith(quad.get()));
        root->addChild(stageNode);

        SceneGraphLogCapture log(LOG_WARNING);
        render();
        root->subChild(stageNode);
        EXPECT_TRUE(log.pieces().empty()) << log.pieces().front();
        const Image* image = target->getTexture()->getImage();
        ASSERT_TRUE(image->hasData());
        EXPECT_NEAR(firstChannel(image, 8, 8), 0.25f, 0.01f);
    }
}

} // namespace
