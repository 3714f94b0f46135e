// Writes the seeds of the shader trial's fuzzing (ShaderTrialFuzz.h) into a folder, as the frames of
// this build's protocol: ShaderTrialFuzzSeedWriter <folder>. The committed seeds (shader-trial/)
// are written with it when the protocol changes; the scene graph's tests say when they differ.
#include "ShaderTrialFuzz.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if(argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for(const OSGFuzz::ShaderTrialSeed& seed : OSGFuzz::makeShaderTrialSeeds())
    {
        std::ofstream out(std::string(argv[1]) + "/" + seed.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
        failures += out ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
