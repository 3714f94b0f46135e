/*
 * Fixes the mask of NodeSetTravMask at 0 and adds one check of its own. The base class's prepare
 * runs first, and only a node it accepts is tested against the model's fixed layout.
 */
#include "NodeHide.h"

#include "ExecuteCommand.h"
#include "NodeTreeChecks.h"

namespace MODCMD {

NodeHide::NodeHide()
    : NodeSetTravMask(nullptr, 0)
{
    setText(QObject::tr("Hide Node"));
}

NodeHide::NodeHide(OSG::NodeRecPtr node)
    : NodeSetTravMask(std::move(node), 0)
{
    setText(QObject::tr("Hide Node"));
}

bool NodeHide::prepare()
{
    if (!NodeSetTravMask::prepare())
        return false;
    return !refuseLayoutNode(getModel().get(), node(), "NodeHide::prepare", "hidden");
}

const char* NodeHide::className() const
{
    return "NodeHide";
}

bool executeNodeHide(IOSGModel* model, OSG::NodeRecPtr node)
{
    return executeNew<NodeHide>(model, "executeNodeHide", std::move(node));
}

} // namespace MODCMD
