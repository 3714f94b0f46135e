// The mesh import's budget: set from the environment, and the helper's memory, which grows
// with the model's files from a floor up to the most.
#include "OSGMeshImportBudget.h"
#include "OSGSceneFileHandler.h"

#include "SceneGraphLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace OSG;

namespace
{

// Like the image decode budget, the import's budget is set from the environment, whole
// numbers above 0 only; without it, the memory is the machine's half, as for scene files,
// the node limit what that memory holds, and the processor time grows with the files.
TEST(MeshImportBudget, TheEnvironmentSetsTheBudget)
{
    const UInt64 half  = SceneFileHandler::getMemoryTiedFileBytes();
    const UInt32 least = MeshImportBudget::DefaultSeconds;
    struct Case
    {
        const char* variable;
        const char* value;
        UInt64      memoryBytes;
        UInt64      maxNodes; // getMaxNodes()
        UInt32      seconds;
        bool        told;
    } cases[] = {
        {"OSG_MESH_IMPORT_MIB", "512", UInt64(512) << 20, (UInt64(512) << 20) / MeshImportBudget::NodeBytes, least,
         false},
        {"OSG_MESH_IMPORT_MIB", "0", half, half / MeshImportBudget::NodeBytes, least, true},
        {"OSG_MESH_IMPORT_MIB", "lots", half, half / MeshImportBudget::NodeBytes, least, true},
        {"OSG_MESH_NODE_LIMIT", "250000", half, 250000, least, false},
        {"OSG_MESH_NODE_LIMIT", "-1", half, half / MeshImportBudget::NodeBytes, least, true},
        {"OSG_MESH_IMPORT_SECONDS", "90", half, half / MeshImportBudget::NodeBytes, 90, false},
        {"OSG_MESH_IMPORT_SECONDS", "1.5", half, half / MeshImportBudget::NodeBytes, least, true},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        ::setenv(c.variable, c.value, 1);
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        const MeshImportBudget        budget = MeshImportBudget::fromEnvironment();
        ::unsetenv(c.variable);
        EXPECT_EQ(budget.memoryBytes, c.memoryBytes);
        EXPECT_EQ(budget.getMaxNodes(), c.maxNodes);
        EXPECT_EQ(budget.seconds, c.seconds);
        EXPECT_EQ(log.warned(c.variable), c.told);
    }
    const MeshImportBudget defaults = MeshImportBudget::fromEnvironment();
    EXPECT_EQ(defaults.seconds, MeshImportBudget::DefaultSeconds);
    EXPECT_EQ(defaults.getSeconds(1000), defaults.seconds);
    EXPECT_EQ(defaults.getSeconds(UInt64(100) << 20), defaults.seconds + 100 * MeshImportBudget::DefaultSecondsPerMiB);
    EXPECT_FALSE(defaults.inProcess);
}

// The helper's memory grows with the model's files, and the materials they define, from a floor,
// up to the most (half the machine); OSG_MESH_IMPORT_MIB sets the memory of any model. Its address
// space follows.
TEST(MeshImportBudget, TheHelpersMemoryGrowsWithTheFilesUpToTheMost)
{
    const UInt64 half  = MeshImportBudget::getMachineMemoryBytes();
    const UInt64 floor = MeshImportBudget::DefaultMemoryFloorBytes;
    const UInt64 per   = MeshImportBudget::DefaultMemoryPerFileByte;
    const UInt64 mib   = UInt64(1) << 20;
    ASSERT_LT(floor + per * mib, half) << "a machine this small leaves no room to grow";
    const auto budgetOf = [](UInt64 most, UInt64 least, UInt32 perByte) {
        MeshImportBudget budget;
        budget.memoryBytes       = most;
        budget.memoryFloorBytes  = least;
        budget.memoryPerFileByte = perByte;
        return budget;
    };
    const MeshImportBudget defaults;
    const UInt64           material = MeshImportBudget::DefaultMemoryPerMaterialBytes;
    const struct
    {
        const char*      what;
        MeshImportBudget budget;
        UInt64           fileBytes;
        UInt64           materials;
        UInt64           memoryBytes;
    } cases[] = {
        {"no files", defaults, 0, 0, floor},
        {"a small file", defaults, 309, 0, floor + per * 309},
        {"a MiB of files", defaults, mib, 0, floor + per * mib},
        {"a MiB of files defining 40,000 materials", defaults, mib, 40000, floor + per * mib + material * 40000},
        {"files worth more than half the machine", defaults, half / per, 0, half},
        {"materials worth more than half the machine", defaults, 0, half / material, half},
        {"files and materials worth more than half the machine together", defaults, half / per / 2,
         half / material / 2 + 1, half},
        {"files past any product", defaults, UINT64_MAX, 0, half},
        {"materials past any product", defaults, 1, UINT64_MAX, half},
        {"a floor above the most", budgetOf(64 * mib, 128 * mib, 2), 0, 1000, 64 * mib},
        {"no growth", budgetOf(64 * mib, 16 * mib, 0), UINT64_MAX, 0, 16 * mib},
        {"a product past 64 bits", budgetOf(UINT64_MAX, mib, UINT32_MAX), UINT64_MAX / 4, 0, UINT64_MAX},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.budget.getMemoryBytes(c.fileBytes, c.materials), c.memoryBytes);
        EXPECT_EQ(c.budget.getAddressSpaceBytes(c.fileBytes, c.materials),
                  std::min(c.memoryBytes, UINT64_MAX / MeshImportBudget::AddressSpaceFactor) *
                      MeshImportBudget::AddressSpaceFactor);
    }

    // The variable sets the memory of a small model and of a large one alike; a value that is no
    // size leaves the memory to the files.
    const struct
    {
        const char* value;
        UInt64      small, large; // of a KiB of files, and of a GiB
    } variables[] = {
        {"512", 512 * mib, 512 * mib},
        {"lots", floor + per * 1024, std::min(half, floor + (per << 30))},
    };
    for(const auto& c : variables)
    {
        SCOPED_TRACE(std::string("OSG_MESH_IMPORT_MIB=") + c.value);
        ::setenv("OSG_MESH_IMPORT_MIB", c.value, 1);
        OSGTest::SceneGraphLogCapture log(LOG_WARNING);
        const MeshImportBudget        budget = MeshImportBudget::fromEnvironment();
        ::unsetenv("OSG_MESH_IMPORT_MIB");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // A sanitized helper has the most whatever its files.
        if(std::string(c.value) == "lots")
        {
            EXPECT_EQ(budget.getMemoryBytes(1024), half);
            continue;
        }
#endif
        EXPECT_EQ(budget.getMemoryBytes(1024), c.small);
        EXPECT_EQ(budget.getMemoryBytes(UInt64(1) << 30), c.large);
    }
}

} // namespace
