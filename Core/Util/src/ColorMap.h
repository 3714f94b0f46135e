#pragma once
// Colour-mapping settings record and the system's table of 18 colour maps (256 RGBA entries).

#include <array>
#include <string>

namespace Util {

using ColorMapEntry = std::array<float, 4>;
using ColorMapTable = std::array<std::array<ColorMapEntry, 256>, 18>;

// The built-in colour maps, indexed 0 to 17; alpha is 1 everywhere.
extern const ColorMapTable colorMapTables;

struct Color3f
{
    float r, g, b;
};

struct Color3i
{
    int r, g, b;
};

class ColorMap
{
public:
    ColorMap(unsigned colorMapIndex, int attributeKind);

    void setAttributeKind(int kind);
    int getAttributeKind() const { return m_attributeKind; }
    bool isAttributeFlagSet() const { return m_attributeFlag; }

    void setParameterA(float value) { m_parameterA = value; } // 0.5 at construction
    void setParameterB(float value) { m_parameterB = value; } // 11.0 at construction
    void setSecondRangeUpper(float value) { m_secondRange[1] = value; }
    unsigned getColorMapIndex() const { return m_colorMapIndex; }

    void setBanding(bool on) { m_banding = on; }
    void setBands(unsigned bands) { m_bands = bands; }
    void setBandBoundaries(bool on) { m_bandBoundaries = on; }

    // Snaps a value in 0..1 onto the bands (unchanged while banding is off).
    float quantize(float value) const;
    Color3f getColor(float value) const;
    Color3i getColor255(float value) const;
    bool isBandBoundary(float value) const;

private:
    const ColorMapEntry& entryFor(float value) const;

    float m_valueRange[2] = {0.0f, 1.0f};
    float m_secondRange[2] = {0.0f, 1.0f};
    std::string m_name;
    bool m_flagA = false;
    bool m_attributeFlag = false;
    int m_attributeKind = 0;
    unsigned m_colorMapIndex = 0;
    bool m_banding = true;
    unsigned m_bands = 10;
    bool m_flagB = false;
    float m_parameterB = 11.0f;
    float m_parameterA = 0.5f;
    bool m_bandBoundaries = false;
    int m_integer = 0;
    float m_parameterC = 20.0f;
};

} // namespace Util
