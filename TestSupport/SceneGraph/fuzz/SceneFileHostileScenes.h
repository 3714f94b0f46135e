// Scenes that are well-formed but hostile, as files can hold them: images whose size
// fields promise more than their pixels, visits that chain or double, materials whose
// passes double, non-finite positions, unknown primitive types, uniforms of the wrong type
// and huge names. Seeds of the fuzzing and cases of the tests.
#pragma once

#include "OSGGL.h"
#include "OSGNode.h"

#include <string>
#include <vector>

namespace OSGFuzz
{

// A quad showing an RGBA image of one pixel whose fields then claim `width` x `height`
// and `mipmaps` levels.
OSG::NodeTransitPtr forgedImageScene(OSG::Int32 width, OSG::Int32 height, OSG::Int32 mipmaps = 1);
// `count` nodes side by side under one root, each visiting the next; the last is a quad.
OSG::NodeTransitPtr visitChainScene(OSG::UInt32 count);
// `levels` levels, each visiting the next one twice; the last is a green, unlit quad from
// (-1, -1) to (1, 1). Unbounded, a traversal would enter it 2^levels times.
OSG::NodeTransitPtr doublingVisitScene(OSG::UInt32 levels);
// A green, unlit quad from (-1, -1) to (1, 1) whose material is the first of `levels`
// multi-pass materials, each listing the next in both its passes; the last is the green
// one. Walked once per path, a question about the material would take 2^levels steps.
OSG::NodeTransitPtr doublingMaterialScene(OSG::UInt32 levels);
// A blue, unlit quad from (-1, -1) to (1, 1) drawn as `type`, its first corner at `corner`.
OSG::NodeTransitPtr quadScene(GLenum type, const OSG::Pnt3f& corner);
// A quad drawn by a program whose vec4 uniform "color" is given a float.
OSG::NodeTransitPtr wrongUniformScene();
// A quad of the unknown primitive type 200 whose node and geometry carry names of `length`
// characters, so the warnings about it name them.
OSG::NodeTransitPtr hugeNameScene(std::size_t length);

// One scene of each kind, small enough for the fuzzer's input size.
std::vector<OSG::NodeRecPtr> makeHostileScenes();

// A text scene file whose only type name is `length` characters long.
std::string longTypeNameText(std::size_t length);

} // namespace OSGFuzz
