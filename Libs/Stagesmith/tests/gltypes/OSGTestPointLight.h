// A test light: a type derived from the point light that is neither a point nor a spot
// light itself, which the deferred-mapping stage does not know how to shade.
#pragma once

#include "OSGTestPointLightBase.h"

namespace OSG
{

class TestPointLight : public TestPointLightBase
{
  public:
    typedef TestPointLightBase Inherited;

  protected:
    friend class FieldContainer;
    friend class TestPointLightBase;

    TestPointLight() = default;
    TestPointLight(const TestPointLight& source) : Inherited(source) {}
    ~TestPointLight() override = default;
};

} // namespace OSG
