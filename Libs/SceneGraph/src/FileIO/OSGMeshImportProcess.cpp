// The calling program's side of a mesh import in the helper process.
#include "OSGMeshImportProcess.h"

#include "OSGHelperProcess.h"
#include "OSGLog.h"
#include "OSGMeshConversion.h"
#include "OSGMeshHandOff.h"
#include "OSGMeshImportHandOffFile.h"
#include "OSGRegularFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace OSG
{

namespace MeshImportProcess
{

using HelperProcess::Sample;
using HelperProcess::Watch;

namespace
{

// A piece of the helper's log as a line of this program's: printable but for its line end,
// whatever a model made of the helper.
std::string printableLine(const std::string& piece)
{
    const bool ends = !piece.empty() && piece.back() == '\n';
    return printableForLog(ends ? piece.substr(0, piece.size() - 1) : piece) + (ends ? "\n" : "");
}

// Passes the helper's log records on to this process's log as they come, and hands the
// bytes of the model's files, and the materials they define, that control records tell to
// `filesRead`.
class LogRelay
{
  public:
    explicit LogRelay(std::function<void(UInt64, UInt64)> filesRead) : _filesRead(std::move(filesRead)) {}

    void add(const char* data, size_t size)
    {
        _pending.insert(_pending.end(), data, data + size);
        size_t at = 0;
        while(_pending.size() - at >= 4)
        {
            const auto*  length = reinterpret_cast<const UInt8*>(&_pending[at]);
            const UInt32 bytes =
                UInt32(length[0]) | UInt32(length[1]) << 8 | UInt32(length[2]) << 16 | UInt32(length[3]) << 24;
            // A record longer than the helper writes is no record: the rest is dropped.
            if(bytes > MaxLogPieceBytes)
            {
                _pending.clear();
                return;
            }
            if(_pending.size() - at - 4 < bytes)
                break;
            pass(std::string(&_pending[at + 4], bytes));
            at += 4 + bytes;
        }
        _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(at));
    }

    UInt32 getPassed() const { return _passed; }

    // Tells how many pieces were left out.
    void finish(const std::string& path) const
    {
        if(_dropped > 0)
            SWARNING << "mesh importer: " << _dropped << " more messages of the import of '" << printableForLog(path)
                     << "' are left out." << endLog;
    }

  private:
    void pass(const std::string& piece)
    {
        UInt64 bytes = 0, materials = 0;
        if(readFilesRecord(piece, bytes, materials))
        {
            _filesRead(bytes, materials);
            return;
        }
        if(_passed >= MaxLogPieces)
        {
            ++_dropped;
            return;
        }
        ++_passed;
        // The piece starts with its level's name.
        for(int level = LOG_LOG; level <= LOG_DEBUG; ++level)
        {
            const std::string name = std::string(Log::getLevelName(LogLevel(level))) + ": ";
            if(piece.compare(0, name.size(), name) == 0)
            {
                osgLog().write(LogLevel(level), printableLine(piece.substr(name.size())));
                return;
            }
        }
        osgLog().write(LOG_WARNING, printableLine(piece));
    }

    std::function<void(UInt64, UInt64)> _filesRead;
    std::vector<char>                   _pending;
    UInt32                              _passed  = 0;
    UInt32                              _dropped = 0;
};

// The helper's environment: this program's, with one arena of the allocator for the
// import's threads (it allocates from a thread of its own; a second arena kept a quarter
// more memory), unless the environment tunes the allocator already.
std::vector<char*> helperEnvironment(std::string& tunables)
{
    std::vector<char*> environment;
    bool               tuned = false;
    for(char** variable = environ; *variable != nullptr; ++variable)
    {
        tuned = tuned || std::strncmp(*variable, "GLIBC_TUNABLES=", 15) == 0;
        environment.push_back(*variable);
    }
    if(!tuned)
    {
        tunables = "GLIBC_TUNABLES=glibc.malloc.arena_max=1";
        environment.push_back(const_cast<char*>(tunables.c_str()));
    }
    environment.push_back(nullptr);
    return environment;
}

// A helper with the read end of its log pipe; ended if still running when it goes.
class Helper
{
  public:
    explicit Helper(const Ending& ending) : _process(ending) {}

    ~Helper()
    {
        _process.end();
        if(_log >= 0)
            ::close(_log);
    }

    // False with `error` when the program cannot be started.
    bool start(const std::vector<std::string>& arguments, std::string& error)
    {
        int pipeEnds[2];
        if(::pipe2(pipeEnds, O_CLOEXEC) != 0)
        {
            error = std::string("no pipe for its log: ") + std::strerror(errno);
            return false;
        }
        // Duplicated onto itself, the write end would keep its close-on-exec flag.
        if(pipeEnds[1] == LogDescriptor)
        {
            const int moved = ::fcntl(pipeEnds[1], F_DUPFD_CLOEXEC, LogDescriptor + 1);
            ::close(pipeEnds[1]);
            pipeEnds[1] = moved;
        }
        std::string                 tunables;
        std::vector<char*>          environment = helperEnvironment(tunables);
        HelperProcess::Child::Start how;
        how.command        = arguments;
        how.descriptors    = {{-1, 0}, {pipeEnds[1], LogDescriptor}};
        how.environment    = environment.data();
        const bool started = _process.start(how, error);
        ::close(pipeEnds[1]);
        _log = pipeEnds[0];
        return started;
    }

    // Passes the helper's log on and watches it until it ends, or until the watch ends it
    // (Watch::Going when it ended by itself).
    Watch::Verdict wait(Watch& watch, LogRelay& relay)
    {
        // How often the helper is looked at: often enough that the memory it takes between
        // two looks stays small beside the budget.
        const int interval = 20;
        char      buffer[4096];
        while(!_process.hasEnded())
        {
            if(_log >= 0)
            {
                pollfd ready{_log, POLLIN, 0};
                if(::poll(&ready, 1, interval) > 0)
                    readLog(buffer, sizeof(buffer), relay);
            }
            else // The helper is ending: it closed its log as it exited.
                ::poll(nullptr, 0, 2);
            const Watch::Verdict verdict = _process.check(watch);
            if(verdict != Watch::Going)
            {
                _process.end();
                return verdict;
            }
        }
        // What the helper wrote before it ended is still in the pipe; a process it left
        // behind holding the pipe is not waited for.
        pollfd ready{_log, POLLIN, 0};
        while(_log >= 0 && ::poll(&ready, 1, 0) > 0)
            readLog(buffer, sizeof(buffer), relay);
        return Watch::Going;
    }

    int getStatus() const { return _process.getStatus(); }

  private:
    void readLog(char* buffer, size_t size, LogRelay& relay)
    {
        const ssize_t got = ::read(_log, buffer, size);
        if(got > 0)
            relay.add(buffer, static_cast<size_t>(got));
        else if(got == 0 || (errno != EINTR && errno != EAGAIN))
        {
            ::close(_log);
            _log = -1;
        }
    }

    HelperProcess::Child _process;
    int                  _log = -1;
};

std::string timeBudget(const MeshImportBudget& budget, UInt64 fileBytes)
{
    return "its import takes longer than the mesh import's time budget (" +
           std::to_string(budget.getSeconds(fileBytes)) + " s of processor time for its " +
           RegularFile::formatSize(fileBytes) + " of files: " + std::to_string(budget.seconds) + " s and " +
           std::to_string(budget.secondsPerMiB) + " s per MiB; OSG_MESH_IMPORT_SECONDS sets the " +
           std::to_string(budget.seconds) + " s)";
}

// The budget, its size given as `size` reads.
std::string memoryBudgetOf(const std::string& size, const char* what = "")
{
    return "the mesh import's memory budget (" + size + what + "; OSG_MESH_IMPORT_MIB sets it)";
}

// The budget of an import whose files have `fileBytes` in all and define `materials`: the room
// they give, and how, where that is less than the most.
std::string memoryBudget(const MeshImportBudget& budget, UInt64 fileBytes, UInt64 materials, const char* what = "")
{
    const UInt64 room = budget.getMemoryBytes(fileBytes, materials);
    std::string  size = RegularFile::formatSize(room) + what;
    if(room < budget.memoryBytes && materials == 0)
        size += " for its " + RegularFile::formatSize(fileBytes) +
                " of files: " + RegularFile::formatSize(budget.memoryFloorBytes) + " and " +
                std::to_string(budget.memoryPerFileByte) + " times the files, up to " +
                RegularFile::formatSize(budget.memoryBytes);
    else if(room < budget.memoryBytes)
        size += " for its " + RegularFile::formatSize(fileBytes) + " of files and " + std::to_string(materials) +
                " materials: " + RegularFile::formatSize(budget.memoryFloorBytes) + ", " +
                std::to_string(budget.memoryPerFileByte) + " times the files and " +
                RegularFile::formatSize(budget.memoryPerMaterialBytes) + " a material, up to " +
                RegularFile::formatSize(budget.memoryBytes);
    return memoryBudgetOf(size);
}

// Why the helper did not hand over a scene, from how it ended (or why the watch ended it);
// empty when it did, or when it refused the model and its log told why.
std::string whyNot(const Helper& helper, Watch::Verdict verdict, const MeshImportBudget& budget, UInt64 fileBytes,
                   UInt64 materials, UInt32 toldPieces)
{
    switch(verdict)
    {
    case Watch::MemoryInUse:
        return "its import needs more memory than " + memoryBudget(budget, fileBytes, materials, " of memory in use");
    case Watch::ProcessorTime:
        return timeBudget(budget, fileBytes);
    case Watch::Hung:
        return "the mesh import helper hangs: it has neither used nor waited for processor time for " +
               std::to_string(budget.hungSeconds) + " s";
    case Watch::Going:
    case Watch::ClockTime: // an import's clock is not bounded
        break;
    }
    const int status = helper.getStatus();
    if(status == HelperProcess::Child::Vanished)
        return "the end of the mesh import helper cannot be learnt";
    if(WIFSIGNALED(status))
    {
        const int signal = WTERMSIG(status);
        if(signal == SIGXCPU)
            return timeBudget(budget, fileBytes);
        return "the mesh import library ended on signal " + std::to_string(signal) + " (" + strsignal(signal) +
               ") while importing it";
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    switch(code)
    {
    case Imported:
        return std::string();
    case Refused:
        return toldPieces > 0 ? std::string() : "the mesh import refused it";
    case OutOfMemory:
        return "its import reserves more address space than the mesh import allows: " +
               std::to_string(MeshImportBudget::AddressSpaceFactor) + " times " +
               memoryBudget(budget, fileBytes, materials);
    default:
        return "the mesh import helper ended with exit code " + std::to_string(code);
    }
}

} // namespace

std::string defaultHelperPath()
{
    return HelperProcess::programBesideLibrary("OSGMeshImport");
}

std::string filesRecord(UInt64 bytes, UInt64 materials)
{
    return FilesRecord + std::to_string(bytes) + " " + std::to_string(materials);
}

bool readFilesRecord(const std::string& piece, UInt64& bytes, UInt64& materials)
{
    const size_t length = sizeof(FilesRecord) - 1;
    if(piece.compare(0, length, FilesRecord) != 0 || piece.size() == length)
        return false;
    char* end = nullptr;
    bytes     = std::strtoull(piece.c_str() + length, &end, 10);
    materials = 0;
    if(*end == ' ' && end[1] >= '0' && end[1] <= '9')
        materials = std::strtoull(end + 1, &end, 10);
    return *end == '\0';
}

NodeTransitPtr run(const std::string& path, const MeshImportBudget& budget, UInt64 maxFileBytes, const Ending& ending)
{
    auto refuse = [&path](const std::string& reason) {
        SWARNING << "mesh importer: cannot read '" << printableForLog(path) << "': " << printableForLog(reason) << "."
                 << endLog;
        return NodeTransitPtr();
    };
    const std::string helper       = budget.helper.empty() ? defaultHelperPath() : budget.helper;
    const std::string notStartable = HelperProcess::whyNotStartable(helper);
    if(!notStartable.empty())
        return refuse("the mesh import helper '" + helper + "' " + notStartable);
    HandOffFile handOff;
    if(handOff.getPath().empty())
        return refuse(std::string("no temporary file for its scene: ") + std::strerror(errno));
    struct stat model;
    UInt64      fileBytes = ::stat(path.c_str(), &model) == 0 ? MeshImportBudget::heldBytes(model) : 0;

    // The helper limits its processor time from the same sizes; the watch is the backstop.
    UInt64   materials = 0;
    Watch    watch(budget.getMemoryBytes(fileBytes), double(budget.getSeconds(fileBytes)), double(budget.hungSeconds));
    LogRelay relay([&](UInt64 bytes, UInt64 defined) {
        fileBytes = std::max(fileBytes, bytes);
        materials = std::max(materials, defined);
        watch.setCpuSeconds(double(budget.getSeconds(fileBytes)));
        watch.setMemoryBytes(budget.getMemoryBytes(fileBytes, materials));
    });
    HelperArguments arguments;
    arguments.model        = path;
    arguments.handOff      = handOff.getPath();
    arguments.maxFileBytes = maxFileBytes;
    arguments.logLevel     = UInt64(osgLog().getLogLevel());
    arguments.budget       = budget;
    Helper      process(ending);
    std::string error;
    if(!process.start(helperCommand(helper, arguments), error))
        return refuse("the mesh import helper '" + helper + "': " + error);
    const Watch::Verdict verdict = process.wait(watch, relay);
    relay.finish(path);
    const std::string reason = whyNot(process, verdict, budget, fileBytes, materials, relay.getPassed());
    if(!reason.empty())
        return refuse(reason);
    if(!WIFEXITED(process.getStatus()) || WEXITSTATUS(process.getStatus()) != Imported)
        return NodeTransitPtr();

    struct stat handed;
    if(::stat(handOff.getPath().c_str(), &handed) != 0 || handed.st_size == 0)
        return refuse("the mesh import handed over no scene");
    if(UInt64(handed.st_size) > budget.memoryBytes)
    {
        std::string size, limit;
        RegularFile::formatSizes(UInt64(handed.st_size), budget.memoryBytes, size, limit);
        return refuse("its imported scene takes " + size + ", more than " + memoryBudgetOf(limit));
    }
    // What the helper hands over becomes the import library's scene here, converted as an
    // import in this program converts it.
    const MeshHandOff::ScenePtr scene = MeshHandOff::readFile(handOff.getPath(), MeshHandOff::limitsFor(budget), error);
    if(scene == nullptr)
        return refuse("the mesh import handed over no scene: " + error);
    return MeshConversion::convert(*scene, path);
}

} // namespace MeshImportProcess

} // namespace OSG
