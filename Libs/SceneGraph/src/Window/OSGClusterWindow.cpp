/*
 * Stands in for cluster drawing by rendering into whatever context is current. Since activate,
 * deactivate and swap touch no context, the caller has to make one current before drawing and
 * present the picture itself.
 */
#include "OSGClusterWindow.h"

#include "OSGLog.h"

namespace OSG
{

ClusterWindow::ClusterWindow() = default;

ClusterWindow::ClusterWindow(const ClusterWindow& source) : Inherited(source) {}

ClusterWindow::~ClusterWindow() = default;

void ClusterWindow::init(GLInitFunctor oFunc)
{
    if(!_localNoticeGiven)
    {
        _localNoticeGiven = true;
        SWARNING << "ClusterWindow::init: cluster rendering not supported in this build; the " << getMFServers()->size()
                 << " server(s) are not contacted and the window renders locally." << endLog;
    }
    Inherited::init(oFunc);
}

void ClusterWindow::activate() {}

void ClusterWindow::deactivate() {}

bool ClusterWindow::swap()
{
    return true;
}

} // namespace OSG
