// A mesh import in a helper process of its own (the program OSGMeshImport): the import
// library allocates and loops inside itself where nothing can bound it beforehand, so the
// helper imports under a processor-time limit, watched for the memory it uses
// (OSGHelperProcess.h), and hands the import library's scene back (OSGMeshHandOff.h); the
// calling program converts that into nodes and also survives the import library's crashes.
// Both sides are here, so they speak one protocol.
#pragma once

#include "OSGHelperProcess.h"
#include "OSGMeshImportBudget.h"
#include "OSGNode.h"

#include <csignal>
#include <string>
#include <vector>

namespace OSG
{

namespace MeshImportProcess
{

// How the helper ends.
enum ExitCode
{
    Imported    = 0,
    Refused     = 1, // the import failed; the helper logged why
    Usage       = 2,
    OutOfMemory = 3 // an allocation passed the limit of its address space
};

// The descriptor the helper writes its log to, one record per piece: the piece's length
// (4 bytes, little-endian) and the piece ("WARNING: ...").
const int LogDescriptor = 3;
// The most pieces and bytes of the helper's log that are passed on; the rest is counted.
const UInt32 MaxLogPieces     = 100;
const UInt32 MaxLogPieceBytes = 16384;
// A piece that is no log line (pieces of the log start with their level's name): the bytes
// of the model file and the files the import opened for it so far, in decimal after this, and
// after a blank the materials those files define (none when it is left out).
const char            FilesRecord[] = "\x01"
                                      "files ";
OSG_SYSTEM_DLLMAPPING std::string filesRecord(UInt64 bytes, UInt64 materials);
OSG_SYSTEM_DLLMAPPING bool        readFilesRecord(const std::string& piece, UInt64& bytes, UInt64& materials);

// What the helper is given on its command line: OSGMeshImport <model> <hand-off to write>
// <bytes a file the model names may have> <log level> <the budget's arguments>.
struct HelperArguments
{
    std::string      model;
    std::string      handOff;
    UInt64           maxFileBytes = 0;
    UInt64           logLevel     = 0;
    MeshImportBudget budget;
};

// The command that starts `helper` with `arguments`, and the arguments read back from it by
// the helper: false for a command that helperCommand does not write.
OSG_SYSTEM_DLLMAPPING std::vector<std::string> helperCommand(const std::string&     helper,
                                                             const HelperArguments& arguments);
OSG_SYSTEM_DLLMAPPING bool readHelperCommand(int argc, const char* const* argv, HelperArguments& arguments);

// How the calling program ends a helper it gives up on: the signal it sends, and how long it
// waits on the clock for the helper to end (HelperProcess::Child).
using Ending = HelperProcess::Child::Ending;

// Imports `path` (checked before) in the helper under `budget`, logs the helper's log as
// this process's own, and reads back the scene it hands over. Null after logging why not:
// what the helper logged, or the limit it passed (memory in use, its address space,
// processor time), that it hung, the signal that ended it, or a scene larger than the
// memory budget. Files the model names may have `maxFileBytes`.
OSG_SYSTEM_DLLMAPPING NodeTransitPtr run(const std::string& path, const MeshImportBudget& budget, UInt64 maxFileBytes,
                                         const Ending& ending = Ending());

// The helper's side, given the command helperCommand writes.
OSG_SYSTEM_DLLMAPPING int helperMain(int argc, char** argv);

// Where the helper is looked for when the budget names none.
OSG_SYSTEM_DLLMAPPING std::string defaultHelperPath();

} // namespace MeshImportProcess

} // namespace OSG
