// Before a window's driver compiles a shader program, the program is tried: the helper
// (OSGShaderTrialProcess.h) compiles, links and draws it once with the same driver, version and
// profile as the window's context, under bounds of processor time, memory and stack. A program
// whose trial crashes the driver or passes a bound is not compiled: the window draws it with fixed
// function, as a program that does not compile, and the log says why. A program the driver rejects
// in its trial goes on to the window's own compile, which reports the driver's errors. Where no
// trial can be made (no helper, no context like the window's) no program is compiled.
//
// What hostile programs cost adds up in the run's total: refused trials whole, the helpers started
// in place of those they ended, and of accepted trials what passes an ordinary program's time.
// While the total is at its bound, programs are refused untried (a line of the log counts them);
// the clock gives the total back, so trials resume and a program loaded again is tried.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGShaderTrialProcess.h"

#include <cstddef>
#include <string>
#include <vector>

namespace OSG
{

namespace ShaderTrial
{

using ShaderTrialProcess::Shader;
using ShaderTrialProtocol::DrawnOver;
using ShaderTrialProtocol::Variable;

struct Verdict
{
    bool compile = true; // the program may reach the driver
    // Why not, for the log; empty for a program the total refused, which reportRefusals counts.
    std::string why;
};

// Whether the program of `shaders` may reach the driver of the context current on this thread, or
// draw there over `drawn` with the values of `variables`. The trial draws it as the window draws it:
// over `drawn`, setting `variables` in turn. Each program (its shaders' types and texts, in order,
// and the values of its variables) is tried once a run for each kind of context, and again for a
// draw of several times the primitives or more than twice the pixels its trials drew (up to what a
// trial draws); one the total refused is tried when asked for again once the total has come back.
// A program a request cannot carry (ShaderTrialProtocol::whyNotCarried) is refused untried.
OSG_SYSTEM_DLLMAPPING Verdict judge(const std::vector<Shader>& shaders, const DrawnOver& drawn,
                                    const std::vector<Variable>& variables);

// Logs one line counting the programs the total refused since the last such line, if any: when
// trials resume, and that those programs are tried once loaded again after that. A window calls
// it at each frame's end.
OSG_SYSTEM_DLLMAPPING void reportRefusals();

// The window drew the program of `shaders` with `variables` for longer than a frame may take
// (`why` says how long): it is not compiled again in this run, for `why`.
void refuse(const std::vector<Shader>& shaders, const std::vector<Variable>& variables, const std::string& why);

// What all trials of this run so far held the drawing thread: each trial's clock, less what the
// helper waited for a processor, or its processor time where that is more
// (ShaderTrialProcess::Trial::heldSeconds). A trial that ended on the clock counts its clock.
OSG_SYSTEM_DLLMAPPING double triedSeconds();

// A program's text was set: from now on the helper starts ahead of the first trial in each context
// a window starts or draws a frame in (startAhead). At the first program it starts at once: for
// the context current, else for the window that last described its context, else, where a window
// was made, before that window has a context (its process and the driver's set-up; the context
// follows when a window describes it).
void noteProgram();

// A window was made: where programs came before any window, the helper starts, and sets the driver
// up, while the window makes its context.
void noteWindow();

// Starts the helper for the context current on this thread ahead of its first trial (its start and
// context take some 0.1 s), once a program was noted; each context once. Before the first program
// it only describes the context, once, for noteProgram.
void startAhead();

// The stack the window compiles and links a program on: an eighth of the memory the process can
// count on, at least 512 MiB and at most 1 GiB. It is address space until the driver goes deep.
std::size_t compilerStackBytes();

// The processor time a trial may take.
double trialSeconds();

// The memory a trial may take above what the helper held before it: a quarter of the memory the
// process can count on, at most 2 GiB.
UInt64 trialMemoryBytes();

// The bound of the run's total, in seconds of processor time: while the total is past it, programs
// are refused untried.
OSG_SYSTEM_DLLMAPPING double totalBound();

// What the run's total holds now: the processor time hostile programs cost, less what the clock
// gave back.
OSG_SYSTEM_DLLMAPPING double totalSeconds();

// The processor time this run's trials took so far, all of them.
OSG_SYSTEM_DLLMAPPING double spentSeconds();

// The figures a run has unless a test sets its own (those the guide gives), before a sanitized
// build's factor (`slowdown`), which the bounds, the ordinary time and what the clock gives back
// are multiplied by.
struct Figures
{
    double trialSeconds       = 0; // a trial's processor time
    UInt64 trialMemoryBytes   = 0; // a trial's memory on this machine
    double totalSeconds       = 0; // the total's bound
    double ordinarySeconds    = 0; // an accepted trial's time not counted toward the total
    double recoveredPerSecond = 0; // what each second of the clock without a trial gives back
    double slowdown           = 1;
};
OSG_SYSTEM_DLLMAPPING Figures figures();

// For tests: trials of `seconds` and `memoryBytes`, a total of `totalSeconds`, trials bounded on
// the clock at `clockSeconds` (each 0 for the run's own; a sanitized build's slower helper gets them
// as it gets those), and the run's own ordinary time and recovery. The verdicts, the time the run's
// trials took and the total are forgotten.
OSG_SYSTEM_DLLMAPPING void setBoundsForTests(double seconds, UInt64 memoryBytes, double totalSeconds,
                                             double clockSeconds = 0);

// For tests, after setBoundsForTests: accepted trials count past `ordinarySeconds` (0: whole), and
// each second of the clock without a trial gives `recoveredPerSecond` of the total back (0: none).
OSG_SYSTEM_DLLMAPPING void setTotalForTests(double ordinarySeconds, double recoveredPerSecond);

} // namespace ShaderTrial

} // namespace OSG
