// The cases of the field-bounds test: every numeric field of every drawn type (the scene
// graph's and the stage library's, as the type registry lists them) with each extreme value,
// every text field with each hostile text; and the small scene each type is drawn in.
#pragma once

#include "FieldBoundsTable.h"

#include "OSGFieldContainerType.h"
#include "OSGNode.h"

#include <string>
#include <vector>

namespace FieldBoundsTest
{

// One value given to one field of one type.
struct Case
{
    std::string       type;  // the concrete type drawn
    std::string       owner; // the type declaring the field (its table entry)
    std::string       field;
    std::string       fieldType; // "SFInt32", "MFString", ...
    OSG::UInt32       value;     // index into the values of the field's kind
    std::string       label;     // the value, for messages
    const FieldBound* bound;
};

// Every case, in a fixed order (the same in the test and in its child processes).
std::vector<Case> enumerateCases();

// What is wrong with the table against the registry: types without an entry, fields
// without one, entries of fields that do not exist (empty: nothing).
std::vector<std::string> tableProblems();

// Runs the cases [first, first + count) in this process, drawing on a headless window:
// before each case writes "begin <index>" to `report`, after it "ok <index>" or
// "fail <index> <message>" (one line each, flushed). Returns 0.
int runCases(const std::vector<Case>& cases, std::size_t first, std::size_t count, int report);

} // namespace FieldBoundsTest
