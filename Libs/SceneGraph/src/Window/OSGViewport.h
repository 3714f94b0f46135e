// A rectangle of a window showing a scene: root, camera, background and foregrounds.
// Rendering hands all of it to the render action, which traverses the root and draws
// its partitions; the viewport's foregrounds are drawn over the result.
#pragma once

#include "OSGViewarea.h"
#include "OSGViewportBase.h"

namespace OSG
{

class RenderActionBase;
class Window;

class OSG_SYSTEM_DLLMAPPING Viewport : public ViewportBase
{
  public:
    typedef ViewportBase Inherited;

    Window* getParentWindow() const override;

    void addForeground(Foreground* const foreground) { pushToForegrounds(foreground); }

    virtual void render(RenderActionBase* action);

  protected:
    friend class FieldContainer;
    friend class ViewportBase;

    Viewport();
    Viewport(const Viewport& source);
    ~Viewport() override;
};

} // namespace OSG
