#pragma once
// What a folder holds, counted for a bench's report (a driver's shader cache, say).

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace Bench {

// The regular files in `folder` and below, and their bytes; nothing for a folder that cannot be
// read.
inline std::pair<long, double> folderContent(const std::string& folder)
{
    long files = 0;
    double bytes = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error)) {
            ++files;
            bytes += double(it->file_size(error));
        }
    return {files, bytes};
}

} // namespace Bench
