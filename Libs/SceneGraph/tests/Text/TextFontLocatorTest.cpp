// The font locator destroys every fontconfig pattern it makes or is handed. fontconfig keeps
// blocks of its own for the whole process and has no frame pointers, so the leak check cannot
// tell its blocks from a pattern of ours and leaves them all alone: this count is what shows a
// pattern the locator forgets. The test program puts its own FcPatternCreate, FcFontMatch and
// FcPatternDestroy in front of fontconfig's, which list the patterns the scene graph's calls
// return and destroy; fontconfig's calls within itself do not reach them.
#include "OSGTextFontLocator.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <mutex>
#include <set>

namespace
{

std::mutex& patternsLock()
{
    static std::mutex lock;
    return lock;
}
std::set<FcPattern*>& livePatterns()
{
    static std::set<FcPattern*> patterns;
    return patterns;
}
bool     counting = false;
unsigned made     = 0; // patterns listed while counting

template <class FunctionT> FunctionT fontconfigOwn(const char* name)
{
    return reinterpret_cast<FunctionT>(dlsym(RTLD_NEXT, name));
}

FcPattern* listed(FcPattern* pattern)
{
    std::lock_guard<std::mutex> hold(patternsLock());
    if(counting && pattern != nullptr)
    {
        livePatterns().insert(pattern);
        ++made;
    }
    return pattern;
}

} // namespace

extern "C" FcPattern* FcPatternCreate()
{
    static const auto own = fontconfigOwn<FcPattern* (*)()>("FcPatternCreate");
    return listed(own());
}

extern "C" FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    static const auto own = fontconfigOwn<FcPattern* (*)(FcConfig*, FcPattern*, FcResult*)>("FcFontMatch");
    return listed(own(config, pattern, result));
}

extern "C" void FcPatternDestroy(FcPattern* pattern)
{
    static const auto own = fontconfigOwn<void (*)(FcPattern*)>("FcPatternDestroy");
    {
        std::lock_guard<std::mutex> hold(patternsLock());
        livePatterns().erase(pattern);
    }
    own(pattern);
}

namespace
{

TEST(TextFontLocator, EveryPatternItMakesIsDestroyed)
{
    struct Case
    {
        const char* family;
        bool        bold, italic;
    } cases[] = {
        {"", false, false}, {"DejaVu Sans", true, false}, {"Sans", false, true}, {"NoSuchFamilyAnywhere", true, true}};
    for(const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        {
            std::lock_guard<std::mutex> hold(patternsLock());
            livePatterns().clear();
            made     = 0;
            counting = true;
        }
        OSG::TextFontFile           font;
        const bool                  found = OSG::locateFont(c.family, c.bold, c.italic, font);
        std::lock_guard<std::mutex> hold(patternsLock());
        counting = false;
        EXPECT_TRUE(found);
        EXPECT_FALSE(font.path.empty());
        // The pattern asked with and the match: the count reaches the locator's calls.
        EXPECT_GE(made, 2u);
        EXPECT_TRUE(livePatterns().empty()) << livePatterns().size() << " pattern(s) left";
    }
}

} // namespace
