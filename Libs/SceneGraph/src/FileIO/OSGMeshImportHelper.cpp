// The helper process's side of a mesh import: limits itself, imports, hands the scene over.
#include "OSGMeshImportProcess.h"

#include "OSGInit.h"
#include "OSGLog.h"
#include "OSGMeshConversion.h"
#include "OSGMeshHandOff.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// A sanitizer reserves terabytes of address space for itself, so a sanitized helper cannot
// limit its address space; its processor time is limited all the same.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OSG_MESH_IMPORT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define OSG_MESH_IMPORT_SANITIZED 1
#endif
#endif

namespace OSG
{

namespace MeshImportProcess
{

namespace
{

bool writeAll(const void* data, size_t size)
{
    const char* at = static_cast<const char*>(data);
    while(size > 0)
    {
        const ssize_t done = ::write(LogDescriptor, at, size);
        if(done < 0 && errno == EINTR)
            continue;
        if(done <= 0)
            return false;
        at += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// Each piece of the log becomes one record for the calling program.
void sendPiece(const Char8* data, Int32 size, void*)
{
    const UInt32 bytes     = std::min(static_cast<UInt32>(std::max(size, 0)), MaxLogPieceBytes);
    const UInt8  length[4] = {UInt8(bytes), UInt8(bytes >> 8), UInt8(bytes >> 16), UInt8(bytes >> 24)};
    if(writeAll(length, sizeof(length)))
        writeAll(data, bytes);
}

// Past the limit of its address space the import has lost: it ends at once, before the
// import library catches the failure and goes on with less.
void outOfMemory()
{
    std::_Exit(OutOfMemory);
}

bool number(const char* text, UInt64& value)
{
    char* end = nullptr;
    errno     = 0;
    value     = std::strtoull(text, &end, 10);
    return end != text && *end == '\0' && errno == 0;
}

void limit(int resource, UInt64 soft, UInt64 hard)
{
    const struct rlimit bounds = {static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
    ::setrlimit(resource, &bounds);
}

#ifndef OSG_MESH_IMPORT_SANITIZED
// The address space the process has mapped (its libraries, mostly).
UInt64 mappedBytes()
{
    unsigned long long pages = 0;
    FILE*              statm = std::fopen("/proc/self/statm", "r");
    if(statm != nullptr)
    {
        if(std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return UInt64(pages) * UInt64(::sysconf(_SC_PAGESIZE));
}
#endif

// The processor time of the import grows with the files it reads: the helper's own limit
// follows, and the calling program is told, as a piece of the log.
class ProcessorTime
{
  public:
    ProcessorTime(const MeshImportBudget& budget, UInt64 modelBytes) : _budget(budget)
    {
        // The soft limit may grow up to the hard one: that stays as it is; the calling
        // program ends the helper a second past the soft one.
        struct rlimit bounds;
        _hard = ::getrlimit(RLIMIT_CPU, &bounds) == 0 ? UInt64(bounds.rlim_max) : UInt64(RLIM_INFINITY);
        set(modelBytes);
    }

    void set(UInt64 fileBytes)
    {
        limit(RLIMIT_CPU, std::min(_budget.getSeconds(fileBytes), _hard), _hard);
        const std::string record = filesRecord(fileBytes);
        sendPiece(record.data(), static_cast<Int32>(record.size()), nullptr);
    }

  private:
    MeshImportBudget _budget;
    UInt64           _hard;
};

} // namespace

int helperMain(int argc, char** argv)
{
    MeshImportBudget budget;
    UInt64           memory = 0, seconds = 0, perMiB = 0, maxFileBytes = 0, level = 0;
    if(argc != 8 || !number(argv[3], memory) || !number(argv[4], seconds) || !number(argv[5], perMiB) ||
       !number(argv[6], maxFileBytes) || !number(argv[7], level) || memory == 0 || seconds == 0 ||
       seconds > UINT32_MAX || perMiB > UINT32_MAX)
    {
        std::fprintf(stderr,
                     "usage: %s <model> <hand-off to write> <memory bytes> <least seconds> <seconds per MiB> "
                     "<bytes of a file the model names> <log level>\n",
                     argc > 0 ? argv[0] : "OSGMeshImport");
        return Usage;
    }
    budget.memoryBytes   = memory;
    budget.seconds       = static_cast<UInt32>(seconds);
    budget.secondsPerMiB = static_cast<UInt32>(perMiB);
    // The helper does not outlive the program that waits for it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if(::getppid() == 1)
        return Refused;
    std::set_new_handler(outOfMemory);
    // A crash of the import library leaves no core file: the model is told, not the helper.
    limit(RLIMIT_CORE, 0, 0);
#ifndef OSG_MESH_IMPORT_SANITIZED
    // The calling program watches the memory the helper uses; its address space is limited
    // only far above that, against what it reserves between two looks.
    const UInt64 space = mappedBytes() + budget.getAddressSpaceBytes();
    limit(RLIMIT_AS, space, space);
#endif
    // At the processor time of the budget the helper is told (SIGXCPU ends it).
    struct stat   model;
    const UInt64  modelBytes = ::stat(argv[1], &model) == 0 ? UInt64(model.st_size) : 0;
    ProcessorTime time(budget, modelBytes);

    osgLog().getLogBuf().setCallback(&sendPiece, nullptr, false);
    osgLog().setLogType(LOG_BUFFER);
    osgLog().setLogLevel(static_cast<LogLevel>(std::min<UInt64>(level, LOG_DEBUG)));
    if(!osgInit(0, nullptr))
        return Refused;
    // The helper ends as soon as the scene is handed over: releasing it and the library
    // would only cost time. The calling program converts it, and decodes its images.
    const std::string handOff = argv[2];
    MeshConversion::importScene(
        argv[1], maxFileBytes, [&time, modelBytes](UInt64 bytes) { time.set(modelBytes + bytes); },
        [&](const aiScene& scene) {
            std::string error;
            const bool  done = MeshHandOff::write(scene, handOff, memory, error);
            if(!done)
                SWARNING << "mesh importer: cannot read '" << argv[1] << "': " << error << "." << endLog;
            osgLog().flushMessage();
            std::_Exit(done ? Imported : Refused);
        });
    osgLog().flushMessage();
    std::_Exit(Refused);
}

} // namespace MeshImportProcess

} // namespace OSG
