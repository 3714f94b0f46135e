#pragma once
// Test helper: a fresh temporary folder, removed with everything in it at the end of the test. The
// one temporary folder of every test and benchmark of the tree.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

namespace VyrTest {

class TempDir
{
public:
    TempDir()
    {
        // mkdtemp makes a new folder of a name nobody else holds, so neither a stale folder of an
        // earlier run nor a test program running beside this one is ever reused.
        std::string pattern = (std::filesystem::temp_directory_path() / "vyr_test_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder below " + pattern);
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    // The path of a file below the folder (which need not exist).
    std::string file(const std::string& relative) const { return (m_path / relative).string(); }

    // Whether a write to `file` stays below the folder, links followed: a test asserts it before
    // aiming a write at a name it made, so that no fault can make the write reach a device or
    // another file of the machine. The folder itself is not below it: a writer puts its temporary
    // file beside its target.
    bool holds(const std::string& file) const
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path at = fs::absolute(file, ec);
        for (int hop = 0; hop < 40 && fs::is_symlink(at, ec); ++hop) {
            const fs::path to = fs::read_symlink(at, ec);
            at = to.is_absolute() ? to : at.parent_path() / to;
        }
        std::error_code resolving;
        std::error_code rooting;
        at = fs::weakly_canonical(at, resolving);
        const fs::path root = fs::canonical(m_path, rooting);
        if (resolving || rooting || at == root)
            return false;
        return std::mismatch(root.begin(), root.end(), at.begin(), at.end()).first == root.end();
    }

    // Writes a file below the folder (creating sub-folders) and returns its path.
    std::string write(const std::string& relative, const std::string& content) const
    {
        const std::filesystem::path target = m_path / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << content;
        return target.string();
    }

private:
    std::filesystem::path m_path;
};

// How many entries `folder` holds, and their names: what a write left beside its file.
inline std::size_t entriesIn(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

inline std::set<std::string> namesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace VyrTest
