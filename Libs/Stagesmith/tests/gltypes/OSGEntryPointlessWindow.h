// A test window: a headless window whose context gives no entry point for names that
// start with "glBlend", though it reports the OpenGL version that includes them. Code
// that calls what it resolves without a test would crash here.
#pragma once

#include "OSGEntryPointlessWindowBase.h"

namespace OSG
{

class EntryPointlessWindow : public EntryPointlessWindowBase
{
  public:
    typedef EntryPointlessWindowBase Inherited;

    GLExtensionFunction getProcAddress(const Char8* name) override;

  protected:
    friend class FieldContainer;
    friend class EntryPointlessWindowBase;

    EntryPointlessWindow() = default;
    EntryPointlessWindow(const EntryPointlessWindow& source) : Inherited(source) {}
    ~EntryPointlessWindow() override = default;
};

} // namespace OSG
