#include "OSGMeshImportBudget.h"

#include "MachineMemory.h"
#include "OSGHelperProcess.h"
#include "OSGLog.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace OSG
{

namespace
{

// The whole number above 0 and at most `most` that the variable holds, else `fallback`
// (told as `fallbackText` when the variable is set to something else).
UInt64 fromVariable(const char* name, UInt64 fallback, UInt64 most, const std::string& fallbackText)
{
    const char* text = std::getenv(name);
    if(text == nullptr || *text == '\0')
        return fallback;
    char*                    end   = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if(end == text || *end != '\0' || value == 0 || value > most)
    {
        SWARNING << "mesh importer: " << name << "=\"" << text << "\" is no whole number from 1 to " << most
                 << "; it stays at " << fallbackText << "." << endLog;
        return fallback;
    }
    return static_cast<UInt64>(value);
}

UInt64 fromVariable(const char* name, UInt64 fallback, UInt64 most)
{
    return fromVariable(name, fallback, most, std::to_string(fallback));
}

// One value of the budget as the helper is given it: its name, its range, and where it lives.
struct BudgetArgument
{
    const char* name;
    UInt64      least;
    UInt64      most;
    UInt64 (*get)(const MeshImportBudget& budget);
    void (*set)(MeshImportBudget& budget, UInt64 value);
};

const BudgetArgument BudgetArguments[] = {
    {"memory", 1, UINT64_MAX, [](const MeshImportBudget& b) { return b.memoryBytes; },
     [](MeshImportBudget& b, UInt64 v) { b.memoryBytes = v; }},
    {"memory-floor", 1, UINT64_MAX, [](const MeshImportBudget& b) { return b.memoryFloorBytes; },
     [](MeshImportBudget& b, UInt64 v) { b.memoryFloorBytes = v; }},
    {"memory-per-byte", 0, UINT32_MAX, [](const MeshImportBudget& b) { return UInt64(b.memoryPerFileByte); },
     [](MeshImportBudget& b, UInt64 v) { b.memoryPerFileByte = static_cast<UInt32>(v); }},
    {"memory-per-material", 0, UINT64_MAX, [](const MeshImportBudget& b) { return b.memoryPerMaterialBytes; },
     [](MeshImportBudget& b, UInt64 v) { b.memoryPerMaterialBytes = v; }},
    {"seconds", 1, UINT32_MAX, [](const MeshImportBudget& b) { return UInt64(b.seconds); },
     [](MeshImportBudget& b, UInt64 v) { b.seconds = static_cast<UInt32>(v); }},
    {"seconds-per-mib", 0, UINT32_MAX, [](const MeshImportBudget& b) { return UInt64(b.secondsPerMiB); },
     [](MeshImportBudget& b, UInt64 v) { b.secondsPerMiB = static_cast<UInt32>(v); }},
    {"hung-seconds", 0, UINT32_MAX, [](const MeshImportBudget& b) { return UInt64(b.hungSeconds); },
     [](MeshImportBudget& b, UInt64 v) { b.hungSeconds = static_cast<UInt32>(v); }},
    {"nodes", 0, UINT64_MAX, [](const MeshImportBudget& b) { return b.maxNodes; },
     [](MeshImportBudget& b, UInt64 v) { b.maxNodes = v; }},
};

const size_t BudgetArgumentCount = sizeof(BudgetArguments) / sizeof(BudgetArguments[0]);

} // namespace

bool MeshImportBudget::readArgumentNumber(const char* text, UInt64 least, UInt64 most, UInt64& value)
{
    const char*        end  = text + std::strlen(text);
    unsigned long long read = 0;
    const auto         done = std::from_chars(text, end, read);
    if(done.ec != std::errc() || done.ptr != end || read < least || read > most)
        return false;
    value = static_cast<UInt64>(read);
    return true;
}

UInt64 MeshImportBudget::getMachineMemoryBytes()
{
    return ::Util::machineMemoryBytes() / 2;
}

UInt64 MeshImportBudget::heldBytes(const struct stat& file)
{
    const UInt64 length = file.st_size > 0 ? UInt64(file.st_size) : 0;
    const UInt64 blocks = file.st_blocks > 0 ? UInt64(file.st_blocks) : 0;
    // st_blocks counts units of 512 bytes, whatever the file system's block. A file system may
    // keep a small file's data beside its inode, in no block: a file of up to SmallFileBytes
    // counts its length (its holes could claim no more than that).
    return length <= SmallFileBytes || blocks > length / 512 ? length : blocks * 512;
}

UInt64 MeshImportBudget::getMaxNodes() const
{
    return maxNodes != 0 ? maxNodes : std::max<UInt64>(memoryBytes / NodeBytes, 1);
}

UInt64 MeshImportBudget::getSeconds(UInt64 fileBytes) const
{
    return seconds + UInt64(secondsPerMiB) * (fileBytes >> 20);
}

UInt64 MeshImportBudget::getMemoryBytes(UInt64 fileBytes, UInt64 materials) const
{
    if(memoryFloorBytes >= memoryBytes)
        return memoryBytes;
    // Each part up to what is left above the parts before it: past that, the most.
    UInt64       room       = memoryFloorBytes;
    const UInt64 parts[][2] = {{memoryPerFileByte, fileBytes}, {memoryPerMaterialBytes, materials}};
    for(const auto& [each, count] : parts)
    {
        if(each != 0 && count > (memoryBytes - room) / each)
            return memoryBytes;
        room += each * count;
    }
    return room;
}

UInt64 MeshImportBudget::getAddressSpaceBytes(UInt64 fileBytes, UInt64 materials) const
{
    return std::min(getMemoryBytes(fileBytes, materials), ~UInt64(0) / AddressSpaceFactor) * AddressSpaceFactor;
}

MeshImportBudget MeshImportBudget::fromEnvironment()
{
    MeshImportBudget budget;
    const UInt64     mib = fromVariable("OSG_MESH_IMPORT_MIB", 0, UInt64(1) << 30,
                                        "what the model's files give, up to half the machine's memory");
    if(mib != 0)
    {
        budget.memoryBytes      = mib << 20;
        budget.memoryFloorBytes = budget.memoryBytes;
    }
#ifdef OSG_HELPER_SANITIZED
    // A sanitized helper holds the sanitizer's shadow memory and its quarantine of freed blocks
    // beside the import, which the model's files do not explain: it has the most, as its address
    // space is not limited either.
    else
        budget.memoryFloorBytes = budget.memoryBytes;
#endif
    budget.seconds  = static_cast<UInt32>(fromVariable("OSG_MESH_IMPORT_SECONDS", DefaultSeconds, 86400));
    budget.maxNodes = fromVariable("OSG_MESH_NODE_LIMIT", 0, UInt64(1) << 40, "what the memory budget holds");
    return budget;
}

std::vector<std::string> MeshImportBudget::toArguments() const
{
    std::vector<std::string> arguments;
    for(const BudgetArgument& argument : BudgetArguments)
        arguments.push_back(std::string(argument.name) + "=" + std::to_string(argument.get(*this)));
    return arguments;
}

bool MeshImportBudget::fromArguments(const std::vector<std::string>& arguments, MeshImportBudget& budget)
{
    if(arguments.size() != BudgetArgumentCount)
        return false;
    MeshImportBudget read                      = budget;
    bool             seen[BudgetArgumentCount] = {};
    for(const std::string& text : arguments)
    {
        const size_t equals = text.find('=');
        size_t       which  = 0;
        while(which < BudgetArgumentCount && text.compare(0, equals, BudgetArguments[which].name) != 0)
            ++which;
        UInt64 value = 0;
        if(equals == std::string::npos || which == BudgetArgumentCount || seen[which] ||
           !readArgumentNumber(text.c_str() + equals + 1, BudgetArguments[which].least, BudgetArguments[which].most,
                               value))
            return false;
        seen[which] = true;
        BudgetArguments[which].set(read, value);
    }
    budget = read;
    return true;
}

} // namespace OSG
