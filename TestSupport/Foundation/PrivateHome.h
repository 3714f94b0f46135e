#pragma once
// A private data folder (XDG_DATA_HOME, where "config.ini" goes) and temporary folder (TEMP, where the
// log file goes) for a whole test program, removed afterwards: no test touches the user's own.

#include "TempDir.h"

#include <cstdlib>
#include <filesystem>

class PrivateHome
{
public:
    PrivateHome()
    {
        setenv("XDG_DATA_HOME", (m_dir.path() / "data").c_str(), 1);
        setenv("TEMP", (m_dir.path() / "temp").c_str(), 1);
        std::filesystem::create_directories(m_dir.path() / "temp");
    }

    const std::filesystem::path& path() const { return m_dir.path(); }

private:
    VyrTest::TempDir m_dir;
};
