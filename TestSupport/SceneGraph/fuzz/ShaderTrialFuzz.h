// The fuzzing of the shader trial's messages (OSGShaderTrialProtocol.h), each side's stream read as
// that side reads it. The lowest bit of an input's first byte says whose:
//   0  the helper's: the rest is its input (a context frame, then request frames), read from a
//      memory file with the helper's own reading until a frame is not one or the input ends
//   1  the calling side's: the next byte's value n (modulo 16) and the n bytes after it give the
//      sizes of the pieces the rest comes in, one receive each (1 to 256 bytes, taken in turn;
//      4096 bytes, what one receive takes at most, when n is 0); the rest is what a helper sends:
//      a ready frame, then for each request a note that it was taken and an answer frame
// What must hold of what is read: each field within its bound (texts, the colour buffers, the
// variables' kinds and values, the counts of variables and shaders); each message read, written
// again with the writers, the very bytes it was read from; the helper's reader asks for no piece
// beyond the protocol's PieceBytes at a time, so that a head claiming more than comes takes no room
// for it; the calling side holds at most one frame's bytes while it waits for the rest; and an
// input that ends before a frame begins is the helper's end of input, any other a bad message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OSGFuzz
{

// Reads the input as above, aborts where what is read breaks what must hold; the frames read whole.
std::size_t readShaderTrialInput(const std::uint8_t* data, std::size_t size);

// A seed of the fuzzing: frames written by the protocol's writers, in the layout above.
struct ShaderTrialSeed
{
    std::string               name;
    std::vector<std::uint8_t> bytes;
    std::size_t               frames = 0; // the frames it holds that are read whole
};

std::vector<ShaderTrialSeed> makeShaderTrialSeeds();

// The folder of the committed seeds (makeShaderTrialSeeds' bytes, in this machine's byte order).
std::string shaderTrialSeedFolder();

} // namespace OSGFuzz
