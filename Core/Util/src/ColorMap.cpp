#include "ColorMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Util {

namespace {

constexpr unsigned cyclicMap = 11;

struct ControlPoint
{
    int entry;
    float r, g, b;
};

// Fills entries first..last by linear interpolation between control points (sorted by entry).
void fillPiecewise(std::array<ColorMapEntry, 256>& map, const std::vector<ControlPoint>& points)
{
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const ControlPoint& a = points[i];
        const ControlPoint& b = points[i + 1];
        for (int k = a.entry; k <= b.entry; ++k) {
            const float t = b.entry == a.entry ? 0.0f : float(k - a.entry) / float(b.entry - a.entry);
            map[k] = {a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b), 1.0f};
        }
    }
}

void fillHueCircle(std::array<ColorMapEntry, 256>& map)
{
    for (int k = 0; k < 256; ++k) {
        const float hue = float(k) / 255.0f * 6.0f; // 0 and 6 are both pure red
        const float x = 1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f);
        float r = 0, g = 0, b = 0;
        switch (std::min(int(hue), 5)) {
        case 0:
            r = 1;
            g = x;
            break;
        case 1:
            r = x;
            g = 1;
            break;
        case 2:
            g = 1;
            b = x;
            break;
        case 3:
            g = x;
            b = 1;
            break;
        case 4:
            r = x;
            b = 1;
            break;
        default:
            r = 1;
            b = x;
            break;
        }
        map[k] = {r, g, b, 1.0f};
    }
    map[255] = {1.0f, 0.0f, 0.0f, 1.0f};
}

// A map through its colours at entries 0, 64, 128, 192 and 255, linear in between.
void fillFromRows(std::array<ColorMapEntry, 256>& map, const std::array<std::array<float, 3>, 5>& rows)
{
    static const int entries[5] = {0, 64, 128, 192, 255};
    std::vector<ControlPoint> points;
    for (int i = 0; i < 5; ++i)
        points.push_back({entries[i], rows[i][0], rows[i][1], rows[i][2]});
    fillPiecewise(map, points);
}

ColorMapTable buildColorMapTables()
{
    ColorMapTable t{};
    // Dark blue through sky blue to white.
    fillFromRows(t[0], {{{0, 0, 0.118f}, {0, 0.443f, 0.671f}, {0.078f, 0.773f, 1}, {0.561f, 1, 1}, {1, 1, 1}}});
    // Blue through grey to yellow.
    fillFromRows(t[1], {{{0.059f, 0.059f, 0.996f},
                         {0.455f, 0.455f, 0.788f},
                         {0.639f, 0.639f, 0.702f},
                         {0.820f, 0.820f, 0.565f},
                         {0.996f, 0.996f, 0.051f}}});
    // Black-red through orange and yellow to white.
    fillFromRows(
        t[2], {{{0.043f, 0.008f, 0}, {0.561f, 0.094f, 0.035f}, {0.925f, 0.404f, 0}, {0.918f, 0.835f, 0}, {1, 1, 1}}});
    // Grey ramp weighted to the dark end.
    fillFromRows(
        t[3], {{{0, 0, 0}, {0.047f, 0.047f, 0.047f}, {0.192f, 0.192f, 0.192f}, {0.502f, 0.502f, 0.502f}, {1, 1, 1}}});
    // Black through red and olive to white.
    fillFromRows(t[4], {{{0, 0, 0}, {0.349f, 0, 0}, {0.529f, 0.286f, 0}, {0.529f, 1, 0.110f}, {1, 1, 1}}});
    // Map 0 with its channels rotated.
    for (int k = 0; k < 256; ++k)
        t[5][k] = {t[0][k][2], t[0][k][0], t[0][k][1], 1.0f};
    // Black through brown and green to cyan and white.
    fillFromRows(t[6], {{{0.008f, 0, 0}, {0.471f, 0.345f, 0}, {0.518f, 0.973f, 0.490f}, {0.518f, 1, 1}, {1, 1, 1}}});
    // Dark purple through teal and green to salmon and white.
    fillFromRows(t[7], {{{0.153f, 0, 0.114f},
                         {0.106f, 0.435f, 0.533f},
                         {0.282f, 0.718f, 0.302f},
                         {0.992f, 0.706f, 0.522f},
                         {1, 1, 1}}});
    // Blue to green to red, linear.
    for (int k = 0; k < 256; ++k) {
        t[8][k] = k <= 128 ? ColorMapEntry{0.0f, k / 128.0f, 1.0f - k / 128.0f, 1.0f}
                           : ColorMapEntry{(k - 128) / 128.0f, 1.0f - (k - 128) / 128.0f, 0.0f, 1.0f};
    }
    // Blue, cyan, green, yellow, red.
    fillFromRows(t[9], {{{0, 0.039f, 1}, {0, 1, 0.973f}, {0.024f, 1, 0}, {0.996f, 0.980f, 0}, {1, 0.008f, 0}}});
    // Diverging: blue through near-white to red.
    fillFromRows(t[10], {{{0.149f, 0.475f, 1.0f},
                          {0.671f, 0.718f, 1.0f},
                          {0.953f, 0.933f, 0.929f},
                          {1.0f, 0.616f, 0.553f},
                          {0.918f, 0.235f, 0.212f}}});
    fillHueCircle(t[cyclicMap]);
    // The default: blue, cyan, green, yellow, red in four equal segments.
    fillFromRows(t[12], {{{0, 0, 1}, {0, 1, 0.998f}, {0.011f, 1, 0}, {1, 0.988f, 0}, {1, 0, 0}}});
    // Cyan, blue, magenta, red, yellow.
    fillFromRows(t[13], {{{0, 1, 1}, {0.002f, 0, 0.998f}, {0.603f, 0, 0.595f}, {1, 0.012f, 0}, {1, 1, 0}}});
    // Map 13 but for its start, which runs from green.
    t[14] = t[13];
    for (int k = 0; k < 32; ++k) {
        const float s = k / 31.0f;
        t[14][k] = {0.0f, 1.0f - s * (1.0f - 0.514f), s * 0.973f, 1.0f};
    }
    // Blue, purple, magenta, red, yellow.
    fillFromRows(t[15], {{{0, 0, 1}, {0.376f, 0, 0.875f}, {0.752f, 0, 0.744f}, {1, 0.012f, 0}, {1, 1, 0}}});
    // White to black, linear.
    for (int k = 0; k < 256; ++k) {
        const float v = (255 - k) / 255.0f;
        t[16][k] = {v, v, v, 1.0f};
    }
    // Flat grey with one light-red band peaking in the middle.
    fillFromRows(t[17], {{{0.75f, 0.75f, 0.75f},
                          {0.75f, 0.75f, 0.75f},
                          {1, 0.5f, 0.5f},
                          {0.75f, 0.75f, 0.75f},
                          {0.75f, 0.75f, 0.75f}}});
    return t;
}

bool attributeFlagFor(int kind)
{
    return kind == 0 || kind == 5 || kind == 6 || kind == 7;
}

} // namespace

const ColorMapTable colorMapTables = buildColorMapTables();

ColorMap::ColorMap(unsigned colorMapIndex, int attributeKind)
    : m_attributeFlag(attributeFlagFor(attributeKind))
    , m_attributeKind(attributeKind)
    , m_colorMapIndex(colorMapIndex)
{}

void ColorMap::setAttributeKind(int kind)
{
    m_attributeKind = kind;
    m_attributeFlag = attributeFlagFor(kind);
}

float ColorMap::quantize(float value) const
{
    if (!m_banding)
        return value;
    if (m_bands < 2)
        return 0.0f;
    const float bands = float(m_bands);
    if (m_colorMapIndex == cyclicMap) {
        const float v = value >= 1.0f ? 0.99f : value;
        return std::min(1.0f, std::floor(bands * v) / bands + 1.0f / (2.0f * bands));
    }
    return std::min(1.0f, std::floor(bands * value) / (bands - 1.0f));
}

const ColorMapEntry& ColorMap::entryFor(float value) const
{
    const float q = m_banding ? quantize(value) : value;
    int index = int(q * 255.0f) % 256;
    if (index < 0)
        index += 256;
    return colorMapTables[m_colorMapIndex % colorMapTables.size()][index];
}

Color3f ColorMap::getColor(float value) const
{
    const ColorMapEntry& e = entryFor(value);
    return {e[0], e[1], e[2]};
}

Color3i ColorMap::getColor255(float value) const
{
    const ColorMapEntry& e = entryFor(value);
    return {int(e[0] * 255.0f), int(e[1] * 255.0f), int(e[2] * 255.0f)};
}

bool ColorMap::isBandBoundary(float value) const
{
    if (!m_banding || !m_bandBoundaries || value <= 0.0f || value >= 1.0f || m_bands == 0)
        return false;
    const float remainder = std::fmod(value, 1.0f / float(m_bands)) * float(m_bands);
    return remainder < 0.001f || remainder > 0.999f;
}

} // namespace Util
