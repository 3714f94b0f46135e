#pragma once
// Test helpers for running a viewer program from a tree of the test's own: a copy of the program in
// <root>/bin with chosen plug-in libraries in <root>/Plugins, and the report its probe plug-in
// (TestContributor) writes as "key=value" lines; a scene file for the viewer to show.

#include "TempDir.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace VyrTest {

// Copies the program to <root>/bin/<name> and the libraries to <root>/Plugins; the copy's path.
inline std::string programTree(const std::filesystem::path& root, const std::string& program, const std::string& name,
                               const std::vector<std::string>& libraries)
{
    namespace fs = std::filesystem;
    fs::create_directories(root / "bin");
    fs::create_directories(root / "Plugins");
    fs::copy_file(program, root / "bin" / name);
    for (const std::string& library : libraries)
        fs::copy_file(library, root / "Plugins" / fs::path(library).filename());
    return (root / "bin" / name).string();
}

// The probe's report file as "key" -> values, in the order of its lines; empty when it is missing.
inline std::multimap<std::string, std::string> readProbeReport(const std::string& file)
{
    std::multimap<std::string, std::string> report;
    std::istringstream lines(readFile(file));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            report.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return report;
}

// Whether the report has that value under that key.
inline bool reportHas(const std::multimap<std::string, std::string>& report, const std::string& key,
                      const std::string& value)
{
    auto [begin, end] = report.equal_range(key);
    for (auto it = begin; it != end; ++it)
        if (it->second == value)
            return true;
    return false;
}

// An ASCII PLY file of a red quad (two triangles) at z = -4: the viewer's start pose looks from the
// origin down -z, so it fills the view's centre.
inline const char* const RedQuadPly =
    "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
    "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face 2\n"
    "property list uchar int vertex_indices\nend_header\n"
    "-1 -1 -4 230 20 20\n1 -1 -4 230 20 20\n1 1 -4 230 20 20\n-1 1 -4 230 20 20\n3 0 1 2\n3 0 2 3\n";

} // namespace VyrTest
