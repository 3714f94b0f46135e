// Mesh files drawn under a light from the camera, as a viewer's headlight shines: a facet
// facing the light is bright, one turned 60 degrees from it half as bright, whatever format
// the mesh came in and whether or not its file gives the facets' normals.
#include "GLTestSupport.h"
#include "TempDir.h"

#include "OSGDirectionalLight.h"
#include "OSGSceneFileHandler.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace OSG;
using namespace OSGTest;

namespace
{

struct Facet
{
    Vec3f normal;
    Pnt3f corners[3];
};

// Two facets of a roof seen from the camera: the left one faces it, the right one is turned
// 60 degrees away about the y axis.
std::vector<Facet> roof()
{
    const Vec3f facing(0.f, 0.f, 1.f);
    const Vec3f turned(0.8660254f, 0.f, 0.5f);
    const Pnt3f a(-1.5f, -1.5f, 0.f), b(0.f, -1.5f, 0.f), c(0.f, 1.5f, 0.f), d(-1.5f, 1.5f, 0.f);
    const Pnt3f e(0.75f, -1.5f, -1.299038f), f(0.75f, 1.5f, -1.299038f);
    return {{facing, {a, b, c}}, {facing, {a, c, d}}, {turned, {b, e, f}}, {turned, {b, f, c}}};
}

// The facets with zero normals, as many STL writers leave them to the corners' order.
std::vector<Facet> withoutNormals(std::vector<Facet> facets)
{
    for(Facet& facet : facets)
        facet.normal = Vec3f(0.f, 0.f, 0.f);
    return facets;
}

std::string asciiStl(const std::vector<Facet>& facets)
{
    std::string text = "solid roof\n";
    auto        vec  = [](const Vec3f& v) {
        return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]);
    };
    for(const Facet& facet : facets)
    {
        text += "  facet normal " + vec(facet.normal) + "\n    outer loop\n";
        for(const Pnt3f& p : facet.corners)
            text += "      vertex " + vec(p.subZero()) + "\n";
        text += "    endloop\n  endfacet\n";
    }
    return text + "endsolid roof\n";
}

// A binary STL: an 80-byte header, the facet count, then per facet its normal, its three
// corners and a 16-bit attribute (0: no colour).
std::string binaryStl(const std::vector<Facet>& facets, const std::string& header)
{
    std::string bytes = header.substr(0, 80);
    bytes.resize(80, ' ');
    auto put = [&bytes](const void* data, std::size_t size) { bytes.append(static_cast<const char*>(data), size); };
    const UInt32 count     = static_cast<UInt32>(facets.size());
    const UInt16 attribute = 0;
    put(&count, 4);
    for(const Facet& facet : facets)
    {
        put(facet.normal.getValues(), 12);
        for(const Pnt3f& p : facet.corners)
            put(p.getValues(), 12);
        put(&attribute, 2);
    }
    return bytes;
}

std::string obj(const std::vector<Facet>& facets)
{
    std::string text, faces;
    int         index = 0;
    for(const Facet& facet : facets)
    {
        text += "vn " + std::to_string(facet.normal[0]) + " " + std::to_string(facet.normal[1]) + " " +
                std::to_string(facet.normal[2]) + "\n";
        faces += "f";
        for(const Pnt3f& p : facet.corners)
        {
            text += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
            ++index;
            faces += " " + std::to_string(index) + "//" + std::to_string((index + 2) / 3);
        }
        faces += "\n";
    }
    return text + faces;
}

class MeshLightingGLTest : public RenderFixture
{
  protected:
    // The model lit as the viewer lights it: a white headlight fixed to the camera.
    void show(Node* model)
    {
        DirectionalLightRecPtr light = DirectionalLight::create();
        light->setDirection(Vec3f(0.f, 0.f, 1.f));
        light->setBeacon(beacon);
        NodeRecPtr lightNode = makeNodeWith(light.get());
        lightNode->addChild(model);
        root->addChild(lightNode);
    }

    std::string write(const std::string& name, const std::string& bytes)
    {
        std::ofstream out(folder.file(name), std::ios::binary);
        out << bytes;
        return folder.file(name);
    }

    VyrTest::TempDir folder;
};

int grey(const RGBA& px)
{
    return (px[0] + px[1] + px[2]) / 3;
}

TEST_F(MeshLightingGLTest, AFacetTurnedFromTheLightIsDarkerThanOneFacingIt)
{
    struct Case
    {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"roof.obj", obj(roof())},
        {"ascii.stl", asciiStl(roof())},
        {"binary.stl", binaryStl(roof(), "binary roof")},
        {"ascii-without-normals.stl", asciiStl(withoutNormals(roof()))},
        {"binary-without-normals.stl", binaryStl(withoutNormals(roof()), "solid roof")},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        NodeRecPtr model = SceneFileHandler::the()->read(write(c.file, c.bytes).c_str());
        ASSERT_NE(model, nullptr);
        show(model);
        render();
        const RGBA facing = readPixel(20, 32), turned = readPixel(37, 32);
        // Lit by the cosine of the angle to the light: neither black nor washed out white.
        EXPECT_GT(grey(facing), 120) << int(facing[0]) << " " << int(facing[1]) << " " << int(facing[2]);
        EXPECT_NEAR(double(grey(turned)) / grey(facing), 0.5, 0.1) << grey(turned) << " / " << grey(facing);
        root->clearChildren();
    }
}

} // namespace
