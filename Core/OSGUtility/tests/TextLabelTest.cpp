// Text labels: a square plane with a copy of the default material and, for a text, its image.

#include "OSGUTextLabel.h"

#include "GeometryTestUtil.h"
#include "LogCapture.h"

#include "OSGBoxVolume.h"
#include "OSGImage.h"
#include "OSGMaterialGroup.h"
#include "OSGMultiPassMaterial.h"
#include "OSGPolygonChunk.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleTexturedMaterial.h"
#include "OSGTransform.h"

#include <gtest/gtest.h>

using namespace OSGUTest;

namespace {

// Walks from the label's transform node to its first child, whose core must be a material group,
// and takes that group's material. Null when either cast fails; the label itself must have a
// child.
OSG::MultiPassMaterial* labelMaterial(OSG::Node* label)
{
    OSG::MaterialGroup* group = dynamic_cast<OSG::MaterialGroup*>(label->getChild(0)->getCore());
    return group ? dynamic_cast<OSG::MultiPassMaterial*>(group->getMaterial()) : nullptr;
}

// A material without a polygon chunk counts as not culling, so a missing chunk fails the tests
// just as a wrong cull face does.
bool cullsBackFaces(OSG::Material* material)
{
    OSG::ChunkMaterial* chunks = dynamic_cast<OSG::ChunkMaterial*>(material);
    OSG::PolygonChunk* polygon =
        chunks ? dynamic_cast<OSG::PolygonChunk*>(chunks->find(OSG::PolygonChunk::getClassType())) : nullptr;
    return polygon && polygon->getCullFace() == GL_BACK;
}

OSG::NodeRecPtr labelOf(const std::string& text)
{
    OSGU::TextLabelParams params;
    params.text = text;
    return OSG::NodeRecPtr(OSGU::makeTextLabelPlane(params, false));
}

// The image of the label's text pass; null when it has none.
OSG::Image* textImage(OSG::Node* label)
{
    OSG::MultiPassMaterial* material = labelMaterial(label);
    // Pass 0 is the plain one and pass 1 the text. The size is checked first because a label
    // without text has a single pass, and index 1 would lie past its end.
    if (!material || material->getMFMaterials()->size() < 2)
        return nullptr;
    OSG::SimpleTexturedMaterial* textPass = dynamic_cast<OSG::SimpleTexturedMaterial*>(material->getMaterials(1));
    return textPass ? textPass->getImage() : nullptr;
}

} // namespace

TEST(TextLabel, ASquarePlaneFacingZ)
{
    OSGU::TextLabelParams params;
    params.planeSize = 3;
    params.text = "A";
    params.transparency = 0.25f;
    OSG::NodeRecPtr label = OSGU::makeTextLabelPlane(params, false);
    ASSERT_TRUE(label);
    OSG::Transform* transform = dynamic_cast<OSG::Transform*>(label->getCore());
    ASSERT_NE(transform, nullptr);
    EXPECT_TRUE(transform->getMatrix().equals(OSG::Matrix(), 1e-6f));
    OSG::BoxVolume volume;
    label->getWorldVolume(volume);
    OSG::Pnt3f low, high;
    volume.getBounds(low, high);
    // The square is centred on the origin: size 3 reaches from -1.5 to 1.5 in x and y and has no
    // depth in z.
    expectNear(low, OSG::Pnt3f(-1.5f, -1.5f, 0));
    expectNear(high, OSG::Pnt3f(1.5f, 1.5f, 0));

    OSG::MultiPassMaterial* material = labelMaterial(label);
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->getMFMaterials()->size(), 2u);
    OSG::SimpleMaterial* base = dynamic_cast<OSG::SimpleMaterial*>(material->getMaterials(0));
    ASSERT_NE(base, nullptr);
    EXPECT_NE(base, OSG::getDefaultMaterial()); // a copy: the shared default stays untouched
    EXPECT_FLOAT_EQ(base->getTransparency(), 0.25f);
    // Checked after the label got 0.25, so a change written through to the shared default material
    // would show here.
    EXPECT_FLOAT_EQ(OSG::getDefaultMaterial()->getTransparency(), 0.f);
    EXPECT_TRUE(cullsBackFaces(base));
    OSG::SimpleTexturedMaterial* textPass = dynamic_cast<OSG::SimpleTexturedMaterial*>(material->getMaterials(1));
    ASSERT_NE(textPass, nullptr);
    EXPECT_FLOAT_EQ(textPass->getTransparency(), 0.25f);
    EXPECT_TRUE(cullsBackFaces(textPass));
    EXPECT_NE(textPass->getImage(), nullptr);
}

TEST(TextLabel, TheTextImageGrowsWithTheText)
{
    // Both labels stay in counted pointers for the whole test, because textImage hands out plain
    // pointers into them.
    OSG::NodeRecPtr oneLabel = labelOf("X");
    OSG::NodeRecPtr eightLabel = labelOf("XXXXXXXX");
    OSG::Image* one = textImage(oneLabel);
    ASSERT_NE(one, nullptr) << "no font for labels";
    const OSG::Int32 oneWidth = one->getWidth();
    const OSG::Int32 oneHeight = one->getHeight();
    OSG::Image* eight = textImage(eightLabel);
    ASSERT_NE(eight, nullptr);
    // The factor is well below 8 because the border doesn't grow with the text. With 20 pixels of
    // border in total and letters w wide, 8w + 20 > 3(w + 20) holds once w is more than 8.
    EXPECT_GT(eight->getWidth(), oneWidth * 3);
    // Both texts are a single line, so only the width may differ.
    EXPECT_EQ(eight->getHeight(), oneHeight);
    // A 32-pixel text with a border of 10 pixels all around.
    EXPECT_GE(oneHeight, 32 + 2 * 10 - 4);
    EXPECT_EQ(eight->getPixelFormat(), static_cast<OSG::UInt32>(GL_RGBA));
}

TEST(TextLabel, EmptyTextHasOnlyThePlainPass)
{
    OSGU::TextLabelParams params;
    OSG::NodeRecPtr label = OSGU::makeTextLabelPlane(params, false);
    ASSERT_TRUE(label);
    OSG::MultiPassMaterial* material = labelMaterial(label);
    ASSERT_NE(material, nullptr);
    // An empty text still gives a label, but its material holds just the plain pass, which the
    // cast below confirms is not a textured one.
    ASSERT_EQ(material->getMFMaterials()->size(), 1u);
    EXPECT_EQ(dynamic_cast<OSG::SimpleTexturedMaterial*>(material->getMaterials(0)), nullptr);
}

TEST(TextLabel, FlippedLabelsFaceMinusZ)
{
    OSGU::TextLabelParams params;
    params.text = "F";
    OSG::NodeRecPtr label = OSGU::makeTextLabelPlane(params, true);
    OSG::Vec3f facing;
    // Takes the world matrix of the node below the material group, so that a turn made anywhere
    // above it counts. Z and y both change sign, which is a half turn about the x axis and not a
    // mirroring.
    label->getChild(0)->getChild(0)->getToWorld().mult(OSG::Vec3f(0, 0, 1), facing);
    expectNear(facing, OSG::Vec3f(0, 0, -1));
    OSG::Vec3f up;
    label->getChild(0)->getChild(0)->getToWorld().mult(OSG::Vec3f(0, 1, 0), up);
    expectNear(up, OSG::Vec3f(0, -1, 0));
}

TEST(TextLabel, NoPlaneSizeGivesNoLabel)
{
    for (const float size : {0.f, -1.f}) {
        VyrTest::LogCapture log;
        OSGU::TextLabelParams params;
        params.planeSize = size;
        // The text is set so that the size is the only thing wrong with these parameters.
        params.text = "A";
        EXPECT_FALSE(OSGU::makeTextLabelPlane(params, false));
        EXPECT_EQ(log.find("OSGU::makeTextLabelPlane").rfind("ERROR", 0), 0u);
    }
}
