// Fuzz target over the shader trial's messages, read on each side as that side reads them
// (ShaderTrialFuzz.h); the scene graph's tests run the same reading over the committed seeds.
#include "ShaderTrialFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    OSGFuzz::readShaderTrialInput(data, size);
    return 0;
}
