// Weighs every program of a corpus of shader programs (corpus/prepare.py writes its list) as the
// scene graph weighs a program before it compiles it, and prints per stage whether it is refused,
// its weight and why; corpus/compare.py sets that beside what the driver made of each program.
// With --machine-mib N the weigher sizes its rooms for a machine of N MiB (this process's
// address space is limited to it; the weighing helper raises its own limit as it needs).
//
//   ShaderCorpusWeigh <programs.tsv> [--machine-mib N] > weights.tsv
#include "OSGShaderSourceWeight.h"

#include "MachineMemory.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row
{
    std::string program, stage, file;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

OSG::ShaderStage stageOf(const std::string& name)
{
    return name == "vertex"     ? OSG::ShaderStage::Vertex
           : name == "geometry" ? OSG::ShaderStage::Geometry
                                : OSG::ShaderStage::Fragment;
}

std::string oneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: ShaderCorpusWeigh <programs.tsv> [--machine-mib N]\n";
        return 2;
    }
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--machine-mib") == 0) {
            rlimit space{};
            ::getrlimit(RLIMIT_AS, &space);
            space.rlim_cur = rlim_t(std::strtoull(argv[i + 1], nullptr, 10)) << 20;
            ::setrlimit(RLIMIT_AS, &space);
        }
    }
    std::cerr << "machine memory " << (::Util::machineMemoryBytes() >> 20) << " MiB: stack room "
              << (OSG::compilerStackRoom() >> 20) << " MiB, memory room " << (OSG::compilerMemoryRoom() >> 20)
              << " MiB\n";
    std::ifstream list(argv[1]);
    std::vector<Row> rows;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        Row row;
        std::getline(fields, row.program, '\t');
        std::getline(fields, row.stage, '\t');
        std::getline(fields, row.file, '\t');
        rows.push_back(row);
    }
    std::cout << "name\tstage\trefused\tstack_bytes\tnodes\ttemporary_components\tother_components\tseconds\twhy\n";
    for (std::size_t i = 0; i < rows.size();) {
        // The texts of one stage of one program are linked together.
        std::size_t end = i + 1;
        while (end < rows.size() && rows[end].program == rows[i].program)
            ++end;
        std::vector<std::string> stageNames;
        for (std::size_t k = i; k < end; ++k) {
            if (std::find(stageNames.begin(), stageNames.end(), rows[k].stage) == stageNames.end())
                stageNames.push_back(rows[k].stage);
        }
        for (const std::string& name : stageNames) {
            std::vector<std::string> texts;
            for (std::size_t k = i; k < end; ++k) {
                if (rows[k].stage == name)
                    texts.push_back(readFile(rows[k].file));
            }
            OSG::ShaderStageTexts stage{name.c_str(), stageOf(name), {}};
            for (const std::string& text : texts)
                stage.texts.push_back(&text);
            const auto start = std::chrono::steady_clock::now();
            const OSG::StageNeed need = OSG::weighShaderStage(stage);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::cout << rows[i].program << '\t' << name << '\t' << (need.refused.empty() ? 0 : 1) << '\t'
                      << need.stackBytes << '\t' << need.nodes << '\t' << need.temporaryComponents << '\t'
                      << need.otherComponents << '\t' << seconds << '\t' << oneLine(need.refused) << '\n';
        }
        i = end;
    }
    return 0;
}
