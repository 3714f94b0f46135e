// The helper process's side of a mesh import: limits itself, imports, writes the scene.
#include "OSGMeshImportProcess.h"

#include "OSGImageFileHandler.h"
#include "OSGInit.h"
#include "OSGLog.h"
#include "OSGMeshSceneFileType.h"
#include "OSGSceneFileHandler.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sys/prctl.h>
#include <sys/resource.h>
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

// Past the memory limit the import has lost: it ends at once, before the import library
// catches the failure and goes on with less.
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

} // namespace

int helperMain(int argc, char** argv)
{
    UInt64 memory = 0, seconds = 0, imageBudget = 0, maxFileBytes = 0, level = 0;
    if(argc != 8 || !number(argv[3], memory) || !number(argv[4], seconds) || !number(argv[5], imageBudget) ||
       !number(argv[6], maxFileBytes) || !number(argv[7], level) || memory == 0 || seconds == 0)
    {
        std::fprintf(stderr,
                     "usage: %s <model> <scene to write (.osb)> <memory bytes> <seconds> <image decode budget bytes> "
                     "<bytes of a file the model names> <log level>\n",
                     argc > 0 ? argv[0] : "OSGMeshImport");
        return Usage;
    }
    // The helper does not outlive the program that waits for it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if(::getppid() == 1)
        return Refused;
    std::set_new_handler(outOfMemory);
#ifndef OSG_MESH_IMPORT_SANITIZED
    limit(RLIMIT_AS, memory, memory);
#endif
    // At the processor time of the budget the helper is told (SIGXCPU ends it), a second
    // later it is killed.
    limit(RLIMIT_CPU, seconds, seconds + 1);

    osgLog().getLogBuf().setCallback(&sendPiece, nullptr, false);
    osgLog().setLogType(LOG_BUFFER);
    osgLog().setLogLevel(static_cast<LogLevel>(std::min<UInt64>(level, LOG_DEBUG)));
    if(!osgInit(0, nullptr))
        return Refused;
    ImageFileHandler::the()->setDecodeBudget(imageBudget);
    // The scene handed back may take what the import may.
    SceneFileHandler::the()->setMaxFileBytes(memory);

    NodeRecPtr root = MeshSceneFileType::import(argv[1], maxFileBytes);
    const bool done = root != nullptr && SceneFileHandler::the()->write(root, argv[2]);
    osgLog().flushMessage();
    // The scene and the library are left to the end of the process: releasing them would
    // only cost time.
    std::_Exit(done ? Imported : Refused);
}

} // namespace MeshImportProcess

} // namespace OSG
