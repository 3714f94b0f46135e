#pragma once
// The children of a node as a scene tree's item shows them, and how to bring that list in step with
// the node's children: which children went, came or moved among their siblings.

#include "OSGNode.h"

#include <deque>
#include <vector>

namespace TreeSync {

// The children that get items: all but null ones (the scene graph refuses null children, but a file
// may leave one).
std::vector<OSG::Node*> childrenOf(const OSG::Node* node);

using ShownChildren = std::deque<OSG::Node*>;

// What became of a node's children since its item showed them: the rows that go (position among the
// children shown, node), highest first, and the children that need a row (position among the
// children now, node), lowest first.
struct ChildrenChange
{
    std::vector<std::pair<std::size_t, OSG::Node*>> leaving, arriving;
};

// Compares the children shown with the node's children, and makes them those; false when they were
// those already. Of the children still there, the longest run in unchanged order keeps its rows.
bool followChildren(const OSG::Node* node, ShownChildren& shown, ChildrenChange& change);

// Where the node sits in the list, searched from both ends at once (changes cluster at the ends of
// wide nodes); the list's size when it is not there.
template <class List>
std::size_t placeOf(const List& list, std::size_t size, const OSG::Node* node)
{
    for (std::size_t front = 0, back = size; front < back; ++front) {
        if (list[front] == node)
            return front;
        if (list[--back] == node)
            return back;
    }
    return size;
}

// A node hung elsewhere, and whether its item is a child of the item looked at.
struct MovedChild
{
    OSG::Node* node;
    bool shownHere;
};

// As followChildren, when only the few nodes `moved` were taken out of or hung into the node: the
// other children kept their order, so the rows of the moved ones alone go and come, found without
// comparing the lists. False (nothing changed) when the lists do not bear that out (a null child, a
// change made otherwise): then the lists are compared.
bool followMovedChildren(const OSG::Node* node, ShownChildren& shown, const std::vector<MovedChild>& moved,
                         ChildrenChange& change);

} // namespace TreeSync
