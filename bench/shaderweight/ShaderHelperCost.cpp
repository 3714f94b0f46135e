// What the shader weighing helper spends besides a stage's own work, by its own clock of
// processor time: its start, and the front end's tables of built-in functions made at the first
// stage of each GLSL version and stage; beside them the stages of sums the helper's tests weigh.
// Each round starts a new helper; the figures are the median and the largest of the rounds.
//
//   ShaderHelperCost [rounds] (default 5)
#include "OSGShaderWeighProcess.h"

#include "../support/Timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

OSG::ShaderWeighProcess::Request requestFor(OSG::ShaderStage stage, const std::string& text)
{
    OSG::ShaderWeighProcess::Request request;
    request.stage = stage;
    request.texts = {text};
    request.memoryBytes = OSG::UInt64(1) << 30;
    request.stackBytes = OSG::UInt64(256) << 20;
    request.seconds = 60;
    return request;
}

std::string sumOf(int terms)
{
    std::string sum = "#version 130\nuniform float a;\nvoid main() { gl_FragColor = vec4(a";
    for (int i = 1; i < terms; ++i)
        sum += "+a";
    return sum + "); }\n";
}

std::string nameOf(const std::pair<const char*, OSG::ShaderStage>& version)
{
    return std::string(version.first) + (version.second == OSG::ShaderStage::Vertex ? ", vertex" : ", fragment");
}

void print(const std::string& what, const std::vector<double>& seconds)
{
    std::printf("%-44s median %7.1f ms   largest %7.1f ms\n", what.c_str(), 1000 * Bench::median(seconds),
                1000 * *std::max_element(seconds.begin(), seconds.end()));
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<std::pair<const char*, OSG::ShaderStage>> versions = {
        {"#version 110", OSG::ShaderStage::Fragment},
        {"#version 120", OSG::ShaderStage::Fragment},
        {"#version 130", OSG::ShaderStage::Fragment},
        {"#version 140", OSG::ShaderStage::Fragment},
        {"#version 150 compatibility", OSG::ShaderStage::Fragment},
        {"#version 330 compatibility", OSG::ShaderStage::Fragment},
        {"#version 400 compatibility", OSG::ShaderStage::Fragment},
        {"#version 450 compatibility", OSG::ShaderStage::Fragment},
        {"#version 450 core", OSG::ShaderStage::Fragment},
        {"#version 450 core", OSG::ShaderStage::Vertex},
        {"#version 460 core", OSG::ShaderStage::Fragment},
        {"#version 300 es", OSG::ShaderStage::Fragment},
        {"#version 320 es", OSG::ShaderStage::Fragment},
    };
    const std::vector<int> sums = {10000, 20000, 50000};
    std::vector<double> starts;
    std::map<std::string, std::vector<double>> tables, stages;
    for (int round = 0; round < rounds; ++round) {
        // A new helper.
        OSG::ShaderWeighProcess::setHelperForTests({});
        for (std::size_t i = 0; i < versions.size(); ++i) {
            const std::string name = nameOf(versions[i]);
            OSG::ShaderWeighProcess::Spent spent;
            const OSG::StageWeighing weighing = OSG::ShaderWeighProcess::weigh(
                requestFor(versions[i].second, std::string(versions[i].first) + "\nvoid main() {}\n"), &spent);
            if (weighing.failed) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), weighing.note.c_str());
                return 1;
            }
            // The first stage starts the helper.
            if (i == 0)
                starts.push_back(spent.start);
            tables[name].push_back(spent.prepare);
        }
        for (const int terms : sums) {
            for (int i = 0; i < 3; ++i) {
                OSG::ShaderWeighProcess::Spent spent;
                OSG::ShaderWeighProcess::weigh(requestFor(OSG::ShaderStage::Fragment, sumOf(terms)), &spent);
                stages["a sum of " + std::to_string(terms) + " terms (#version 130)"].push_back(spent.stage);
            }
        }
    }
    std::printf("%d rounds, each with a new helper\n", rounds);
    print("the helper's start (to its first request)", starts);
    std::printf("the front end's tables at a version's first stage (the first includes what all share):\n");
    for (const auto& version : versions)
        print("  " + nameOf(version), tables[nameOf(version)]);
    std::printf("stages, charged their own processor time:\n");
    for (const auto& stage : stages)
        print("  " + stage.first, stage.second);
    return 0;
}
