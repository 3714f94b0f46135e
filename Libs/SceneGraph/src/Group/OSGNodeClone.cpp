/*
 * Copies subtrees through deepClone and casts the general result back to a node. One form passes
 * on lists of types and group ids, the other builds predicates that decide per container whether
 * to share or ignore it.
 */
#include "OSGDeepClone.h"
#include "OSGNode.h"

namespace OSG
{

NodeTransitPtr deepCloneTree(const Node* rootNode, const std::vector<const FieldContainerType*>& shareTypes,
                             const std::vector<const FieldContainerType*>& ignoreTypes,
                             const std::vector<UInt16>& shareGroupIds, const std::vector<UInt16>& ignoreGroupIds)
{
    return dynamic_pointer_cast<Node>(deepClone(rootNode, shareTypes, ignoreTypes, shareGroupIds, ignoreGroupIds));
}

NodeTransitPtr cloneTree(const Node* rootNode, const std::vector<const FieldContainerType*>& cloneTypes,
                         const std::vector<const FieldContainerType*>& ignoreTypes)
{
    auto derivedFromAny = [](const FieldContainer* fc, const std::vector<const FieldContainerType*>& types) {
        for(const FieldContainerType* t : types)
        {
            // Derived types match too, and null entries are skipped. An empty list matches
            // nothing, so by default cloneTree shares all cores and ignores nothing.
            if(t != nullptr && fc->getType().isDerivedFrom(*t))
                return true;
        }
        return false;
    };
    // Cores are shared unless their type is one to be copied.
    auto share = [&](const FieldContainer* fc) {
        return fc->getType().isNodeCore() && !derivedFromAny(fc, cloneTypes);
    };
    auto ignore = [&](const FieldContainer* fc) { return derivedFromAny(fc, ignoreTypes); };
    return dynamic_pointer_cast<Node>(deepClone(rootNode, share, ignore));
}

} // namespace OSG
