// A window without a display: its own EGL context (OpenGL 3.3 compatibility profile)
// on Mesa's surfaceless platform, drawing into an off-screen buffer of the window's
// size, which reads back like a window's frame buffer. Needs no X server.
#pragma once

#include "OSGHeadlessWindowBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING HeadlessWindow : public HeadlessWindowBase
{
  public:
    typedef HeadlessWindowBase Inherited;

    // Makes the context (once) and makes it current; false, with an error, when EGL or
    // OpenGL cannot be had (the window then draws nothing).
    void init(GLInitFunctor oFunc = GLInitFunctor()) override;
    bool isValid() const { return _context != nullptr; }

    void activate() override;
    void deactivate() override;
    bool swap() override;
    void terminate() override;

  protected:
    friend class FieldContainer;
    friend class HeadlessWindowBase;

    HeadlessWindow();
    HeadlessWindow(const HeadlessWindow& source);
    ~HeadlessWindow() override;

  private:
    bool createContext();
    bool makeSurface();

    void*  _display       = nullptr;
    void*  _config        = nullptr;
    void*  _context       = nullptr;
    void*  _surface       = nullptr;
    UInt32 _surfaceWidth  = 0;
    UInt32 _surfaceHeight = 0;
    bool   _failed        = false;
};

} // namespace OSG
