// A window meant to be drawn by render servers (abstract). This build has no cluster
// rendering: the settings are kept, init logs "cluster rendering not supported in this
// build" once per window, and the window draws into the OpenGL context current on the
// client, like a PassiveWindow.
#pragma once

#include "OSGClusterWindowBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ClusterWindow : public ClusterWindowBase
{
  public:
    typedef ClusterWindowBase Inherited;

    void init(GLInitFunctor oFunc = GLInitFunctor()) override;
    void activate() override;
    void deactivate() override;
    bool swap() override;

  protected:
    friend class FieldContainer;
    friend class ClusterWindowBase;

    ClusterWindow();
    ClusterWindow(const ClusterWindow& source);
    ~ClusterWindow() override;

  private:
    bool _localNoticeGiven = false;
};

} // namespace OSG
