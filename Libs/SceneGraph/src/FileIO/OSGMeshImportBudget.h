// What one mesh import may cost as a whole: the import library allocates and loops inside
// itself where no scan of the file beforehand can bound it, so a model is imported by a
// helper process of its own that is watched for the memory it uses and the processor time
// it takes, and hands the import library's scene back to be converted. The scene-file handler
// holds the budget in force.
#pragma once

#include "OSGBaseTypes.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace OSG
{

struct OSG_SYSTEM_DLLMAPPING MeshImportBudget
{
    // What one node of a model costs, counted high: the import library's node (about 1.1 KiB,
    // most of it its fixed-size name) and its parse of the file in the helper; the library's
    // node again and the nodes, cores and names this library makes of it in the calling
    // program, after the helper has ended. bench/meshimport measures about 3 KiB at the peak
    // (432 MiB for 150,000 glTF nodes, each with its mesh's node).
    static constexpr UInt64 NodeBytes = UInt64(8) << 10;
    // Processor time: at least DefaultSeconds, and DefaultSecondsPerMiB more for each MiB of
    // the model's files. Beside two to three times as many busy processes as processors, the
    // helper takes at most about 0.9 s per MiB for bench/meshimport's models (a glTF made of
    // nodes; an OBJ or STL of triangles about 0.6 s), so a large model has three times what it
    // needs and more, while a file that costs no disk (a sparse file of zeros) gets no more
    // than that per MiB of its size, and a small file that keeps the import busy is stopped
    // within about half a minute.
    static constexpr UInt32 DefaultSeconds       = 30;
    static constexpr UInt32 DefaultSecondsPerMiB = 3;
    // A helper that neither uses processor time nor waits for it this long on the clock is
    // hung; a helper that a busy machine starves is not.
    static constexpr UInt32 DefaultHungSeconds = 60;
    // The helper's address space is limited too, far above its memory budget: only a backstop
    // for what it reserves between two looks at the memory it uses.
    static constexpr UInt32 AddressSpaceFactor = 4;
    // Memory: the helper's room grows with the model's files, DefaultMemoryFloorBytes and
    // DefaultMemoryPerFileByte bytes more for each byte of them, up to memoryBytes, so that a
    // small file whose import runs away (a header that claims more vertices than any machine
    // holds, a model naming a hundred thousand missing materials) is stopped at a few hundred
    // MiB, not at half the machine. Measured with bench/meshimport/helper_memory.py (the
    // helper's peak resident memory over its files' bytes; doc/GUIDE.md has the figures): the
    // 101 public test models that load peak at 17 to 34 MiB, what the helper and the import
    // library take before any model; the large models take 17 to 54 times their files (a glTF
    // of 150,000 nodes 54, a binary STL of two million triangles 41.5, OBJ, OFF and binary glTF
    // models of a million triangles and more 17 to 24). The floor is four times the largest
    // small peak (136 MiB, rounded up) and the factor four times the largest ratio (215,
    // rounded up): every model measured has 4.4 times its peak or more.
    static constexpr UInt64 DefaultMemoryFloorBytes  = UInt64(144) << 20;
    static constexpr UInt32 DefaultMemoryPerFileByte = 256;
    // And DefaultMemoryPerMaterialBytes more for each material the files define (a material
    // file's "newmtl" lines): the import library holds some 34 KiB for a material however few bytes
    // define it (33.5 KiB for one of a colour, 57 KiB for one naming 13 textures), so an OBJ of
    // 40,000 parts each of its own material took 1.43 GiB for 3.8 MB of files. The figure is four
    // times the plain material's, rounded down: every model of many materials measured has 3.6
    // times its peak or more. Materials a model names and does not define (the import library
    // makes each, at the same cost) give no room.
    static constexpr UInt64 DefaultMemoryPerMaterialBytes = UInt64(128) << 10;

    // Half the machine's memory (Util::machineMemoryBytes), as much as a scene file may have.
    static UInt64 getMachineMemoryBytes();

    // The bytes of a file, as its budget counts them: its length, or the blocks it holds where
    // those are fewer (a sparse file, whose holes read as zeros and take no disk), so that a file
    // cannot claim room or time for bytes it does not hold. A file of at most SmallFileBytes
    // counts its length.
    static constexpr UInt64 SmallFileBytes = UInt64(64) << 10;
    static UInt64           heldBytes(const struct stat& file);

    // The most memory the helper process may use (resident), whatever the model, and the most
    // bytes the model file, a file it names, and the scene handed back may have.
    UInt64 memoryBytes = getMachineMemoryBytes();
    // The memory the helper may use for a model of no bytes, and how many bytes more for each
    // byte of the files the model is read from and for each material they define, up to
    // memoryBytes.
    UInt64 memoryFloorBytes       = DefaultMemoryFloorBytes;
    UInt32 memoryPerFileByte      = DefaultMemoryPerFileByte;
    UInt64 memoryPerMaterialBytes = DefaultMemoryPerMaterialBytes;
    // The least processor time of the helper process, and how much more per MiB of the files
    // the model is read from (the model file and the files it names).
    UInt32 seconds       = DefaultSeconds;
    UInt32 secondsPerMiB = DefaultSecondsPerMiB;
    // The clock time without progress after which the helper is taken for hung.
    UInt32 hungSeconds = DefaultHungSeconds;
    // The most nodes a model may become, each node it lists more than once copied for each
    // listing (checked on the file before the import); 0: as many as the memory budget holds
    // at NodeBytes a node.
    UInt64 maxNodes = 0;
    // Imports in the calling process instead, bounded by the checks of the file alone:
    // for a process with limits of its own (a fuzzer).
    bool inProcess = false;
    // The helper program; empty: OSGMeshImport in the bin/ folder beside the scene-graph
    // library's lib/ folder, where the build and the installation put it.
    std::string helper;

    // The node limit in force.
    UInt64 getMaxNodes() const;
    // The processor time, the memory (resident) and the address space of the helper for an
    // import whose files have `fileBytes` in all and define `materials`.
    UInt64 getSeconds(UInt64 fileBytes) const;
    UInt64 getMemoryBytes(UInt64 fileBytes, UInt64 materials = 0) const;
    UInt64 getAddressSpaceBytes(UInt64 fileBytes, UInt64 materials = 0) const;

    // The defaults, with the sizes and counts the environment gives: OSG_MESH_IMPORT_MIB
    // (memory: the helper's for any model, in place of the room its files give, and the most
    // sizes), OSG_MESH_IMPORT_SECONDS (the least processor time) and OSG_MESH_NODE_LIMIT
    // (whole numbers above 0; another value is told and the default kept).
    static MeshImportBudget fromEnvironment();

    // The budget as arguments of the helper program ("memory=<bytes>", "seconds=<s>", ...), and
    // read back from them by the helper, so that both sides keep to one budget. Reading takes
    // exactly the arguments written, each once and in range, and is false for anything else
    // (`budget` is then left as it was); the helper program and `inProcess` do not travel.
    std::vector<std::string> toArguments() const;
    static bool              fromArguments(const std::vector<std::string>& arguments, MeshImportBudget& budget);
    // Whether `text` is a whole number from `least` to `most`, in digits only, as the calling
    // program writes the helper's numbers.
    static bool readArgumentNumber(const char* text, UInt64 least, UInt64 most, UInt64& value);
};

} // namespace OSG
