// A headless window whose context the shader trial helper is told to make, for the tests that try
// programs in helpers.
#pragma once

#include "GLTestSupport.h"
#include "OSGShaderTrialContext.h"

#include <gtest/gtest.h>

#include <string>

namespace OSGTest
{

class TrialContextTest : public HeadlessWindowTest
{
  protected:
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        std::string why;
        ASSERT_TRUE(OSG::ShaderTrialContext::describeCurrent(context, why)) << why;
    }

    OSG::ShaderTrialContext::Description context;
};

} // namespace OSGTest
