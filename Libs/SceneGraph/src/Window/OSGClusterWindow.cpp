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

void ClusterWindow::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void ClusterWindow::dump(UInt32, const BitVector) const
{
    SLOG << "Dump ClusterWindow NI" << std::endl;
}

void ClusterWindow::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
