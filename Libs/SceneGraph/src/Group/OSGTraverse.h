// Depth-first, pre-order traversal of a subtree, the root included. The enter function
// decides per node: Continue into its children, Skip them, or Quit. The leave function,
// when given, is called after a node's children with the node's enter result.
#pragma once

#include "OSGActionBase.h"
#include "OSGNode.h"

#include <functional>

namespace OSG
{

typedef std::function<ActionBase::ResultE(Node*)>                      TraverseEnterFunctor;
typedef std::function<ActionBase::ResultE(Node*, ActionBase::ResultE)> TraverseLeaveFunctor;

// Quit when a function quit, else Continue.
OSG_SYSTEM_DLLMAPPING ActionBase::ResultE traverse(Node* root, const TraverseEnterFunctor& enter);
OSG_SYSTEM_DLLMAPPING ActionBase::ResultE traverse(Node* root, const TraverseEnterFunctor& enter,
                                                   const TraverseLeaveFunctor& leave);
OSG_SYSTEM_DLLMAPPING ActionBase::ResultE traverse(const std::vector<Node*>& nodes, const TraverseEnterFunctor& enter,
                                                   const TraverseLeaveFunctor& leave = TraverseLeaveFunctor());

} // namespace OSG
