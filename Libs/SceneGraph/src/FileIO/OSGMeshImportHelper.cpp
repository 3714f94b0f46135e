// The helper process's side of a mesh import: limits itself, imports, hands the scene over.
#include "OSGMeshImportProcess.h"

#include "OSGHelperProcess.h"
#include "OSGInit.h"
#include "OSGLog.h"
#include "OSGMeshConversion.h"
#include "OSGMeshHandOff.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OSG
{

namespace MeshImportProcess
{

namespace
{

// Each piece of the log becomes one record for the calling program.
void sendPiece(const Char8* data, Int32 size, void*)
{
    const UInt32 bytes     = std::min(static_cast<UInt32>(std::max(size, 0)), MaxLogPieceBytes);
    const UInt8  length[4] = {UInt8(bytes), UInt8(bytes >> 8), UInt8(bytes >> 16), UInt8(bytes >> 24)};
    if(HelperProcess::writeAll(LogDescriptor, length, sizeof(length)))
        HelperProcess::writeAll(LogDescriptor, data, bytes);
}

// Past the limit of its address space the import has lost: it ends at once, before the
// import library catches the failure and goes on with less.
void outOfMemory()
{
    std::_Exit(OutOfMemory);
}

void limit(int resource, UInt64 soft, UInt64 hard)
{
    const struct rlimit bounds = {static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
    ::setrlimit(resource, &bounds);
}

// The processor time and the address space of the import grow with the files it reads (and the
// materials they define): the helper's own limits follow, and the calling program, which watches
// the memory it uses, is told, as a piece of the log.
class FileLimits
{
  public:
    FileLimits(const MeshImportBudget& budget, UInt64 mappedBytes, UInt64 modelBytes)
        : _budget(budget), _mapped(mappedBytes)
    {
        // The soft limit may grow up to the hard one: that stays as it is; the calling
        // program ends the helper a second past the soft one.
        struct rlimit bounds;
        _hard = ::getrlimit(RLIMIT_CPU, &bounds) == 0 ? UInt64(bounds.rlim_max) : UInt64(RLIM_INFINITY);
        set(modelBytes, 0);
    }

    void set(UInt64 fileBytes, UInt64 materials)
    {
        limit(RLIMIT_CPU, std::min(_budget.getSeconds(fileBytes), _hard), _hard);
#ifndef OSG_HELPER_SANITIZED
        // Far above the memory it may use: against what it reserves between two looks at it.
        // (A sanitized helper cannot limit it; its processor time is limited all the same.)
        limit(RLIMIT_AS, _mapped + _budget.getAddressSpaceBytes(fileBytes, materials),
              _mapped + _budget.getAddressSpaceBytes(~UInt64(0)));
#endif
        const std::string record = filesRecord(fileBytes, materials);
        sendPiece(record.data(), static_cast<Int32>(record.size()), nullptr);
    }

  private:
    MeshImportBudget _budget;
    UInt64           _mapped;
    UInt64           _hard;
};

} // namespace

int helperMain(int argc, char** argv)
{
    HelperArguments arguments;
    if(!readHelperCommand(argc, argv, arguments))
    {
        std::string budget;
        for(const std::string& argument : MeshImportBudget().toArguments())
            budget += " " + argument;
        std::fprintf(stderr,
                     "usage: %s <model> <hand-off to write> <bytes of a file the model names> <log level> "
                     "<the mesh import budget, as in:%s>\n",
                     argc > 0 ? argv[0] : "OSGMeshImport", budget.c_str());
        return Usage;
    }
    const MeshImportBudget& budget = arguments.budget;
    // The helper does not outlive the program that waits for it.
    if(!HelperProcess::endsWithParent())
        return Refused;
    std::set_new_handler(outOfMemory);
    // A crash of the import library leaves no core file: the model is told, not the helper.
    limit(RLIMIT_CORE, 0, 0);
    // At the processor time of the budget the helper is told (SIGXCPU ends it).
    const std::string& path = arguments.model;
    struct stat        model;
    const UInt64       modelBytes = ::stat(path.c_str(), &model) == 0 ? MeshImportBudget::heldBytes(model) : 0;
    FileLimits         limits(budget, HelperProcess::mappedBytes(), modelBytes);

    osgLog().getLogBuf().setCallback(&sendPiece, nullptr, false);
    osgLog().setLogType(LOG_BUFFER);
    osgLog().setLogLevel(static_cast<LogLevel>(std::min<UInt64>(arguments.logLevel, LOG_DEBUG)));
    if(!osgInit(0, nullptr))
        return Refused;
    // The helper ends as soon as the scene is handed over: releasing it and the library
    // would only cost time. The calling program converts it, and decodes its images.
    MeshConversion::importScene(
        path, arguments.maxFileBytes,
        [&limits, modelBytes](UInt64 bytes, UInt64 materials) { limits.set(modelBytes + bytes, materials); },
        [&](const aiScene& scene) {
            std::string error;
            const bool  done = MeshHandOff::write(scene, arguments.handOff, budget.memoryBytes, error);
            if(!done)
                SWARNING << "mesh importer: cannot read '" << printableForLog(path) << "': " << error << "." << endLog;
            osgLog().flushMessage();
            HelperProcess::endDescendants();
            std::_Exit(done ? Imported : Refused);
        });
    osgLog().flushMessage();
    HelperProcess::endDescendants();
    std::_Exit(Refused);
}

} // namespace MeshImportProcess

} // namespace OSG
