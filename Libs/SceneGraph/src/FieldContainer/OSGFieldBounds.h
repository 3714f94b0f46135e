// Bounds of numeric fields where they are used. A field that drives a loop, an
// allocation, a texture or target size, a font size or a format is clamped to a documented
// bound by the code that uses it (scene files, editors and plug-ins may set any value), with
// one warning per container and field naming both: "<Type "name">: the field "x" is 1e+30,
// outside its bound 0..64; 64 is used." The bounds of every field of the types that are
// drawn or drive drawing are listed beside the test that walks them
// (Libs/Stagesmith/tests/fieldbounds/FieldBoundsTable.cpp).
#pragma once

#include "OSGFieldContainer.h"
#include "OSGGL.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>

namespace OSG
{

// Bounds shared by several types.
namespace FieldBounds
{
// Pixels a side of a texture or render target whose size a field sets, where the context's own
// largest side (Window::getMaxTargetSide) is not at hand; the smallest GL_MAX_TEXTURE_SIZE of
// the contexts the programs run on is larger.
constexpr Int32 MaxTargetSide = 8192;
// A factor by which a field scales the viewport's size for a target.
constexpr Real32 MaxTargetScale = 4.f;
// Passes, iterations and targets a field's count makes per frame.
constexpr Int32 MaxPassesPerStage = 32;
} // namespace FieldBounds

// Tells once per container and field (again when the text changes) that `field` of
// `container` holds `value`, outside `bound`, and that `used` is used in its place.
OSG_SYSTEM_DLLMAPPING void warnFieldBound(const FieldContainer* container, const Char8* field, const std::string& value,
                                          const std::string& bound, const std::string& used);

// The container for a log line: its type, and its name or id.
OSG_SYSTEM_DLLMAPPING std::string describeContainerForLog(const FieldContainer* container);

// `value` clamped to low..high, told through warnFieldBound when it lies outside (a NaN
// gives `low`, or `nanValue` when given).
template <class T>
T boundField(const FieldContainer* container, const Char8* field, T value, T low, T high,
             T nanValue = std::numeric_limits<T>::lowest())
{
    static_assert(std::is_arithmetic<T>::value, "boundField takes numbers");
    T used = value;
    if constexpr(std::is_floating_point<T>::value)
    {
        if(std::isnan(value))
            used = nanValue == std::numeric_limits<T>::lowest() ? low : nanValue;
    }
    if(used < low)
        used = low;
    else if(used > high)
        used = high;
    if(used != value || (std::is_floating_point<T>::value && value != value))
    {
        auto text = [](T v) {
            if constexpr(std::is_floating_point<T>::value)
            {
                std::string s = std::to_string(v);
                if(std::abs(v) >= 1e7 || (v != 0 && std::abs(v) < 1e-3))
                {
                    char buffer[32];
                    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(v));
                    s = buffer;
                }
                return s;
            }
            else
                return std::to_string(v);
        };
        warnFieldBound(container, field, text(value), text(low) + ".." + text(high), text(used));
    }
    return used;
}

// `value` when it is one of `allowed`, else `fallback`, told through warnFieldBound (formats,
// modes: a value the code has no branch for).
template <class T>
T boundFieldChoice(const FieldContainer* container, const Char8* field, T value, std::initializer_list<T> allowed,
                   T fallback)
{
    for(T a : allowed)
        if(a == value)
            return value;
    std::string bound = "one of";
    for(T a : allowed)
        bound += " " + std::to_string(a);
    warnFieldBound(container, field, std::to_string(value), bound, std::to_string(fallback));
    return fallback;
}

// A colour render-target format a field names: any colour-renderable internal format
// (isColorRenderableFormat, OSGTargetFormats.h); a value that is none gives `fallback`, told
// through warnFieldBound.
OSG_SYSTEM_DLLMAPPING GLenum boundTargetFormat(const FieldContainer* container, const Char8* field, GLenum value,
                                               GLenum fallback);

// A multi field's size, clamped to `high` entries, told through warnFieldBound.
OSG_SYSTEM_DLLMAPPING UInt32 boundFieldCount(const FieldContainer* container, const Char8* field, std::size_t size,
                                             UInt32 high);

} // namespace OSG
