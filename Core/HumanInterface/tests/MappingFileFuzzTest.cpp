// Runs the mapping files' fuzz entry over its seeds, so that every build reads them: among them a
// file whose list count is far beyond what it holds. The fuzz entry aborts on any fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(MappingFileFuzz, EverySeedRunsThroughTheFuzzEntry)
{
    std::size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MAPPING_FUZZ_CORPUS_DIR)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
        ++seeds;
    }
    EXPECT_GE(seeds, 3u);
}

} // namespace
