/*
 * Asks fontconfig for the scalable font nearest to a family, weight and slant, and hands back its
 * file, face index and names. Matching falls back to a substitute, so the family returned may
 * differ from the one asked for.
 */
#include "OSGTextFontLocator.h"

#include <fontconfig/fontconfig.h>

namespace OSG
{

namespace
{
std::string stringOf(FcPattern* pattern, const char* object)
{
    // The string found stays owned by the pattern, so it is copied out before the pattern is
    // destroyed.
    FcChar8* value = nullptr;
    if(FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value != nullptr)
        return reinterpret_cast<const char*>(value);
    return std::string();
}
} // namespace

bool locateFont(const std::string& family, bool bold, bool italic, TextFontFile& result)
{
    if(!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if(pattern == nullptr)
        return false;
    if(!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult   match = FcResultNoMatch;
    FcPattern* font  = FcFontMatch(nullptr, pattern, &match);
    FcPatternDestroy(pattern);
    if(font == nullptr)
        return false;

    result.path      = stringOf(font, FC_FILE);
    result.family    = stringOf(font, FC_FAMILY);
    result.styleName = stringOf(font, FC_STYLE);
    // A pattern without an index leaves result.index as the caller had it.
    int index        = 0;
    if(FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch)
        result.index = index;
    FcPatternDestroy(font);
    return !result.path.empty();
}

} // namespace OSG
