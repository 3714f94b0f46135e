/*
 * Feeds one fuzz input to the message readers of one side of the shader trial, aborts where a
 * result breaks a rule, and builds the seed inputs. readShaderTrialInput takes off the first byte
 * and picks the side by it. readAsHelper puts the rest into a memory file that stays open between
 * inputs, while readAsCaller cuts it into pieces and gathers them in a buffer. Both count the
 * frames read and write each message again to compare it with its source bytes. The seeds go
 * through the same `frame` writer as that comparison, so their layout follows the protocol's.
 */
#include "ShaderTrialFuzz.h"

#include "OSGHelperProcess.h"
#include "OSGShaderTrialProtocol.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OSGFuzz
{

namespace
{

using namespace OSG::ShaderTrialProtocol;
using OSG::UInt32;
using OSG::UInt64;
using OSG::ShaderTrialContext::Description;

// What one receive of the calling side takes at most.
const std::size_t ReceiveBytes = 4096;

// Ends the process through abort, which a fuzzer reports as a crash; unlike assert, it also works
// in builds that define NDEBUG.
void check(bool holds, const char* what)
{
    if(holds)
        return;
    std::fprintf(stderr, "shader trial fuzzing: %s\n", what);
    std::abort();
}

// The frame of `message` written again is the `size` bytes at `from` it was read from.
template <class Message> void checkWrittenBack(UInt32 magic, Message& message, const char* from, std::size_t size)
{
    // Comparing bytes also catches what comparing fields would miss, such as a lost sign of a
    // zero. The sizes are compared first, so std::equal never runs past the `size` bytes at
    // `from`.
    const std::vector<char> again = frame(magic, message);
    check(again.size() == size && std::equal(again.begin(), again.end(), from),
          "a message read is not written back as the bytes it was read from");
}

void checkBounds(const Description& context)
{
    for(const std::string* text : {&context.display, &context.deviceFile, &context.deviceExtensions, &context.vendor,
                                   &context.renderer, &context.version})
        check(text->size() <= MaxNameBytes, "a text of the context passes its bound");
}

// Looks at the counts before the elements, so a list longer than its bound aborts before it is
// walked.
void checkBounds(const Request& request)
{
    check(request.draw.colourCount <= OSG::ShaderTrialDrawState::MostColourBuffers,
          "a request draws into more colour buffers than there are");
    check(request.variables.size() <= MostVariables, "a request names more variables than its bound");
    for(const Variable& variable : request.variables)
    {
        check(variable.name.size() <= MaxNameBytes, "a variable's name passes its bound");
        check(variable.kind <= Variable::Matrix, "a variable of no kind");
        // A count of 0 is refused as well as one above 16, the number of values a 4x4 matrix such
        // as the seeds' modelView needs.
        check(variable.count >= 1 && variable.count <= 16, "a variable of more values than it holds");
    }
    check(request.shaders.size() <= MostShaders, "a request names more shaders than its bound");
    for(const ShaderText& shader : request.shaders)
        check(shader.text.size() <= MaxRequestBytes, "a shader's text passes the request's bound");
}

// The helper's side: the input in a memory file, read as the helper reads its own.
std::size_t readAsHelper(const char* data, std::size_t size)
{
    // One descriptor serves every input of the process. Truncating drops the bytes of a longer
    // earlier input, and the first rewind keeps the write from starting at the old offset and
    // leaving a gap of zeros. The second rewind puts the reader at the start. If a step fails, the
    // input counts as 0 frames and nothing is checked.
    static const int in = ::memfd_create("shader-trial-input", MFD_CLOEXEC);
    if(in < 0 || ::ftruncate(in, 0) != 0 || ::lseek(in, 0, SEEK_SET) != 0 ||
       !OSG::HelperProcess::writeAll(in, data, size) || ::lseek(in, 0, SEEK_SET) != 0)
        return 0;
    const auto fromIn = [](char* into, std::size_t count) {
        // The count is checked before anything is read, so a reader that trusts the length in a
        // head aborts here even when the input is short.
        check(count <= std::max(PieceBytes, HeadBytes), "the helper takes room for more than came");
        return OSG::HelperProcess::readAll(in, into, count);
    };
    // The file offset tells how many input bytes the reader has consumed, so `data + begin` up to
    // `at()` is exactly the message just read.
    const auto  at     = [] { return static_cast<std::size_t>(::lseek(in, 0, SEEK_CUR)); };
    std::size_t frames = 0, begin = 0;
    bool        ended = false;
    Description context;
    if(readMessage(fromIn, ContextMagic, MaxContextBytes, context, ended))
    {
        checkBounds(context);
        checkWrittenBack(ContextMagic, context, data + begin, at() - begin);
        ++frames;
        for(;;)
        {
            // Moves on only after a whole message. When reading fails, `begin` still marks where
            // the failed frame started, which the check after the loop needs.
            begin = at();
            Request request;
            if(!readMessage(fromIn, RequestMagic, MaxRequestBytes, request, ended))
                break;
            checkBounds(request);
            checkWrittenBack(RequestMagic, request, data + begin, at() - begin);
            ++frames;
        }
    }
    // The helper ends well only where its input ended before a frame (its calling program closed it).
    check(ended == (size - begin < HeadBytes), "the helper takes a broken frame for the end of its input");
    // Fewer than HeadBytes left after the last whole frame, including none, must be reported as
    // the end; HeadBytes or more must be reported as a broken frame. If the context itself fails,
    // `begin` is still 0 and the whole input is measured.
    return frames;
}

// The calling side's: the helper's frames come in pieces, and each is looked at as it comes.
std::size_t readAsCaller(const char* data, std::size_t size)
{
    std::vector<std::size_t> pieces;
    // A first byte of 20 gives n = 4, so the next four bytes are sizes. Adding 1 to each keeps a
    // piece from being empty, without which the waiting loop could spin without moving on.
    const std::size_t        n = size > 0 ? static_cast<unsigned char>(data[0]) % 16 : 0;
    for(std::size_t i = 1; i <= n && i < size; ++i)
        pieces.push_back(std::size_t(static_cast<unsigned char>(data[i])) + 1);
    // Reached when n is 0 and also when the input stops before its first size byte; the modulo in
    // waitFor needs at least one entry.
    if(pieces.empty())
        pieces.push_back(ReceiveBytes);
    // The minimum keeps `at` inside an input that ends among its sizes. `next` lives outside
    // waitFor, so the cycle of pieces runs on from one message to the next.
    std::size_t at = std::min(size, n + 1), next = 0, frames = 0;
    // Waits for a frame in `got` as `whole` tells (after a note that the request was taken with
    // `taken`), a piece at a time, as the calling side does; how much of it came at last.
    const auto waitFor = [&](std::vector<char>& got, Whole (*whole)(const std::vector<char>&), UInt64 most,
                             bool* taken) {
        for(;;)
        {
            // The input is used up before the frame is whole; both callers take NotYet as the end
            // and return the count so far.
            if(at == size)
                return Whole::NotYet;
            // With sizes 5, 13, 3 and 4, a ready frame of 21 bytes is made of 5 + 13 + 3, and the
            // next 25 bytes of 4 + 5 + 13 + 3.
            const std::size_t piece = std::min(size - at, pieces[next++ % pieces.size()]);
            got.insert(got.end(), data + at, data + at + piece);
            at += piece;
            const Whole came = received(got, whole, taken);
            if(came != Whole::NotYet)
                return came;
            // Still waiting means the frame is incomplete, so even the longest one allowed must
            // have at least one byte to come.
            check(got.size() < HeadBytes + most, "the calling side holds more than a frame while it waits");
        }
    };
    std::vector<char> got;
    Ready             ready;
    std::size_t       begin = at;
    if(waitFor(got, readyWhole, MaxReadyBytes, nullptr) != Whole::Yes || !readWhole(got, ready))
        return frames;
    check(ready.note.size() <= MaxNoteBytes, "the ready note passes its bound");
    // `at` stands at the end of the last piece, not of the frame. A piece that brings bytes beyond
    // the frame must therefore not be accepted as a whole ready message, or the sizes differ here.
    checkWrittenBack(ReadyMagic, ready, data + begin, at - begin);
    ++frames;
    // Without a context made there are no answers to wait for, so whatever follows in the input is
    // left unread.
    if(ready.made == 0)
        return frames;
    for(;;)
    {
        begin = at;
        // The previous message has been checked in full, so its bytes must go before the next one
        // is gathered.
        got.clear();
        bool          taken = false;
        AnswerMessage answer;
        const Whole   came = waitFor(got, answerWhole, MaxAnswerBytes, &taken);
        // Counted before the answer is judged: a note followed by a broken or missing answer still
        // adds one frame.
        frames += taken ? 1 : 0;
        if(came != Whole::Yes || !readWhole(got, answer))
            return frames;
        check(taken, "an answer came before its request was taken");
        check(answer.outcome <= NotLinked, "an answer of no outcome");
        // `begin` lies before the taken note, so the note's frame has to be put in front of the
        // answer's to match the bytes since then.
        std::vector<char>       both     = frame(TakenMagic);
        const std::vector<char> answered = frame(AnswerMagic, answer);
        both.insert(both.end(), answered.begin(), answered.end());
        check(both.size() == at - begin && std::equal(both.begin(), both.end(), data + begin),
              "a taken note and its answer are not written back as the bytes they were read from");
        ++frames;
    }
}

template <class Message> void put(std::vector<std::uint8_t>& into, UInt32 magic, Message& message)
{
    const std::vector<char> bytes = frame(magic, message);
    into.insert(into.end(), bytes.begin(), bytes.end());
}

// For bytes that are already a frame, such as the taken note, which has no message, or a frame
// damaged on purpose.
void put(std::vector<std::uint8_t>& into, const std::vector<char>& bytes)
{
    into.insert(into.end(), bytes.begin(), bytes.end());
}

// Fixed values, not asked of the machine's driver, so the seed bytes do not depend on where they
// are made.
Description eglContext()
{
    Description context;
    context.kind             = OSG::ShaderTrialContext::Egl;
    context.api              = OSG::ShaderTrialContext::OpenGL;
    context.major            = 4;
    context.minor            = 5;
    context.profile          = GL_CONTEXT_CORE_PROFILE_BIT;
    context.flags            = 0;
    context.deviceFile       = "/dev/dri/renderD128";
    context.deviceExtensions = "EGL_EXT_device_drm EGL_MESA_device_software";
    context.windowConfig     = 7;
    context.vendor           = "Mesa";
    context.renderer         = "llvmpipe (LLVM 15.0.7, 256 bits)";
    context.version          = "4.5 (Core Profile) Mesa 23.2.1";
    return context;
}

// Fields not set here keep the defaults of Description, so this seed also carries fields nobody
// filled.
Description glxContext()
{
    Description context;
    context.kind               = OSG::ShaderTrialContext::Glx;
    context.major              = 3;
    context.minor              = 0;
    context.display            = ":0";
    context.windowBits.alpha   = 0;
    context.windowBits.depth   = 16;
    context.windowBits.stencil = 8;
    context.windowBits.samples = 4;
    context.vendor             = "Mesa";
    context.renderer           = "llvmpipe (LLVM 15.0.7, 256 bits)";
    context.version            = "3.0 Mesa 23.2.1";
    return context;
}

// A program of two shaders with variables of each kind, drawn into two colour buffers of their own
// with blending, over a mesh of triangles.
Request programWithVariables()
{
    Request request;
    request.compileStackBytes    = UInt64(8) << 20;
    request.drawStackBytes       = UInt64(1) << 20;
    request.seconds              = 2.5;
    request.draw.windowBuffer    = 0;
    // Has to agree with the number of `colour` entries filled below, here 0 and 1.
    request.draw.colourCount     = 2;
    request.draw.colour[0]       = {8, 8, 8, 8, OSG::ShaderTrialDrawState::Channels::Unsigned, 1};
    request.draw.colour[1]       = {16, 16, 16, 16, OSG::ShaderTrialDrawState::Channels::Float, 0};
    request.draw.depthBits       = 32;
    request.draw.depthFloat      = 1;
    request.draw.depthTest       = 1;
    request.draw.blend           = 1;
    request.draw.blendFactors[0] = GL_SRC_ALPHA;
    request.draw.blendFactors[1] = GL_ONE_MINUS_SRC_ALPHA;
    request.drawn.width          = 640;
    request.drawn.height         = 480;
    request.drawn.mode           = GL_TRIANGLE_STRIP;
    request.drawn.primitives     = primitivesOf(GL_TRIANGLE_STRIP, 26);
    Variable lights;
    lights.name    = "lightCount";
    lights.integer = 3;
    Variable tint;
    tint.name     = "tint";
    tint.kind     = Variable::Float;
    tint.count    = 3;
    tint.reals[0] = 0.5f;
    tint.reals[1] = 0.25f;
    tint.reals[2] = 1.f;
    Variable modelView;
    modelView.name  = "modelView";
    modelView.kind  = Variable::Matrix;
    modelView.count = 16;
    // Steps of 5 reach elements 0, 5, 10 and 15, the diagonal of a 4x4 matrix, which makes it the
    // identity.
    for(int i = 0; i < 4; ++i)
        modelView.reals[5 * i] = 1.f;
    Variable weight;
    weight.name       = "weights[2]";
    weight.kind       = Variable::Float;
    // Negative zero equals 0 in a comparison but has other bits, so writing it back shows whether
    // the sign is kept.
    weight.reals[0]   = -0.f;
    request.variables = {lights, tint, modelView, weight};
    request.shaders   = {{GL_VERTEX_SHADER, "#version 330 core\nin vec4 at;\nuniform mat4 modelView;\n"
                                              "void main() { gl_Position = modelView * at; }\n"},
                         {GL_FRAGMENT_SHADER, "#version 330 core\nuniform int lightCount;\nuniform vec3 tint;\n"
                                                "uniform float weights[3];\nout vec4 colour;\nout vec4 glow;\n"
                                                "void main() { colour = vec4(tint * float(lightCount), 1.0);\n"
                                                "    glow = vec4(weights[2]); }\n"}};
    return request;
}

// A program with a geometry stage over lines, drawn into the window's own kind of buffer.
Request programOverLines()
{
    // Sets no variables, so the variable list of this request is empty while its shader list holds
    // three stages.
    Request request;
    request.compileStackBytes = UInt64(16) << 20;
    request.drawStackBytes    = UInt64(1) << 20;
    request.seconds           = 1;
    request.drawn.width       = 3840;
    request.drawn.height      = 2160;
    request.drawn.mode        = GL_LINE_STRIP;
    request.drawn.primitives  = primitivesOf(GL_LINE_STRIP, 100000);
    request.shaders           = {{GL_VERTEX_SHADER, "#version 150\nin vec4 at;\nvoid main() { gl_Position = at; }\n"},
                                 {GL_GEOMETRY_SHADER,
                                  "#version 150\nlayout(lines) in;\nlayout(line_strip, max_vertices = 2) out;\n"
                                            "void main() { for(int i = 0; i < 2; ++i) { gl_Position = "
                                            "gl_in[i].gl_Position; EmitVertex(); } }\n"},
                                 {GL_FRAGMENT_SHADER, "#version 150\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n"}};
    return request;
}

} // namespace

std::size_t readShaderTrialInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no first byte to choose by, and `data` must not be read then.
    if(size == 0)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    // Only the lowest bit counts: 4 goes to the helper's reading and 5 to the calling side's. A
    // one-byte input leaves 0 bytes, which both accept.
    return (data[0] & 1) == 0 ? readAsHelper(bytes + 1, size - 1) : readAsCaller(bytes + 1, size - 1);
}

std::vector<ShaderTrialSeed> makeShaderTrialSeeds()
{
    std::vector<ShaderTrialSeed> seeds;
    {
        // The leading 0 picks the helper's side; one context and two requests make the 3 frames.
        ShaderTrialSeed seed{"helper-egl-two-requests.bin", {0}, 3};
        Description     context = eglContext();
        Request         first = programWithVariables(), second = programOverLines();
        put(seed.bytes, ContextMagic, context);
        put(seed.bytes, RequestMagic, first);
        put(seed.bytes, RequestMagic, second);
        seeds.push_back(seed);
    }
    {
        ShaderTrialSeed seed{"helper-glx-empty-request.bin", {0}, 2};
        Description     context = glxContext();
        Request         request;
        put(seed.bytes, ContextMagic, context);
        put(seed.bytes, RequestMagic, request);
        seeds.push_back(seed);
    }
    {
        // A request whose head claims 256 MiB, of which a few bytes come (the tests read the seeds
        // too: a reader taking room for the claim fails them without taking the machine's memory).
        ShaderTrialSeed   seed{"helper-request-claiming-more.bin", {0}, 1};
        Description       context = glxContext();
        Request           request = programWithVariables();
        std::vector<char> claimed = frame(RequestMagic, request);
        const UInt64      most    = UInt64(256) << 20;
        // The length follows the 4 bytes of the magic in the head. Overwriting it there leaves the
        // magic valid, so the reader gets as far as the claim of 268435456 bytes.
        std::memcpy(claimed.data() + 4, &most, sizeof(most));
        // Leaves a full head and 64 bytes after it, so this must be read as a broken frame, not as
        // the end of input; only the context counts.
        claimed.resize(HeadBytes + 64);
        put(seed.bytes, ContextMagic, context);
        put(seed.bytes, claimed);
        seeds.push_back(seed);
    }
    {
        // The ready frame (21 bytes), then three requests taken and answered (25 bytes each), in
        // pieces of 5, 13, 3 and 4 bytes that cut every head.
        ShaderTrialSeed seed{"calling-ready-and-answers.bin", {1, 4, 4, 12, 2, 3}, 7};
        Ready           ready;
        ready.made = 1;
        put(seed.bytes, ReadyMagic, ready);
        for(const Answer outcome : {Drawn, NotCompiled, NotLinked})
        {
            AnswerMessage answer;
            answer.outcome = outcome;
            put(seed.bytes, frame(TakenMagic));
            put(seed.bytes, AnswerMagic, answer);
        }
        seeds.push_back(seed);
    }
    {
        // The 0 after the side byte asks for pieces of ReceiveBytes. `made` is left unset, and the
        // note gives the reason, so reading stops after this one frame.
        ShaderTrialSeed seed{"calling-no-context.bin", {1, 0}, 1};
        Ready           ready;
        ready.note = "the driver of the context made names itself otherwise: llvmpipe (LLVM 15.0.7, 128 bits)";
        put(seed.bytes, ReadyMagic, ready);
        seeds.push_back(seed);
    }
    return seeds;
}

std::string shaderTrialSeedFolder()
{
    // The build has to define this macro as a string literal.
    return SHADER_TRIAL_SEEDS_DIR;
}

} // namespace OSGFuzz
