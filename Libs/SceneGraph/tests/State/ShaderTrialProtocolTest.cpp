// The shader trial's messages as each side reads them: the helper takes room for a frame's fields
// only as they come, whatever its head claims, and tells its input's end from a broken frame; the
// calling side receives a taken note and its answer cut anywhere, and nothing beyond them. The
// fuzzing's committed seeds are the frames the writers write, read whole, and survive being cut
// and changed anywhere (the reading checks what must hold, ShaderTrialFuzz.h, and aborts).
#include "SceneFileTestUtil.h"
#include "ShaderTrialFuzz.h"

#include "OSGShaderTrialProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace Protocol = OSG::ShaderTrialProtocol;

// Reads `bytes` as the helper's input, noting the most it asked for at a time.
struct TrialInput
{
    std::vector<char> bytes;
    std::size_t       at      = 0;
    std::size_t       largest = 0;

    bool operator()(char* into, std::size_t count)
    {
        largest = std::max(largest, count);
        if(bytes.size() - at < count)
        {
            at = bytes.size();
            return false;
        }
        std::memcpy(into, bytes.data() + at, count);
        at += count;
        return true;
    }
};

std::vector<char> requestFrame(std::size_t textBytes)
{
    Protocol::Request request;
    request.shaders = {{GL_FRAGMENT_SHADER, std::string(textBytes, 'x')}};
    return Protocol::frame(Protocol::RequestMagic, request);
}

std::vector<char> withSize(std::vector<char> frame, OSG::UInt64 size)
{
    std::memcpy(frame.data() + 4, &size, sizeof(size));
    return frame;
}

TEST(ShaderTrialProtocol, TheHelperTakesRoomForAFramesFieldsOnlyAsTheyCome)
{
    const std::vector<char> large = requestFrame(3 * Protocol::PieceBytes + 5);
    std::vector<char>       extra = requestFrame(10);
    extra.push_back(0);
    struct Case
    {
        const char*       what;
        std::vector<char> input;
        bool              read;
        bool              ended;
    };
    const Case cases[] = {
        {"a request of several pieces", large, true, false},
        // Far beyond what comes (short of the most a request may claim, so that a reader taking
        // room for the claim fails here without taking the machine's memory).
        {"a head claiming 256 MiB", withSize(requestFrame(100), OSG::UInt64(256) << 20), false, false},
        {"a head claiming more than a request holds", withSize(requestFrame(100), Protocol::MaxRequestBytes + 1), false,
         false},
        {"a request cut in its fields", std::vector<char>(large.begin(), large.end() - 1), false, false},
        {"a request with a byte more than its fields", withSize(extra, extra.size() - Protocol::HeadBytes), false,
         false},
        {"a frame of another message", Protocol::frame(Protocol::TakenMagic), false, false},
        {"a head cut short", std::vector<char>(large.begin(), large.begin() + 5), false, true},
        {"nothing", {}, false, true},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TrialInput        in{c.input};
        Protocol::Request request;
        bool              ended = false;
        EXPECT_EQ(
            Protocol::readMessage(std::ref(in), Protocol::RequestMagic, Protocol::MaxRequestBytes, request, ended),
            c.read);
        EXPECT_EQ(ended, c.ended);
        EXPECT_LE(in.largest, Protocol::PieceBytes);
        if(c.read)
        {
            EXPECT_EQ(in.at, c.input.size());
            EXPECT_EQ(Protocol::frame(Protocol::RequestMagic, request), c.input);
        }
    }
}

TEST(ShaderTrialProtocol, TheCallingSideReceivesATakenNoteAndItsAnswerCutAnywhere)
{
    Protocol::AnswerMessage answer;
    answer.outcome          = Protocol::NotLinked;
    std::vector<char> bytes = Protocol::frame(Protocol::TakenMagic);
    const auto        frame = Protocol::frame(Protocol::AnswerMagic, answer);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    for(std::size_t cut = 0; cut <= bytes.size(); ++cut)
    {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        std::vector<char> got(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        bool              taken = false;
        if(cut < bytes.size())
        {
            EXPECT_EQ(Protocol::received(got, Protocol::answerWhole, &taken), Protocol::Whole::NotYet);
            EXPECT_EQ(taken, cut >= Protocol::HeadBytes);
            got.insert(got.end(), bytes.begin() + std::ptrdiff_t(cut), bytes.end());
        }
        ASSERT_EQ(Protocol::received(got, Protocol::answerWhole, &taken), Protocol::Whole::Yes);
        EXPECT_TRUE(taken);
        Protocol::AnswerMessage read;
        ASSERT_TRUE(Protocol::readWhole(got, read));
        EXPECT_EQ(read.outcome, Protocol::NotLinked);
        got.push_back(0);
        EXPECT_EQ(Protocol::received(got, Protocol::answerWhole, &taken), Protocol::Whole::TooMuch);
    }
    // An answer where the note belongs.
    std::vector<char> got(frame);
    bool              taken = false;
    EXPECT_EQ(Protocol::received(got, Protocol::answerWhole, &taken), Protocol::Whole::TooMuch);
    EXPECT_FALSE(taken);
}

// What the calling side refuses as a request it cannot carry is what the helper's reader refuses: a
// request at each of its bounds is written and read back whole; one past it is refused, says which
// bound it passed, and the writer does not write it whole.
TEST(ShaderTrialProtocol, TheCallingSideRefusesWhatTheReaderWouldAndNothingElse)
{
    struct Case
    {
        const char*                                          what;
        std::function<void(Protocol::Request&, OSG::UInt64)> grow;
        OSG::UInt64                                          bound;
        const char*                                          why;
    };
    const Case cases[] = {
        {"shaders",
         [](Protocol::Request& r, OSG::UInt64 n) {
             r.shaders.resize(n, {GL_VERTEX_SHADER, std::string("v")});
         },
         Protocol::MostShaders, "shaders, more than a trial takes"},
        {"variables", [](Protocol::Request& r, OSG::UInt64 n) { r.variables.resize(n); }, Protocol::MostVariables,
         "variables, more than a trial takes"},
        {"a variable's name",
         [](Protocol::Request& r, OSG::UInt64 n) {
             r.variables.resize(1);
             r.variables[0].name.assign(n, 'n');
         },
         Protocol::MaxNameBytes, "the name of its variable"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Protocol::Request at;
        c.grow(at, c.bound);
        EXPECT_EQ(Protocol::whyNotCarried(at), "");
        const std::vector<char> frame = Protocol::frame(Protocol::RequestMagic, at);
        Protocol::Request       read;
        ASSERT_EQ(Protocol::frameWhole(frame, Protocol::RequestMagic, Protocol::MaxRequestBytes), Protocol::Whole::Yes);
        EXPECT_TRUE(Protocol::readWhole(frame, read));

        Protocol::Request past;
        c.grow(past, c.bound + 1);
        EXPECT_NE(Protocol::whyNotCarried(past).find(c.why), std::string::npos) << Protocol::whyNotCarried(past);
        Protocol::Writer writer(Protocol::RequestMagic);
        EXPECT_FALSE(Protocol::fields(writer, past));
    }
}

TEST(ShaderTrialFuzz, TheCommittedSeedsAreTheWritersFramesAndAreReadWhole)
{
    const std::vector<OSGFuzz::ShaderTrialSeed> seeds = OSGFuzz::makeShaderTrialSeeds();
    std::set<std::string>                       committed, made;
    for(const auto& entry : std::filesystem::directory_iterator(OSGFuzz::shaderTrialSeedFolder()))
        committed.insert(entry.path().filename().string());
    for(const OSGFuzz::ShaderTrialSeed& seed : seeds)
        made.insert(seed.name);
    EXPECT_EQ(committed, made);
    for(const OSGFuzz::ShaderTrialSeed& seed : seeds)
    {
        SCOPED_TRACE(seed.name);
        const std::vector<OSG::UInt8> bytes = OSGTest::readBytes(OSGFuzz::shaderTrialSeedFolder() + "/" + seed.name);
        EXPECT_EQ(bytes, seed.bytes) << "the protocol's frames changed: write the seeds again (cmake --build <build> "
                                        "--target ShaderTrialFuzzSeedWriter, then <build>/TestSupport/SceneGraph/"
                                        "fuzz/ShaderTrialFuzzSeedWriter "
                                     << OSGFuzz::shaderTrialSeedFolder() << ")";
        EXPECT_EQ(OSGFuzz::readShaderTrialInput(seed.bytes.data(), seed.bytes.size()), seed.frames);
    }
}

TEST(ShaderTrialFuzz, SeedsCutAndChangedAnywhereAreSurvived)
{
    for(const OSGFuzz::ShaderTrialSeed& seed : OSGFuzz::makeShaderTrialSeeds())
    {
        SCOPED_TRACE(seed.name);
        for(std::size_t size = 0; size < seed.bytes.size(); ++size)
            OSGFuzz::readShaderTrialInput(seed.bytes.data(), size);
        // The side byte is left: each change stays on the seed's side.
        for(std::size_t at = 1; at < seed.bytes.size(); ++at)
        {
            const OSG::UInt8 was = seed.bytes[at];
            for(const OSG::UInt8 value :
                {OSG::UInt8(0), OSG::UInt8(0xff), OSG::UInt8(was ^ (1u << (at % 8))), OSG::UInt8(was + 1)})
            {
                std::vector<OSG::UInt8> changed = seed.bytes;
                changed[at]                     = value;
                OSGFuzz::readShaderTrialInput(changed.data(), changed.size());
            }
        }
    }
}

} // namespace
