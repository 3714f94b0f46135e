/*
 * A NodeSetTravMask with all 32 bits set, which adds its own text and log name and leaves
 * preparing, redo and undo to the base class.
 */
#include "NodeShow.h"

#include "ExecuteCommand.h"

namespace MODCMD {

// Starts without a node; setNode() has to supply one before the inherited prepare() accepts the
// command.
NodeShow::NodeShow()
    : NodeSetTravMask(nullptr, 0xFFFFFFFF)
{
    setText(QObject::tr("Show Node"));
}

NodeShow::NodeShow(OSG::NodeRecPtr node)
    : NodeSetTravMask(std::move(node), 0xFFFFFFFF)
{
    setText(QObject::tr("Show Node"));
}

const char* NodeShow::className() const
{
    return "NodeShow";
}

bool executeNodeShow(IOSGModel* model, OSG::NodeRecPtr node)
{
    return executeNew<NodeShow>(model, "executeNodeShow", std::move(node));
}

} // namespace MODCMD
