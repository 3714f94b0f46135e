// Every test program that includes the drawing-test helpers runs with the OpenGL debug
// mode on: a GL error or a GL message of high severity fails the running test with that
// message and the chunk, core or stage at work. A test that provokes GL errors on
// purpose says so with an ExpectGLErrors scope.
#pragma once

#include "OSGGLDebug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OSGTest
{

// While it lives, GL failures are what the test provokes: they are collected, not
// reported. Scopes nest; the innermost collects.
class ExpectGLErrors
{
  public:
    ExpectGLErrors() : _outer(current()) { current() = this; }
    ~ExpectGLErrors() { current() = _outer; }

    ExpectGLErrors(const ExpectGLErrors&)            = delete;
    ExpectGLErrors& operator=(const ExpectGLErrors&) = delete;

    const std::vector<OSG::GLDebugMessage>& messages() const { return _messages; }
    std::size_t                             count() const { return _messages.size(); }

    // Whether a collected message's text or origin contains `text`.
    bool saw(const std::string& text) const
    {
        for(const OSG::GLDebugMessage& m : _messages)
        {
            if(m.text.find(text) != std::string::npos || m.origin.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // What the mode's handler calls: collects into the innermost scope, else fails the test.
    static void onMessage(const OSG::GLDebugMessage& message)
    {
        if(!message.isFailure())
            return;
        if(ExpectGLErrors* expected = current())
            expected->_messages.push_back(message);
        else
            ADD_FAILURE() << message.toString();
    }

  private:
    static ExpectGLErrors*& current()
    {
        static ExpectGLErrors* scope = nullptr;
        return scope;
    }

    ExpectGLErrors*                  _outer;
    std::vector<OSG::GLDebugMessage> _messages;
};

namespace
{
// Switched on before main() runs, so every window of the program gets a debug context.
[[maybe_unused]] const bool glErrorsFailTests = (OSG::GLDebug::enable(&ExpectGLErrors::onMessage), true);
} // namespace

} // namespace OSGTest
