#pragma once
// Test plug-ins for the main window record the calls the window makes on them. The tests read the
// record through this interface (found by dynamic_cast on the instance); every call is logged too,
// as "TestCall <plug-in> <call>", so the order of calls across plug-ins shows in the log.

#include "Logger.h"
#include "VyrExport.h"

#include <string>
#include <vector>

class VYR_INTERFACE ITestCallRecorder
{
public:
    virtual ~ITestCallRecorder() = default;
    virtual std::vector<std::string> calls() const = 0;
    virtual void clearCalls() = 0;
};

class TestCallRecorder : public ITestCallRecorder
{
public:
    explicit TestCallRecorder(std::string owner)
        : m_owner(std::move(owner))
    {}
    std::vector<std::string> calls() const override { return m_calls; }
    void clearCalls() override { m_calls.clear(); }

protected:
    void record(const std::string& call)
    {
        m_calls.push_back(call);
        VLOG_INFO << "TestCall " << m_owner << " " << call;
    }

private:
    std::string m_owner;
    std::vector<std::string> m_calls;
};
