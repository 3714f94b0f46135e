#include "OSGVisitSubTree.h"

#include "OSGAction.h"
#include "OSGLog.h"
#include "OSGVolume.h"

#include <string>

namespace OSG
{

VisitSubTree::VisitSubTree() = default;

VisitSubTree::VisitSubTree(const VisitSubTree& source) : Inherited(source) {}

VisitSubTree::~VisitSubTree() = default;

UInt32 VisitSubTree::combineTravMask(UInt32 actionMask) const
{
    switch(getTravMaskMode())
    {
    case AndTravMask:
        return actionMask & getSubTreeTravMask();
    case OrTravMask:
        return actionMask | getSubTreeTravMask();
    case ReplaceTravMask:
        return getSubTreeTravMask();
    default:
        return actionMask;
    }
}

void VisitSubTree::adjustVolume(Volume& volume)
{
    Node* root = getSubTreeRoot();
    if(root == nullptr)
        return;
    if(_bInVolume)
    {
        SWARNING << "VisitSubTree::adjustVolume: the visited subtree contains the visiting node; "
                    "its volume is counted once."
                 << std::endl;
        return;
    }
    // Volumes of visited subtrees are computed inside each other; a chain as deep as a
    // hostile file can make would overflow the stack. Traversals stop at the same depth.
    static UInt32 chain = 0;
    if(chain >= Action::MaxVisitChain)
    {
        warnOncePer(this, "VisitSubTree::adjustVolume: more than " + std::to_string(Action::MaxVisitChain) +
                              " visits inside each other; the deeper subtrees are not counted.");
        return;
    }
    ++chain;
    _bInVolume = true;
    volume.extendBy(root->getVolume());
    _bInVolume = false;
    --chain;
}

} // namespace OSG
