#include "OSGMeshImportBudget.h"

#include "MachineMemory.h"
#include "OSGLog.h"

#include <algorithm>
#include <cstdlib>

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

} // namespace

UInt64 MeshImportBudget::getMachineMemoryBytes()
{
    return ::Util::machineMemoryBytes() / 2;
}

UInt64 MeshImportBudget::getMaxNodes() const
{
    return maxNodes != 0 ? maxNodes : std::max<UInt64>(memoryBytes / NodeBytes, 1);
}

UInt64 MeshImportBudget::getSeconds(UInt64 fileBytes) const
{
    return seconds + UInt64(secondsPerMiB) * (fileBytes >> 20);
}

UInt64 MeshImportBudget::getAddressSpaceBytes() const
{
    return std::min(memoryBytes, ~UInt64(0) / AddressSpaceFactor) * AddressSpaceFactor;
}

MeshImportBudget MeshImportBudget::fromEnvironment()
{
    MeshImportBudget budget;
    const UInt64     mib = fromVariable("OSG_MESH_IMPORT_MIB", 0, UInt64(1) << 30, "half the machine's memory");
    if(mib != 0)
        budget.memoryBytes = mib << 20;
    budget.seconds  = static_cast<UInt32>(fromVariable("OSG_MESH_IMPORT_SECONDS", DefaultSeconds, 86400));
    budget.maxNodes = fromVariable("OSG_MESH_NODE_LIMIT", 0, UInt64(1) << 40, "what the memory budget holds");
    return budget;
}

} // namespace OSG
