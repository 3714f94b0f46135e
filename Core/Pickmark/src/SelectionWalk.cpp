/*
 * Walks the scene tree in both directions without recursion or stored state: a position is a node
 * plus, going forward, the index of the child to visit next, and climbing recovers that index from
 * the parent. The two walks share geometryCount to decide whether a group is an object in its own
 * right, and it relies on holdsGeometry to look below a child. Results are plain pointers that
 * hold no reference.
 */
#include "SelectionWalk.h"

#include "Logger.h"
#include "OSGGeometry.h"
#include "OSGName.h"

#include <cstring>

namespace SelectionWalk {

namespace {

const char* const toolsName = "TOOLS";
const char* const fileRootName = "FILE_ROOT";

// The index after `node` among its parent's children.
OSG::UInt32 indexAfter(OSG::Node* node)
{
    // Needs a node that has a parent; both callers check this before they climb.
    return static_cast<OSG::UInt32>(node->getParent()->findChild(node) + 1);
}

} // namespace

bool isGeometryNode(const OSG::Node* node)
{
    const OSG::NodeCore* core = node ? node->getCore() : nullptr;
    return core && core->getType().isDerivedFrom(OSG::Geometry::getClassType());
}

bool hasName(OSG::Node* node, const char* name)
{
    // An unnamed node gives a null name, which strcmp must not receive.
    const OSG::Char8* nodeName = node ? OSG::getName(node) : nullptr;
    return nodeName && std::strcmp(nodeName, name) == 0;
}

bool holdsGeometry(OSG::Node* child)
{
    if (!child)
        return false;
    OSG::Node* const level = child->getParent();
    OSG::Node* cur = child;
    OSG::UInt32 i = 0;
    while (true) {
        if (hasName(cur, toolsName))
            return false;
        if (i < cur->getNChildren()) {
            OSG::Node* next = cur->getChild(i);
            if (isGeometryNode(next))
                return true;
            cur = next;
            i = 0;
            continue;
        }
        // The children of cur are exhausted: back at the child's level the search ends.
        OSG::Node* parent = cur->getParent();
        // Stopping at the start node keeps the search from running on into its siblings.
        if (cur == child || parent == level || !parent)
            return false;
        i = indexAfter(cur);
        cur = parent;
    }
}

// Counts children, not geometry nodes: a geometry child, a group holding three geometries and an
// empty group give 2.
unsigned geometryCount(OSG::Node* node)
{
    unsigned count = 0;
    if (!node)
        return count;
    for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i) {
        OSG::Node* child = node->getChild(i);
        if (isGeometryNode(child) || holdsGeometry(child))
            ++count;
    }
    return count;
}

OSG::Node* nextGeometryObject(OSG::Node* start)
{
    if (!start)
        return start;
    // Index 0 means the start's own children come first, so a selected group steps into its parts
    // before its siblings.
    OSG::Node* cur = start;
    OSG::UInt32 i = 0;
    while (true) {
        if (hasName(cur, toolsName))
            return start;
        if (i < cur->getNChildren()) {
            OSG::Node* child = cur->getChild(i);
            if (isGeometryNode(child))
                return child;
            // A transform over a single box counts 1, so the walk goes through it and returns the
            // box; over two boxes it is returned itself.
            if (child->getNChildren() > 0 && geometryCount(child) >= 2)
                return child;
            cur = child;
            i = 0;
            continue;
        }
        OSG::Node* parent = cur->getParent();
        if (!parent)
            return start;
        i = indexAfter(cur);
        cur = parent;
    }
}

OSG::Node* previousGeometryObject(OSG::Node* start)
{
    if (!start)
        return start;
    OSG::Node* cur = start;
    while (true) {
        if (hasName(cur, fileRootName))
            return start;
        OSG::Node* parent = cur->getParent();
        if (!parent)
            return start;
        const OSG::Int32 k = parent->findChild(cur);
        // In pre-order the parent comes directly before its first child, so it is the next
        // candidate; if it does not qualify, the walk continues from it.
        if (k <= 0) {
            VLOG_INFO << "first Child\n";
            if (isGeometryNode(parent)) {
                VLOG_INFO << "first Child c0 s\n";
                return parent;
            }
            VLOG_INFO << "first Child c12 probe\n";
            if (geometryCount(parent) >= 2) {
                VLOG_INFO << "first Child c12 s\n";
                return parent;
            }
            cur = parent;
            continue;
        }
        VLOG_INFO << "other Child\n";
        // What precedes a later child is the last leaf under the sibling before it. For a group G
        // with parts A and B followed by C, repeated steps from C give B, A and then G.
        cur = parent->getChild(static_cast<OSG::UInt32>(k - 1));
        while (cur->getNChildren() > 0)
            cur = cur->getChild(cur->getNChildren() - 1);
        if (isGeometryNode(cur))
            return cur;
    }
}

} // namespace SelectionWalk
