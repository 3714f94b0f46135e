// Runs the fuzz entry over the seed corpus and a fixed series of pseudo-random mutations of it,
// so that every build exercises the parser's bad-input paths. The fuzz entry aborts on any fault.
#include "PlyTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::string> seeds()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(PLY_FUZZ_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void runOne(const std::string& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// A small deterministic generator, so every run mutates alike.
class Random
{
public:
    std::uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }

private:
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
};

// Numbers that sit on the limits the parser checks.
const char* const edgeNumbers[] = {
    "-1",    "0",   "255",  "256",   "-129",  "4294967295",          "4294967296", "2147483648", "99999999999999999999",
    "1e400", "nan", "-inf", "1e-50", "65536", "18446744073709551615"};

void mutate(std::string& data, Random& random, const std::vector<std::string>& all)
{
    switch (random.below(7)) {
    case 0: // flip a bit
        if (!data.empty())
            data[random.below(data.size())] ^= static_cast<char>(1 << random.below(8));
        break;
    case 1: { // overwrite a byte with a byte the grammar cares about
        static const char special[] = {'\0', '\n', '\r', ' ', '-', '+', '9', '.', 'e', '\xff', '\x80'};
        if (!data.empty())
            data[random.below(data.size())] = special[random.below(sizeof special)];
        break;
    }
    case 2: // cut off the end
        data.resize(random.below(data.size() + 1));
        break;
    case 3: { // remove a run
        std::size_t at = random.below(data.size() + 1);
        data.erase(at, random.below(16));
        break;
    }
    case 4: { // repeat a run
        std::size_t at = random.below(data.size() + 1);
        data.insert(at, data.substr(at, random.below(64)));
        break;
    }
    case 5: { // replace a number by an edge value
        std::size_t at = data.find_first_of("0123456789", random.below(data.size() + 1));
        if (at != std::string::npos) {
            std::size_t end = data.find_first_not_of("0123456789.", at);
            data.replace(at, (end == std::string::npos ? data.size() : end) - at,
                         edgeNumbers[random.below(std::size(edgeNumbers))]);
        }
        break;
    }
    default: { // splice in a piece of another seed
        const std::string& other = all[random.below(all.size())];
        std::size_t from = random.below(other.size() + 1);
        data.insert(random.below(data.size() + 1), other.substr(from, random.below(128)));
        break;
    }
    }
}

TEST(PlyFuzz, SeedsAreValidFiles)
{
    std::vector<std::string> corpus = seeds();
    ASSERT_GE(corpus.size(), 4u);
    for (const std::string& seed : corpus) {
        PlyTest::Outcome outcome = PlyTest::parseMemory(seed);
        EXPECT_TRUE(outcome.ok()) << (outcome.errors.empty() ? "" : outcome.errors.front());
        EXPECT_FALSE(outcome.calls.empty());
        runOne(seed);
    }
}

TEST(PlyFuzz, DeterministicMutationsOfTheSeeds)
{
    const std::vector<std::string> corpus = seeds();
    ASSERT_FALSE(corpus.empty());
    Random random;
    const int rounds = 100000;
    for (int round = 0; round < rounds; ++round) {
        std::string data = corpus[random.below(corpus.size())];
        const std::size_t mutations = 1 + random.below(4);
        for (std::size_t m = 0; m < mutations; ++m)
            mutate(data, random, corpus);
        runOne(data);
    }
}

} // namespace
