// Helpers of the scene-file tests: file bytes, and a comparison of two scene graphs through
// reflection. (Their temporary folders are VyrTest::TempDir.)
#pragma once

#include "OSGFieldContainer.h"
#include "OSGNode.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace OSGTest
{

std::vector<OSG::UInt8> readBytes(const std::string& path);
void                    writeBytes(const std::string& path, const std::vector<OSG::UInt8>& bytes);
std::string             readText(const std::string& path);
void                    writeText(const std::string& path, const std::string& text);

// Walks two graphs side by side from their roots along every stored field (all fields
// but internal ones and parent pointers): the types must match, values must have the same
// text (or binary) form, and pointers must correspond one to one, so a container shared
// in one graph is shared in the other. Returns the mismatches, empty when equal.
std::vector<std::string> compareGraphs(OSG::FieldContainer* expected, OSG::FieldContainer* actual);

// The number of containers alive now (to see that a failed read leaves nothing behind).
OSG::UInt32 liveContainers();

} // namespace OSGTest
