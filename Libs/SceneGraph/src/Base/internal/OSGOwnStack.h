// Runs a job on the calling thread but on a stack of its own: for code that recurses deeper
// than a thread's stack allows and must stay on the thread that calls it (the OpenGL
// driver's compiler works for the context current on that thread).
#pragma once

#include <cstddef>
#include <functional>

namespace OSG
{

// Runs `job` on a stack of `bytes` and returns once the job has returned. The stack is
// address space only until the job goes deep; a guard page below it ends the process on an
// overflow instead of letting it write into other memory. When no such stack can be had
// (the address space is limited), the job runs on the thread's own stack. Nothing may
// leave the job by an exception or a long jump.
void runOnOwnStack(std::size_t bytes, const std::function<void()>& job);

// As runOnOwnStack, but when no such stack can be had the job is not run: false.
bool tryRunOnOwnStack(std::size_t bytes, const std::function<void()>& job);

} // namespace OSG
