#include "OSGVisitSubTree.h"

#include "OSGLog.h"
#include "OSGVolume.h"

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
    _bInVolume = true;
    volume.extendBy(root->getVolume());
    _bInVolume = false;
}

} // namespace OSG
