// A node core type of a library the tests load at run time.
#pragma once

#include "OSGGroup.h"
#include "OSGPluginTestCoreBase.h"

namespace OSG
{

class PluginTestCore : public PluginTestCoreBase
{
  public:
    typedef PluginTestCoreBase Inherited;

    static void initMethod(InitPhase ePhase);

  protected:
    friend class FieldContainer;
    friend class PluginTestCoreBase;

    PluginTestCore() = default;
    PluginTestCore(const PluginTestCore& source) : Inherited(source) {}
    ~PluginTestCore() override = default;
};

} // namespace OSG
