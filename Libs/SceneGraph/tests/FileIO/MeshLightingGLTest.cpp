// Mesh files drawn under a light from the camera, as a viewer's headlight shines: a facet
// facing the light is bright, one turned 60 degrees from it half as bright, whatever format
// the mesh came in and whether or not its file gives the facets' normals; a model whose
// faces are wound away from the viewer looks as its correctly wound twin, and one whose faces
// share corners as its twin with corners of its own.
#include "GLTestSupport.h"
#include "SharedCornerModels.h"
#include "TempDir.h"

#include "OSGDirectionalLight.h"
#include "OSGSceneFileHandler.h"
#include "OSGTransform.h"

#include <algorithm>
#include <cstdlib>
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

// An OBJ file; without normals the reader derives them from the corners' order.
std::string obj(const std::vector<Facet>& facets, bool withNormals = true)
{
    std::string text, faces;
    int         index = 0;
    for(const Facet& facet : facets)
    {
        if(withNormals)
            text += "vn " + std::to_string(facet.normal[0]) + " " + std::to_string(facet.normal[1]) + " " +
                    std::to_string(facet.normal[2]) + "\n";
        faces += "f";
        for(const Pnt3f& p : facet.corners)
        {
            text += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
            ++index;
            faces += " " + std::to_string(index) + (withNormals ? "//" + std::to_string((index + 2) / 3) : "");
        }
        faces += "\n";
    }
    return text + faces;
}

// An OFF file: no normals, the reader derives them from the corners' order.
std::string off(const std::vector<Facet>& facets)
{
    std::string text = "OFF\n" + std::to_string(3 * facets.size()) + " " + std::to_string(facets.size()) + " 0\n";
    for(const Facet& facet : facets)
        for(const Pnt3f& p : facet.corners)
            text += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
    for(std::size_t f = 0; f < facets.size(); ++f)
        text += "3 " + std::to_string(3 * f) + " " + std::to_string(3 * f + 1) + " " + std::to_string(3 * f + 2) + "\n";
    return text;
}

// A cube of side 2 about the origin, its facets wound counter-clockwise seen from outside.
std::vector<Facet> cube()
{
    std::vector<Facet> facets;
    for(UInt32 axis = 0; axis < 3; ++axis)
        for(Real32 side : {-1.f, 1.f})
        {
            // u, v span the face so that u x v points outwards.
            Vec3f n(0.f, 0.f, 0.f), u(0.f, 0.f, 0.f), v(0.f, 0.f, 0.f);
            n[axis]           = side;
            u[(axis + 1) % 3] = side;
            v[(axis + 2) % 3] = 1.f;
            const Pnt3f c     = Pnt3f(0.f, 0.f, 0.f) + n;
            facets.push_back({n, {c - u - v, c + u - v, c + u + v}});
            facets.push_back({n, {c - u - v, c + u + v, c - u + v}});
        }
    return facets;
}

// The model turned inside out: every facet wound the other way, its normal pointing inwards.
std::vector<Facet> inward(std::vector<Facet> facets)
{
    for(Facet& facet : facets)
    {
        facet.normal = -facet.normal;
        std::swap(facet.corners[1], facet.corners[2]);
    }
    return facets;
}

// A turn about `axis` by `degrees`, then about `then` by `thenDegrees`.
Matrix turnAbout(const Vec3f& axis, Real32 degrees, const Vec3f& then = Vec3f(1.f, 0.f, 0.f), Real32 thenDegrees = 0.f)
{
    const Real32 radians = 3.14159265f / 180.f;
    Matrix       first, second;
    first.setRotate(Quaternion(axis, degrees * radians));
    second.setRotate(Quaternion(then, thenDegrees * radians));
    second.mult(first);
    return second;
}

// The largest difference of a colour channel between two pictures of the same size.
int largestDifference(const std::vector<UInt8>& a, const std::vector<UInt8>& b)
{
    int largest = 0;
    for(std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return a.size() == b.size() ? largest : 255;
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

    // The picture of the model turned by `turn`.
    std::vector<UInt8> picture(Node* model, const Matrix& turn)
    {
        TransformRecPtr xform = Transform::create();
        xform->setMatrix(turn);
        NodeRecPtr turned = makeNodeWith(xform.get());
        turned->addChild(model);
        show(turned);
        render();
        std::vector<UInt8> pixels = readBGRA(Size, Size);
        root->clearChildren();
        return pixels;
    }

    std::string write(const std::string& name, const std::string& bytes)
    {
        std::ofstream out(folder.file(name), std::ios::binary);
        out << bytes;
        return folder.file(name);
    }

    VyrTest::TempDir folder;
};

// The mean of a pixel's red, green and blue.
template <typename Pixel> int grey(const Pixel& px)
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

// Faces seen from their back, wound and (where the file gives them) with normals pointing away
// from the viewer, are lit on the side the viewer sees: the cube turned inside out shows the
// shades of its correctly wound twin, face-on and turned 30 degrees, in each format.
TEST_F(MeshLightingGLTest, FacesWoundAwayFromTheViewerAreLitOnTheSideItSees)
{
    struct Case
    {
        const char* suffix;
        std::string (*write)(const std::vector<Facet>&);
    } cases[] = {
        {".off", [](const std::vector<Facet>& f) { return off(f); }},        // normals from the winding
        {".obj", [](const std::vector<Facet>& f) { return obj(f, false); }}, // normals from the winding
        {".stl", [](const std::vector<Facet>& f) { return asciiStl(f); }},   // normals given
    };
    for(const Case& c : cases)
        for(Real32 degrees : {0.f, 30.f})
        {
            SCOPED_TRACE(testing::Message() << c.suffix << " turned " << degrees << " degrees");
            // Face-on the front face fills the middle; turned, the front face is right of the
            // middle (lit by cos 30) and the left face left of it (cos 60).
            const std::vector<std::pair<int, int>> spots = degrees == 0.f
                                                               ? std::vector<std::pair<int, int>>{{32, 32}}
                                                               : std::vector<std::pair<int, int>>{{42, 32}, {17, 32}};
            std::vector<int> shades[2]; // of the correctly wound cube, of the one turned inside out
            for(int inside : {0, 1})
            {
                const std::string file = std::string(inside ? "inward" : "outward") + c.suffix;
                NodeRecPtr        model =
                    SceneFileHandler::the()->read(write(file, c.write(inside ? inward(cube()) : cube())).c_str());
                ASSERT_NE(model, nullptr);
                const std::vector<UInt8> pixels = picture(model, turnAbout(Vec3f(0.f, 1.f, 0.f), degrees));
                for(const auto& [x, y] : spots)
                    shades[inside].push_back(grey(bgraPixel(pixels.data(), Size, x, y)));
            }
            for(std::size_t i = 0; i < spots.size(); ++i)
            {
                EXPECT_GT(shades[0][i], 50) << "spot " << i;
                EXPECT_NEAR(shades[1][i], shades[0][i], 12) << "spot " << i << " of the cube turned inside out";
            }
            if(degrees != 0.f)
            {
                EXPECT_GT(shades[0][0] - shades[0][1], 30) << "the front face is lit more than the side face";
            }
        }
}

// Faces that share corners, as the public test models' "Cube.off" lays out its cube (8 corners
// listed by 6 quads) and as an indexed glTF without normals, are each lit by their own normal:
// every face, face-on and turned, shows the shades of the same cube with corners of its own per
// face.
TEST_F(MeshLightingGLTest, FacesThatShareCornersShowTheShadesOfTheirTwinWithCornersOfTheirOwn)
{
    const Vec3f x(1.f, 0.f, 0.f), y(0.f, 1.f, 0.f);
    const struct
    {
        const char* what;
        Matrix      turn;
        bool        faceOn;
    } views[] = {
        {"front", turnAbout(y, 0.f), true},
        {"right", turnAbout(y, -90.f), true},
        {"back", turnAbout(y, 180.f), true},
        {"left", turnAbout(y, 90.f), true},
        {"top", turnAbout(x, 90.f), true},
        {"bottom", turnAbout(x, -90.f), true},
        {"front, right and top turned", turnAbout(y, -30.f, x, 20.f), false},
        {"back, left and bottom turned", turnAbout(y, 150.f, x, -20.f), false},
    };
    const OSGTest::MeshFormat formats[] = {{".off", OSGTest::offText}, {".gltf", OSGTest::gltfText}};
    for(const OSGTest::MeshFormat& format : formats)
    {
        SCOPED_TRACE(format.suffix);
        const OSGTest::IndexedMesh box = OSGTest::sharedCornerCube();
        NodeRecPtr                 shared =
            SceneFileHandler::the()->read(write(std::string("shared") + format.suffix, format.text(box)).c_str());
        NodeRecPtr own = SceneFileHandler::the()->read(
            write(std::string("own") + format.suffix, format.text(OSGTest::withOwnCorners(box))).c_str());
        ASSERT_NE(shared, nullptr);
        ASSERT_NE(own, nullptr);
        for(const auto& view : views)
        {
            SCOPED_TRACE(view.what);
            const std::vector<UInt8> sharedPicture = picture(shared, view.turn);
            const std::vector<UInt8> ownPicture    = picture(own, view.turn);
            EXPECT_LE(largestDifference(sharedPicture, ownPicture), 8);
            // Face-on, a face is lit fully, as its twin is.
            const RGB middle = bgraPixel(sharedPicture.data(), Size, Size / 2, Size / 2);
            if(view.faceOn)
            {
                EXPECT_GT(grey(middle), 120) << middle[0] << " " << middle[1] << " " << middle[2];
            }
        }
    }
}

} // namespace
