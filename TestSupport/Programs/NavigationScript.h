#pragma once
// Navigation as a user meets it in a viewer program (shared by both programs' tests): a cube with one
// colour per face, loaded at start, framed, turned by a drag, zoomed by the wheel, framed again by
// "View entire Scene", turned to the orientation gizmo's six standard views (their actions bound to
// F1 ... F6 in the user's gizmo bindings) and selected by a click. The probe plug-in plays the script
// and shoots the view; the checks read the shots.

#include "TempDir.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>

namespace VyrTest {

enum class CubeFace
{
    PlusX,
    MinusX,
    PlusY,
    MinusY,
    PlusZ,
    MinusZ,
    None,
};

// Each face's colour: red +z, green -x, blue +x, yellow -z, magenta +y, cyan -y.
inline QColor cubeFaceColour(CubeFace face)
{
    switch (face) {
    case CubeFace::PlusX:
        return QColor(20, 20, 230);
    case CubeFace::MinusX:
        return QColor(20, 200, 20);
    case CubeFace::PlusY:
        return QColor(230, 20, 230);
    case CubeFace::MinusY:
        return QColor(20, 230, 230);
    case CubeFace::PlusZ:
        return QColor(230, 20, 20);
    case CubeFace::MinusZ:
        return QColor(230, 230, 20);
    default:
        return QColor();
    }
}

// The face whose colour pattern (which channels are strong) the pixel shows, whatever the light.
inline CubeFace cubeFaceOf(const QColor& c)
{
    const int high = std::max({c.red(), c.green(), c.blue()});
    const int low = std::min({c.red(), c.green(), c.blue()});
    if (high < 60 || high - low < 60)
        return CubeFace::None;
    const bool r = c.red() > high / 2, g = c.green() > high / 2, b = c.blue() > high / 2;
    for (CubeFace face :
         {CubeFace::PlusX, CubeFace::MinusX, CubeFace::PlusY, CubeFace::MinusY, CubeFace::PlusZ, CubeFace::MinusZ}) {
        const QColor k = cubeFaceColour(face);
        if (r == (k.red() > 100) && g == (k.green() > 100) && b == (k.blue() > 100))
            return face;
    }
    return CubeFace::None;
}

// An ASCII PLY cube of edge 100 centred at the origin, each face of its own colour and normal.
inline std::string colouredCubePly()
{
    struct Side
    {
        CubeFace face;
        int axis;
        int sign;
    };
    const Side sides[] = {{CubeFace::PlusX, 0, 1},   {CubeFace::MinusX, 0, -1}, {CubeFace::PlusY, 1, 1},
                          {CubeFace::MinusY, 1, -1}, {CubeFace::PlusZ, 2, 1},   {CubeFace::MinusZ, 2, -1}};
    std::ostringstream vertices, faces;
    int index = 0;
    for (const Side& side : sides) {
        const QColor colour = cubeFaceColour(side.face);
        const int u = (side.axis + 1) % 3, v = (side.axis + 2) % 3;
        for (auto [a, b] : {std::pair(-1, -1), std::pair(1, -1), std::pair(1, 1), std::pair(-1, 1)}) {
            int p[3];
            p[side.axis] = 50 * side.sign;
            p[u] = 50 * a;
            p[v] = 50 * b;
            int n[3] = {0, 0, 0};
            n[side.axis] = side.sign;
            vertices << p[0] << ' ' << p[1] << ' ' << p[2] << ' ' << n[0] << ' ' << n[1] << ' ' << n[2] << ' '
                     << colour.red() << ' ' << colour.green() << ' ' << colour.blue() << '\n';
        }
        faces << "3 " << index << ' ' << index + 1 << ' ' << index + 2 << "\n3 " << index << ' ' << index + 2 << ' '
              << index + 3 << '\n';
        index += 4;
    }
    return "ply\nformat ascii 1.0\nelement vertex 24\nproperty float x\nproperty float y\nproperty float z\n"
           "property float nx\nproperty float ny\nproperty float nz\n"
           "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face 12\n"
           "property list uchar int vertex_indices\nend_header\n"
           + vertices.str() + faces.str();
}

// The steps; `rotate` is the drag that turns the view ("left", or the remapped button). From the
// centre to the trackball's edge (0.8 / sqrt(2) of half the smaller side) is a quarter turn.
inline std::string navigationScript(const std::string& rotate)
{
    return "shot framed\n"
           "drag "
           + rotate
           + " 0 0 0.5657 0\n"
             "shot turned\n"
             "wheel 2\n"
             "shot zoomed\n"
             "action View entire Scene\n"
             "shot refitted\n"
             "key F1\nshot view_front\nkey F2\nshot view_back\nkey F3\nshot view_left\n"
             "key F4\nshot view_right\nkey F5\nshot view_bottom\nkey F6\nshot view_top\n"
             "click 0 0\n"
             "shot selected\n";
}

// A mapping file of the given entries (handler, action, type, modifiers, key, buttons), each with an
// empty second binding, as the bindings page saves it.
struct MappingEntry
{
    const char* handler;
    const char* action;
    int type, modifiers, key, buttons;
};
inline std::string mappingFile(std::initializer_list<MappingEntry> entries)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
           "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
           "<map class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
           "<tempList class_id=\"1\" tracking_level=\"0\" version=\"0\">\n<count>"
        << entries.size() << "</count>\n<item_version>0</item_version>\n";
    bool first = true;
    for (const MappingEntry& e : entries) {
        out << (first ? "<item class_id=\"2\" tracking_level=\"0\" version=\"0\">" : "<item>") << "<m_actionHandler>"
            << e.handler << "</m_actionHandler><m_actionName>" << e.action << "</m_actionName>"
            << (first ? "<m_input1 class_id=\"3\" tracking_level=\"0\" version=\"1\">" : "<m_input1>") << "<m_type>"
            << e.type << "</m_type><m_modifier>" << e.modifiers << "</m_modifier><m_key>" << e.key
            << "</m_key><m_mouseButtons>" << e.buttons
            << "</m_mouseButtons></m_input1><m_input2><m_type>0</m_type><m_modifier>0</m_modifier><m_key>0</m_key>"
               "<m_mouseButtons>0</m_mouseButtons></m_input2></item>\n";
        first = false;
    }
    out << "</tempList>\n</map>\n</boost_serialization>\n";
    return out.str();
}

// The gizmo's six view actions bound to the keys F1 ... F6.
inline std::string gizmoViewKeys()
{
    const char* h = "CoordinateSystemOverlay";
    return mappingFile({{h, "coordinate system click", 7, 0, 0, 1},
                        {h, "coordinate system hover", 2, 0, 0, 0},
                        {h, "front view", 6, 0, 0x01000030, 0},
                        {h, "back view", 6, 0, 0x01000031, 0},
                        {h, "left view", 6, 0, 0x01000032, 0},
                        {h, "right view", 6, 0, 0x01000033, 0},
                        {h, "bottom view", 6, 0, 0x01000034, 0},
                        {h, "top view", 6, 0, 0x01000035, 0}});
}

// The navigation bindings with the rotation moved to the right button and the zoom drag unbound.
inline std::string rotateOnTheRightButton()
{
    const char* h = "Navigation";
    return mappingFile({{h, "rotate", 3, 0, 0, 2},
                        {h, "pan", 3, 0, 0, 4},
                        {h, "zoom", 0, 0, 0, 0},
                        {h, "zoom in", 4, 0, 0, 0},
                        {h, "zoom out", 5, 0, 0, 0}});
}

// Calls `visit` with every pixel of the shot outside the gizmo's top-right corner.
template <class Visit>
void forEachPixelBesideTheGizmo(const QImage& image, Visit visit)
{
    const int gizmo = std::min(image.width(), image.height()) * 3 / 10;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (x < image.width() - gizmo || y >= gizmo)
                visit(x, y, image.pixelColor(x, y));
}

// The pixels of the selection's highlight, red wire boxes. The faces shown with it must not be the
// red one.
inline int highlightPixels(const std::filesystem::path& shot)
{
    int count = 0;
    forEachPixelBesideTheGizmo(QImage(QString::fromStdString(shot.string())), [&count](int, int, const QColor& c) {
        count += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
    });
    return count;
}

struct FaceArea
{
    QRect area; // where the face's colour is, beside the gizmo's corner
    QSize view; // the shot's size
    CubeFace centre = CubeFace::None;
};

inline FaceArea faceArea(const std::filesystem::path& shot, CubeFace face)
{
    FaceArea result;
    const QImage image(QString::fromStdString(shot.string()));
    if (image.isNull())
        return result;
    result.view = image.size();
    forEachPixelBesideTheGizmo(image, [&result, face](int x, int y, const QColor& c) {
        if (cubeFaceOf(c) == face)
            result.area |= QRect(x, y, 1, 1);
    });
    result.centre = cubeFaceOf(image.pixelColor(image.width() / 2, image.height() / 2));
    return result;
}

// The face fills a centred part of the view: at least a third and at most all but a margin of its
// smaller side, centred within 3% of it.
inline void expectFramed(const FaceArea& found, CubeFace face, const char* shot)
{
    SCOPED_TRACE(shot);
    ASSERT_FALSE(found.view.isEmpty()) << "no shot";
    EXPECT_EQ(found.centre, face);
    ASSERT_FALSE(found.area.isEmpty());
    const int side = std::min(found.view.width(), found.view.height());
    const double share = double(std::max(found.area.width(), found.area.height())) / side;
    EXPECT_GT(share, 0.33);
    EXPECT_LT(share, 0.97);
    EXPECT_LE(std::abs(found.area.center().x() - found.view.width() / 2), side * 3 / 100);
    EXPECT_LE(std::abs(found.area.center().y() - found.view.height() / 2), side * 3 / 100);
}

// Runs the checks on the shots in `probe`.
inline void expectNavigated(const std::filesystem::path& probe)
{
    const FaceArea framed = faceArea(probe / "framed.png", CubeFace::PlusZ);
    expectFramed(framed, CubeFace::PlusZ, "after loading: the front (+z) face, looking down -z");
    // A quarter turn about the cube's centre: the face from the left now faces the eye, as large.
    const FaceArea turned = faceArea(probe / "turned.png", CubeFace::MinusX);
    expectFramed(turned, CubeFace::MinusX, "turned");
    EXPECT_EQ(highlightPixels(probe / "turned.png"), 0) << "the drag selected nothing";
    EXPECT_NEAR(turned.area.width(), framed.area.width(), framed.area.width() / 10 + 2);
    const FaceArea zoomed = faceArea(probe / "zoomed.png", CubeFace::MinusX);
    EXPECT_EQ(zoomed.centre, CubeFace::MinusX);
    EXPECT_GT(zoomed.area.width(), turned.area.width() * 5 / 4) << "the wheel brings it closer";
    const FaceArea refitted = faceArea(probe / "refitted.png", CubeFace::MinusX);
    expectFramed(refitted, CubeFace::MinusX, "View entire Scene");
    EXPECT_NEAR(refitted.area.height(), turned.area.height(), turned.area.height() / 10 + 2);

    // Each standard view looks along its axis (up +y, forward -z) and sees the face opposite.
    const std::pair<const char*, CubeFace> views[] = {
        {"view_front", CubeFace::PlusZ}, {"view_back", CubeFace::MinusZ},   {"view_left", CubeFace::MinusX},
        {"view_right", CubeFace::PlusX}, {"view_bottom", CubeFace::MinusY}, {"view_top", CubeFace::PlusY}};
    for (const auto& [name, face] : views)
        expectFramed(faceArea(probe / (std::string(name) + ".png"), face), face, name);

    // A click without a drag selects the cube: the highlight's wire box runs around the top face.
    EXPECT_EQ(highlightPixels(probe / "view_top.png"), 0);
    const FaceArea top = faceArea(probe / "view_top.png", CubeFace::PlusY);
    EXPECT_GT(highlightPixels(probe / "selected.png"), top.area.width()) << "the click selected nothing";
}

} // namespace VyrTest
