// The shader folder the stages read at run time (the build tree's Media/shader beside the
// library) holds every shader of the source tree as it stands there: an edited shader
// reaches the tests with the build of the tests.
#include "OSGStagesmithMedia.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

std::string contentOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ShaderFolder, TheRunTimeCopyHoldsEverySourceShaderAsItStands)
{
    namespace fs = std::filesystem;
    const fs::path source(VYR_SHADER_DIR);
    const fs::path copy(OSG::stagesmithShaderFolder());
    ASSERT_FALSE(OSG::stagesmithShaderFolder().empty());
    ASSERT_NE(fs::weakly_canonical(source), fs::weakly_canonical(copy)) << "the copy is another folder";
    int shaders = 0;
    for(const fs::directory_entry& entry : fs::recursive_directory_iterator(source))
    {
        if(!entry.is_regular_file() || entry.path().extension() != ".glsl")
            continue;
        const fs::path relative = fs::relative(entry.path(), source);
        SCOPED_TRACE(relative.string());
        ASSERT_TRUE(fs::is_regular_file(copy / relative)) << "missing from " << copy;
        EXPECT_EQ(contentOf(copy / relative), contentOf(entry.path())) << "the copy is stale";
        ++shaders;
    }
    EXPECT_GT(shaders, 40);
}

} // namespace
