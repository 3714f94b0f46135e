// What the scene graph's weighing of one shader text makes of it, and what the weighing costs
// (times.py runs it beside ShaderFormMeasure, which measures the driver). Prints, as
// key=value pairs on one line:
//   tokens, work, expansions, scans, written, held, nesting   the macro bound (OSGShaderMacroBound.h)
//   preprocessor_seconds   the driver's preprocessor's time that the bound gives (the rates of
//                          OSGShaderCompilerRates.h, doubled as they are there)
//   budget_seconds         the processor time the weighing helper is given for the text
//   weigh_cpu              processor seconds the front end and the weigher took for the text, as
//                          the helper is charged for a stage (the fastest of REPEAT runs, after a
//                          first run of a small program of the same version has made the front
//                          end's tables of built-in functions)
//   parsed, stack_bytes, nodes
//
//   ShaderWeighMeasure vert|frag|geom FILE [REPEAT]
#include "OSGOwnStack.h"
#include "OSGShaderFrontEnd.h"
#include "OSGShaderMacroBound.h"
#include "OSGShaderSourceText.h"
#include "OSGShaderSourceWeight.h"
#include "OSGShaderStageWeigher.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

double cpuNow()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

OSG::ShaderStage stageOf(const char* name)
{
    return std::strcmp(name, "vert") == 0   ? OSG::ShaderStage::Vertex
           : std::strcmp(name, "geom") == 0 ? OSG::ShaderStage::Geometry
                                            : OSG::ShaderStage::Fragment;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s vert|frag|geom FILE [REPEAT]\n", argv[0]);
        return 2;
    }
    const OSG::ShaderStage stage = stageOf(argv[1]);
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    const int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;

    OSG::ShaderSource::Names names;
    const OSG::ShaderSourceText source(text, names);
    const OSG::MacroExpansionBound bound = OSG::boundMacroExpansion(source);
    const double preprocessor = OSG::preprocessorSeconds(bound);
    const double budget = OSG::frontEndSeconds(bound);

    OSG::StageWeighing weighing;
    double best = 1e30;
    const bool ran = OSG::tryRunOnOwnStack(std::size_t(4) << 30, [&] {
        // The front end's tables for the text's version are made once a process, not per stage.
        OSG::prepareShaderFrontEnd(OSG::shaderVersionLine(text), stage);
        for (int i = 0; i < repeat; ++i) {
            const double start = cpuNow();
            weighing = OSG::weighStage(stage, {source.plain});
            const double took = cpuNow() - start;
            if (std::getenv("MEASURE_EACH") != nullptr)
                std::fprintf(stderr, "run %d: %.3f s\n", i, took);
            best = std::min(best, took);
        }
    });
    if (!ran) {
        std::fprintf(stderr, "no stack for the front end\n");
        return 3;
    }
    std::printf("tokens=%llu work=%llu expansions=%llu scans=%llu written=%llu held=%llu nesting=%llu "
                "preprocessor_seconds=%.4f budget_seconds=%.3f weigh_cpu=%.3f parsed=%d stack_bytes=%llu nodes=%llu\n",
                (unsigned long long)bound.tokens, (unsigned long long)bound.work, (unsigned long long)bound.expansions,
                (unsigned long long)bound.scans, (unsigned long long)bound.written, (unsigned long long)bound.held,
                (unsigned long long)bound.nesting, preprocessor, budget, best, weighing.parsed ? 1 : 0,
                (unsigned long long)weighing.stackBytes, (unsigned long long)weighing.nodes);
    return 0;
}
