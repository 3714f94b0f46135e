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

ColorMapTable buildColorMapTables()
{
    ColorMapTable t{};
    fillPiecewise(t[0], {{0, 0, 0, 0}, {255, 1, 1, 1}});
    fillPiecewise(t[1], {{0, 0, 0, 0}, {96, 1, 0, 0}, {192, 1, 1, 0}, {255, 1, 1, 1}});
    fillPiecewise(t[2], {{0, 0, 1, 1}, {255, 1, 0, 1}});
    fillPiecewise(t[3], {{0, 0, 0, 0}, {128, 0.192f, 0.192f, 0.192f}, {192, 0.502f, 0.502f, 0.502f}, {255, 1, 1, 1}});
    fillPiecewise(t[4], {{0, 0.5f, 0, 1}, {64, 0, 0, 1}, {128, 0, 1, 0}, {192, 1, 1, 0}, {255, 1, 0, 0}});
    fillPiecewise(t[5], {{0, 1, 1, 1}, {255, 0.8f, 0, 0}});
    fillPiecewise(t[6], {{0, 1, 1, 1}, {255, 0, 0, 0.8f}});
    fillPiecewise(t[7], {{0, 1, 1, 1}, {255, 0, 0.6f, 0}});
    fillPiecewise(t[8], {{0, 0, 0, 1}, {64, 0, 1, 1}, {128, 0, 1, 0}, {192, 1, 1, 0}, {255, 1, 0, 0}});
    fillPiecewise(t[9], {{0, 0, 0, 1}, {85, 0, 1, 1}, {128, 0, 1, 0}, {170, 1, 1, 0}, {255, 1, 0, 0}});
    fillPiecewise(t[10], {{0, 0.149f, 0.475f, 1.0f}, {128, 0.953f, 0.933f, 0.929f}, {255, 0.918f, 0.235f, 0.212f}});
    fillHueCircle(t[11]);
    fillPiecewise(
        t[12],
        {{0, 0.2f, 0.2f, 1}, {60, 0, 0.8f, 1}, {120, 0.1f, 0.9f, 0.2f}, {190, 1, 0.95f, 0}, {255, 0.9f, 0.1f, 0.1f}});
    fillPiecewise(t[13], {{0, 0.267f, 0.005f, 0.329f},
                          {64, 0.231f, 0.322f, 0.546f},
                          {128, 0.128f, 0.567f, 0.551f},
                          {192, 0.369f, 0.789f, 0.383f},
                          {255, 0.993f, 0.906f, 0.144f}});
    fillPiecewise(t[14], {{0, 0, 0, 0.016f},
                          {64, 0.232f, 0.06f, 0.437f},
                          {128, 0.716f, 0.215f, 0.475f},
                          {192, 0.987f, 0.536f, 0.382f},
                          {255, 0.987f, 0.991f, 0.75f}});
    fillPiecewise(t[15], {{0, 0.2f, 0.2f, 0.6f},
                          {64, 0, 0.6f, 1},
                          {96, 0, 0.8f, 0.4f},
                          {160, 1, 1, 0.6f},
                          {208, 0.5f, 0.36f, 0.33f},
                          {255, 1, 1, 1}});
    for (int k = 0; k < 256; ++k) {
        const float v = 1.0f - float(k) / 255.0f;
        t[16][k] = {v, v, v, 1.0f};
    }
    fillPiecewise(t[17], {{0, 0.75f, 0.75f, 0.75f}, {64, 0.75f, 0.75f, 0.75f}});
    fillPiecewise(t[17], {{65, 0.5f, 0.5f, 1}, {128, 1, 0.5f, 0.5f}, {191, 0.5f, 1, 0.5f}});
    fillPiecewise(t[17], {{192, 0.75f, 0.75f, 0.75f}, {255, 0.75f, 0.75f, 0.75f}});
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
