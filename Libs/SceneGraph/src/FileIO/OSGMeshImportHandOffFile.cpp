#include "OSGMeshImportHandOffFile.h"

#include "HeldFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace OSG
{

namespace MeshImportProcess
{

namespace
{

const char HandOffPrefix[] = "osg-mesh-";
const char HandOffSuffix[] = ".handoff";
// The letters mkostemps puts in place of the pattern's six X.
const size_t HandOffUniqueLength = 6;

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string handOffFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// Whether `name` is a hand-off's, as mkostemps makes them from the pattern: only those are
// removed, never another file of the temporary folder.
bool isHandOffName(const char* name)
{
    const size_t prefix = sizeof(HandOffPrefix) - 1;
    if(std::strlen(name) != prefix + HandOffUniqueLength + sizeof(HandOffSuffix) - 1 ||
       std::strncmp(name, HandOffPrefix, prefix) != 0)
        return false;
    for(size_t i = prefix; i < prefix + HandOffUniqueLength; ++i)
    {
        if(!isLetterOrDigit(name[i]))
            return false;
    }
    return std::strcmp(name + prefix + HandOffUniqueLength, HandOffSuffix) == 0;
}

} // namespace

HandOffFile::HandOffFile()
{
    const std::string folder = handOffFolder();
    ::Util::removeUnheldFiles(folder, &isHandOffName);
    const std::string pattern = folder + "/" + HandOffPrefix + std::string(HandOffUniqueLength, 'X') + HandOffSuffix;
    // Another import's removal may take a new file away before its lock is taken: then the
    // next name is tried.
    for(int attempt = 0; attempt < 100; ++attempt)
    {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkostemps(name.data(), sizeof(HandOffSuffix) - 1, O_CLOEXEC);
        if(fd < 0)
            return;
        if(::Util::holdAsInUse(fd, name.data()))
        {
            _held = fd;
            _path = name.data();
            return;
        }
        ::close(fd);
    }
    errno = EEXIST;
}

HandOffFile::~HandOffFile()
{
    // Removed while still held, so that no other import takes it for a left one meanwhile.
    if(!_path.empty())
        ::unlink(_path.c_str());
    if(_held >= 0)
        ::close(_held);
}

} // namespace MeshImportProcess

} // namespace OSG
