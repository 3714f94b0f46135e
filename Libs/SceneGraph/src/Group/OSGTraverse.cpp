/*
 * Walks subtrees recursively, calling enter before and leave after the children. A Quit from
 * either callback passes up through all levels at once, so leave is not called for the nodes still
 * open.
 */
#include "OSGTraverse.h"

namespace OSG
{

ActionBase::ResultE traverse(Node* root, const TraverseEnterFunctor& enter)
{
    return traverse(root, enter, TraverseLeaveFunctor());
}

ActionBase::ResultE traverse(Node* root, const TraverseEnterFunctor& enter, const TraverseLeaveFunctor& leave)
{
    if(root == nullptr)
        return ActionBase::Continue;
    // The node stays alive while a callback changes the tree around it.
    NodeRecPtr keep(root);

    // A missing enter function counts as Continue.
    ActionBase::ResultE result = enter ? enter(root) : ActionBase::Continue;
    if(result == ActionBase::Quit)
        return ActionBase::Quit;
    if(result == ActionBase::Continue)
    {
        // The count is read anew on each pass, so children appended by a callback are visited too.
        for(UInt32 i = 0; i < root->getNChildren(); ++i)
        {
            if(traverse(root->getChild(i), enter, leave) == ActionBase::Quit)
                return ActionBase::Quit;
        }
    }
    // Leave also runs for a skipped node.
    if(leave && leave(root, result) == ActionBase::Quit)
        return ActionBase::Quit;
    return ActionBase::Continue;
}

ActionBase::ResultE traverse(const std::vector<Node*>& nodes, const TraverseEnterFunctor& enter,
                             const TraverseLeaveFunctor& leave)
{
    for(Node* node : nodes)
    {
        if(traverse(node, enter, leave) == ActionBase::Quit)
            return ActionBase::Quit;
    }
    return ActionBase::Continue;
}

} // namespace OSG
