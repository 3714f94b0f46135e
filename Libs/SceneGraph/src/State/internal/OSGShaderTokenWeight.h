// Depths read from a stage's preprocessed text, token by token, where the front end's tree cannot
// tell them:
// - the driver's parser holds each expression as written before it folds its constants (the
//   front end's tree holds them folded): no level of an expression's tree is without an operator,
//   a call or an index of its own, so the levels of one statement bound its depth;
// - a stage the front end cannot read at all is bounded without its tree: a function's inlined
//   body is no deeper than the levels of all its statements (each may take the one before),
//   every call adding what the functions of its name and number of arguments may bring, and a
//   loop's body what its unrolled iterations may.
#pragma once

#include "OSGBaseTypes.h"

#include <string>
#include <vector>

namespace OSG
{

// The stack the driver's parser takes for the deepest statement of `preprocessed`, in bytes.
UInt64 writtenExpressionStack(const std::string& preprocessed);

struct TokenBound
{
    UInt64 stackBytes = 0;
    UInt64 nodes      = 0;
    // The components its arrays hold (ShaderTreeWeight), as far as their declarations' tokens tell.
    UInt64 temporaryComponents = 0;
    UInt64 otherComponents     = 0;
};

// The bound of a stage (the preprocessed texts of its shader objects) without its tree.
TokenBound tokenBound(const std::vector<std::string>& preprocessed);

} // namespace OSG
