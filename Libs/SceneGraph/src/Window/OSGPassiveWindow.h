// A window drawing into the OpenGL context its host already made current, such as a
// toolkit's GL widget: init reads the context, activate, deactivate and swap do nothing.
#pragma once

#include "OSGPassiveWindowBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING PassiveWindow : public PassiveWindowBase
{
  public:
    typedef PassiveWindowBase Inherited;

    void init(GLInitFunctor oFunc = GLInitFunctor()) override;
    void activate() override;
    void deactivate() override;
    bool swap() override;

    // The host's context is gone (the widget is destroyed): what was known of it is
    // dropped without touching OpenGL.
    void terminate() override;

    // The host's context handle, kept for the host; setting null ends the window's use
    // of the context (terminate).
    void  setContext(void* context);
    void* getContext() const { return _context; }

  protected:
    friend class FieldContainer;
    friend class PassiveWindowBase;

    PassiveWindow();
    PassiveWindow(const PassiveWindow& source);
    ~PassiveWindow() override;

  private:
    void* _context = nullptr;
};

} // namespace OSG
