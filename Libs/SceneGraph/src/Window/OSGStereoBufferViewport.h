// A viewport of a stereo (quad-buffered) window that draws into its left back buffer,
// its right one, or both. In a window without stereo buffers both eyes go to the back
// buffer; a viewport with neither buffer draws nothing.
#pragma once

#include "OSGStereoBufferViewportBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING StereoBufferViewport : public StereoBufferViewportBase
{
  public:
    typedef StereoBufferViewportBase Inherited;

    void render(RenderActionBase* action) override;

  protected:
    friend class FieldContainer;
    friend class StereoBufferViewportBase;

    StereoBufferViewport();
    StereoBufferViewport(const StereoBufferViewport& source);
    ~StereoBufferViewport() override;
};

} // namespace OSG
