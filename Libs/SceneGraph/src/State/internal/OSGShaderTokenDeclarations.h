// What the arrays a preprocessed GLSL text declares hold, told from its tokens alone, for a stage
// the front end cannot read (OSGShaderTokenWeight.h): the components (a scalar each: a vec4 four,
// a mat4 sixteen, a struct its members', an array its elements') of every variable, parameter and
// block that is an array or holds one in its members. A declaration is read as qualifiers, a type
// (a name, or a struct or block with its members) and the names it declares with their array
// sizes; a size is read as a
// constant expression of numbers and of the integer constants declared before it, and one its
// tokens cannot tell as a single element; an array sized by its initializer holds at most as
// many elements as the initializer has tokens.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGShaderTokens.h"

#include <vector>

namespace OSG
{

struct DeclaredComponents
{
    UInt64 temporary = 0; // in variables the program writes: locals, globals, parameters, constants
    UInt64 other     = 0; // in uniforms outside blocks, the stage's inputs and outputs
};

DeclaredComponents declaredComponents(const std::vector<ShaderTokens::Tok>& tokens);

} // namespace OSG
