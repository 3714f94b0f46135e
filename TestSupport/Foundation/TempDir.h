#pragma once
// Test helper: a fresh temporary folder, removed with everything in it at the end of the test. The
// one temporary folder of every test and benchmark of the tree.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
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

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace VyrTest
