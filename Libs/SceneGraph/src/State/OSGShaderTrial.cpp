#include "OSGShaderTrial.h"

#include "OSGGL.h"
#include "OSGLog.h"
#include "OSGShaderTrialContext.h"
#include "OSGShaderTrialDrawState.h"
#include "OSGShaderTrialProcess.h"

#include "MachineMemory.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <list>
#include <mutex>
#include <set>
#include <utility>

// The sanitized builds (the tests' runs under AddressSanitizer or ThreadSanitizer) run the helper
// with the sanitizer's allocator under the driver: slower, and holding more.
#if defined(__SANITIZE_ADDRESS__)
#define OSG_SHADER_TRIAL_SLOWDOWN 3
#elif defined(__SANITIZE_THREAD__)
#define OSG_SHADER_TRIAL_SLOWDOWN 5
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSG_SHADER_TRIAL_SLOWDOWN 3
#elif __has_feature(thread_sanitizer)
#define OSG_SHADER_TRIAL_SLOWDOWN 5
#endif
#endif
#ifndef OSG_SHADER_TRIAL_SLOWDOWN
#define OSG_SHADER_TRIAL_SLOWDOWN 1
#endif

namespace OSG
{

namespace ShaderTrial
{

namespace
{

// The processor time of a trial: more than four times the heaviest compile, link and first draw of
// the public corpus measured alone (bench/shadertrial/corpus: piglit's predication on a large
// array, 6.9 s; 8.8 s beside other work), and room for the sum of 600,000 terms (14 to 16 s).
constexpr double TrialSeconds = 30;

// What hostile programs may cost a run before later programs are refused untried: the whole of each
// refused trial (a crash, a bound passed), the start of the helper that takes the place of the one
// it ended (its context and the driver's set-up: 0.13 s of processor time on llvmpipe, 0.5 s
// beside a loaded machine's work), and of each accepted trial the time past OrdinarySeconds. A
// scene of programs that each take their trial to the bound costs three or four trials, one of
// crashing programs some hundreds of crashes; the rest are refused at once. Ordinary programs add
// nothing, however many: on a cold shader cache the trials of 2,000 small lit programs took 209 s
// (bench/shadertrial's ShaderFirstFrame, a loaded machine), those of colour maps of nine tables
// of 256 colours 0.3 to 0.4 s each.
constexpr double TotalSeconds = 90;

// What an ordinary program's accepted trial takes: the public corpus' compile, link and first draw
// took a median of 81 ms, 0.36 s at the 99th percentile and 6.9 to 9 s at most (one of piglit's
// tests, made to be heavy); a full-screen pass drawn at 1000 x 400 pixels 0.5 s on llvmpipe. The
// rest of a longer trial counts toward the total: 200 programs just under the trial's bound
// would otherwise cost 100 minutes.
constexpr double OrdinarySeconds = 5;

// What the clock gives back of the total, each second in which no trial runs: a quarter of a
// second. Hostile programs that come a few at a time (a scene that shows them frame after frame)
// so hold the drawing thread at most a fifth of the time, and a full total comes back in six
// minutes. After a hostile file has met the total, the trials resume within the time the last
// trial took past the total, four times over (at most two minutes, mostly seconds): a good program
// loaded after it draws. What the total refused meanwhile draws once it is loaded again.
constexpr double RecoveredPerSecond = 0.25;

// What the window's compile may need below the stack the trial had: the driver's frames above
// the compile differ between the two (the window compiles from its drawing code).
constexpr std::size_t CompileStackMargin = std::size_t(32) << 20;

// The least stack a draw is tried on, and what the window's draw may take below the point the
// trial was asked from: an eighth of what is left there, at least 256 KiB.
constexpr std::size_t LeastDrawStack = std::size_t(256) << 10;

// The stack a thread has left below the caller, 0 when it cannot be told (the caller runs on a
// stack of its own).
std::size_t stackLeftHere()
{
    pthread_attr_t attributes;
    if(::pthread_getattr_np(::pthread_self(), &attributes) != 0)
        return 0;
    void*       low  = nullptr;
    std::size_t size = 0;
    const bool  told = ::pthread_attr_getstack(&attributes, &low, &size) == 0;
    ::pthread_attr_destroy(&attributes);
    volatile char here   = 0;
    const char*   at     = const_cast<const char*>(&here);
    const char*   bottom = static_cast<const char*>(low);
    if(!told || at <= bottom || at > bottom + size)
        return 0;
    return static_cast<std::size_t>(at - bottom);
}

std::size_t drawStackBytes()
{
    std::size_t left = stackLeftHere();
    // A thread's usual stack, for one that cannot be told.
    if(left == 0)
        left = std::size_t(8) << 20;
    const std::size_t margin = std::max(left / 8, LeastDrawStack);
    return std::max(left > margin ? left - margin : 0, LeastDrawStack);
}

// What a trial drew over, for each kind of primitive a program was tried on (primitiveKind): a
// program drawn over points and over triangles is tried for each.
class Tried
{
  public:
    // Whether a trial over what is kept speaks for a draw over `drawn`: one of its kind, over at
    // most GrowthOfPrimitives times the primitives and GrowthOfPixels times the pixels, each as far
    // as a trial draws them (MostPrimitives, MostPixels).
    bool covers(const DrawnOver& drawn) const
    {
        const DrawnOver* tried = find(drawn.mode);
        return tried != nullptr && primitivesOf(drawn) <= GrowthOfPrimitives * primitivesOf(*tried) &&
               pixelsOf(drawn) <= GrowthOfPixels * pixelsOf(*tried);
    }

    // What a trial for `drawn` draws over: the most primitives and the largest viewport of `drawn`
    // and what was tried for its kind.
    DrawnOver grown(const DrawnOver& drawn) const
    {
        DrawnOver        grown = drawn;
        const DrawnOver* tried = find(drawn.mode);
        if(tried == nullptr)
            return grown;
        grown.primitives = std::max(drawn.primitives, tried->primitives);
        if(pixelsOf(*tried) > pixelsOf(drawn))
        {
            grown.width  = tried->width;
            grown.height = tried->height;
        }
        return grown;
    }

    void add(const DrawnOver& drawn)
    {
        for(DrawnOver& tried : _tried)
        {
            if(ShaderTrialProtocol::primitiveKind(tried.mode) == ShaderTrialProtocol::primitiveKind(drawn.mode))
            {
                tried = grownOver(tried, drawn);
                return;
            }
        }
        _tried.push_back(drawn);
    }

  private:
    // A draw of several times the primitives of its trial, or of more than twice its pixels, is
    // tried again: a program's cost follows its primitives (its vertex and geometry stages) and its
    // pixels, and a cheap first draw would otherwise decide for a dear later one.
    static constexpr UInt64 GrowthOfPrimitives = 4;
    static constexpr UInt64 GrowthOfPixels     = 2;

    static UInt64 primitivesOf(const DrawnOver& drawn)
    {
        return std::clamp<UInt64>(drawn.primitives, 1, ShaderTrialProtocol::MostPrimitives);
    }

    static UInt64 pixelsOf(const DrawnOver& drawn)
    {
        return std::clamp<UInt64>(UInt64(std::max(drawn.width, 1)) * UInt64(std::max(drawn.height, 1)), 1,
                                  ShaderTrialProtocol::MostPixels);
    }

    static DrawnOver grownOver(const DrawnOver& tried, const DrawnOver& drawn)
    {
        DrawnOver grown  = pixelsOf(drawn) > pixelsOf(tried) ? drawn : tried;
        grown.primitives = std::max(tried.primitives, drawn.primitives);
        return grown;
    }

    const DrawnOver* find(UInt32 mode) const
    {
        for(const DrawnOver& tried : _tried)
        {
            if(ShaderTrialProtocol::primitiveKind(tried.mode) == ShaderTrialProtocol::primitiveKind(mode))
                return &tried;
        }
        return nullptr;
    }

    std::vector<DrawnOver> _tried;
};

// What each program's trial said, by its context, texts and values, and what it was drawn over: a
// program built again (in another window, or after an edit undone) is not tried again unless it is
// drawn over far more.
class Verdicts
{
  public:
    struct Verdict
    {
        std::string why; // empty for a program let through
        Tried       tried;
    };

    // The verdict kept for `key`, null for none.
    Verdict* find(const std::string& key)
    {
        for(auto it = _entries.begin(); it != _entries.end(); ++it)
        {
            if(it->first == key)
            {
                _entries.splice(_entries.begin(), _entries, it);
                return &_entries.front().second;
            }
        }
        return nullptr;
    }

    void add(const std::string& key, const std::string& why, const DrawnOver* drawn = nullptr)
    {
        Verdict* verdict = find(key);
        if(verdict == nullptr)
        {
            // The texts kept stay within some MiB.
            if(key.size() > MostBytes / 4)
                return;
            _entries.emplace_front(key, Verdict());
            _bytes += key.size();
            verdict = &_entries.front().second;
        }
        verdict->why = why;
        if(drawn != nullptr)
            verdict->tried.add(*drawn);
        while(_bytes > MostBytes || _entries.size() > MostEntries)
        {
            _bytes -= _entries.back().first.size();
            _entries.pop_back();
        }
    }

    void clear()
    {
        _entries.clear();
        _bytes = 0;
    }

  private:
    static constexpr std::size_t MostBytes   = std::size_t(64) << 20;
    static constexpr std::size_t MostEntries = 4096;

    std::list<std::pair<std::string, Verdict>> _entries;
    std::size_t                                _bytes = 0;
};

double clockNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Run
{
    std::mutex mutex;
    Verdicts   verdicts;
    // The contexts the helper was started ahead for, and those described at a window's start.
    std::set<const void*> aheadOf;
    std::set<const void*> describedWindows;
    // The context of the window that described its own last: the helper starts for it when the
    // first program comes while no context is current.
    ShaderTrialContext::Description lastWindow;
    double                          seconds = 0;          // the processor time the run's trials took
    double                          total   = 0;          // what hostile programs cost, less what the clock gave back
    double                          totalAt = clockNow(); // the clock the total was last given back at
    // Programs the total refused that no line of the log counted yet.
    std::atomic<std::size_t> uncounted{0};
    double                   tried              = 0; // what every trial held the drawing thread, never reset by tests
    double                   trialSecondsSet    = 0;
    UInt64                   trialMemorySet     = 0;
    double                   trialClockSet      = 0;
    double                   totalSecondsSet    = 0;
    double                   ordinarySeconds    = OrdinarySeconds;
    double                   recoveredPerSecond = RecoveredPerSecond;

    // Gives back what the clock has since the total was last given back (the mutex held).
    void recover()
    {
        const double now = clockNow();
        total            = std::max(0.0, total - (now - totalAt) * recoveredPerSecond * OSG_SHADER_TRIAL_SLOWDOWN);
        totalAt          = now;
    }
};

Run& run()
{
    static Run* const r = new Run;
    return *r;
}

// What `trial` costs toward the total (the mutex held). A refused trial counts its clock where that
// is more than its processor time (less what the helper waited for a processor): a helper that
// works a little and often holds the drawing thread to the clock's bound for a fraction of a second
// of processor time.
double hostileCost(const Run& r, const ShaderTrialProcess::Trial& trial)
{
    double cost = trial.restartSeconds;
    switch(trial.outcome)
    {
    case ShaderTrialProcess::Trial::Refused:
        cost += std::max(trial.seconds, trial.clockSeconds);
        break;
    case ShaderTrialProcess::Trial::Drawn:
    case ShaderTrialProcess::Trial::NotCompiled:
    case ShaderTrialProcess::Trial::NotLinked:
        cost += std::max(0.0, trial.seconds - r.ordinarySeconds * OSG_SHADER_TRIAL_SLOWDOWN);
        break;
    case ShaderTrialProcess::Trial::NotTried:
        // The helper's own faults say nothing of the program.
        break;
    }
    return cost;
}

std::string keyOf(const ShaderTrialContext::Description& context, const std::vector<Shader>& shaders,
                  const std::vector<Variable>& variables)
{
    std::string key = context.key();
    for(const Shader& shader : shaders)
    {
        const std::string& text = shader.text != nullptr ? *shader.text : std::string();
        key += '\n' + std::to_string(shader.type) + ' ' + std::to_string(text.size()) + ':' + text;
    }
    // The values the trial drew with: a program the window draws with others is tried again.
    for(const Variable& variable : variables)
    {
        key += '\n' + std::to_string(variable.name.size()) + ':' + variable.name;
        key.append(reinterpret_cast<const char*>(&variable.kind), 1);
        key.append(reinterpret_cast<const char*>(&variable.count), 1);
        key.append(reinterpret_cast<const char*>(&variable.integer), sizeof(variable.integer));
        key.append(reinterpret_cast<const char*>(variable.reals), sizeof(variable.reals));
    }
    return key;
}

std::string secondsText(double seconds)
{
    return std::to_string(static_cast<long>(std::ceil(seconds))) + " s";
}

// Whether a program's text was set, and how many windows were made.
std::atomic<bool>        programsNoted{false};
std::atomic<std::size_t> windowsMade{0};

} // namespace

void noteProgram()
{
    if(programsNoted.exchange(true))
    {
        startAhead();
        return;
    }
    // The first program: where no context is current, the helper starts for the last window that
    // told its context, or before any window did where a window was made (a scene read before the
    // window is shown). A program that makes no window starts no helper.
    if(ShaderTrialContext::currentContext() != nullptr)
    {
        startAhead();
        return;
    }
    ShaderTrialContext::Description window;
    {
        Run&                        r = run();
        std::lock_guard<std::mutex> lock(r.mutex);
        window = r.lastWindow;
    }
    if(window.kind != 0)
        ShaderTrialProcess::startAhead(window);
    else if(windowsMade > 0)
        ShaderTrialProcess::startProcessAhead();
}

void noteWindow()
{
    // The first window of a program whose programs came first.
    if(windowsMade++ == 0 && programsNoted)
        ShaderTrialProcess::startProcessAhead();
}

void startAhead()
{
    const void* const current = ShaderTrialContext::currentContext();
    if(current == nullptr)
        return;
    Run& r = run();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if(r.aheadOf.count(current) != 0 || (!programsNoted && r.describedWindows.count(current) != 0))
            return;
    }
    ShaderTrialContext::Description context;
    std::string                     why;
    const bool                      described = ShaderTrialContext::describeCurrent(context, why);
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.describedWindows.insert(current);
        if(described)
            r.lastWindow = context;
        if(!programsNoted || !r.aheadOf.insert(current).second)
            return;
    }
    if(described)
        ShaderTrialProcess::startAhead(context);
}

std::size_t compilerStackBytes()
{
    const UInt64 eighth = ::Util::machineMemoryBytes() / 8;
    return static_cast<std::size_t>(std::clamp<UInt64>(eighth, UInt64(512) << 20, UInt64(1) << 30));
}

double trialSeconds()
{
    const double set = run().trialSecondsSet;
    return (set > 0 ? set : TrialSeconds) * OSG_SHADER_TRIAL_SLOWDOWN;
}

UInt64 trialMemoryBytes()
{
    const UInt64 set = run().trialMemorySet;
    return (set > 0 ? set : figures().trialMemoryBytes) * OSG_SHADER_TRIAL_SLOWDOWN;
}

double totalBound()
{
    const double set = run().totalSecondsSet;
    return (set > 0 ? set : TotalSeconds) * OSG_SHADER_TRIAL_SLOWDOWN;
}

double triedSeconds()
{
    Run&                        r = run();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.tried;
}

void refuse(const std::vector<Shader>& shaders, const std::vector<Variable>& variables, const std::string& why)
{
    ShaderTrialContext::Description context;
    std::string                     not_;
    if(!ShaderTrialContext::describeCurrent(context, not_))
        return;
    Run&                        r = run();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.verdicts.add(keyOf(context, shaders, variables), why);
}

Verdict judge(const std::vector<Shader>& shaders, const DrawnOver& drawn, const std::vector<Variable>& variables)
{
    ShaderTrialContext::Description context;
    std::string                     why;
    if(!ShaderTrialContext::describeCurrent(context, why))
        return {false, "no trial by the driver can be made: " + why};
    const std::string key  = keyOf(context, shaders, variables);
    Run&              r    = run();
    DrawnOver         over = drawn;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if(const Verdicts::Verdict* kept = r.verdicts.find(key))
        {
            if(!kept->why.empty() || kept->tried.covers(drawn))
                return {kept->why.empty(), kept->why};
            // Drawn over far more than its trial: tried again, over the most it was drawn over.
            over = kept->tried.grown(drawn);
        }
        r.recover();
        // Counted in a line of its own (reportRefusals), not tried and not kept: loaded again once
        // the total has come back, it is tried.
        if(r.total >= totalBound())
        {
            ++r.uncounted;
            return {false, std::string()};
        }
    }
    ShaderTrialProcess::Request request;
    for(const Shader& shader : shaders)
        request.shaders.push_back({shader.type, shader.text != nullptr ? *shader.text : std::string()});
    request.drawn     = over;
    request.variables = variables;
    // A program its request cannot carry is refused here: the helper would take the request for a
    // broken one and end, and the programs after it would find no helper.
    why = ShaderTrialProtocol::whyNotCarried(request);
    if(!why.empty())
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.verdicts.add(key, why);
        return {false, why};
    }
    // The trial draws in what the window draws in (its buffers' formats, tests and blending).
    if(context.api == ShaderTrialContext::OpenGL && context.major >= 3)
        request.draw = ShaderTrialDrawState::read(context.profile == 0 ||
                                                  (context.profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0);
    // The trial's stacks are the window's, less what the window's own frames may take.
    request.compileStackBytes = compilerStackBytes() - CompileStackMargin;
    request.drawStackBytes    = drawStackBytes();
    ShaderTrialProcess::Bounds bounds;
    bounds.seconds                        = trialSeconds();
    bounds.memoryBytes                    = trialMemoryBytes();
    bounds.clockSeconds                   = r.trialClockSet * OSG_SHADER_TRIAL_SLOWDOWN;
    const ShaderTrialProcess::Trial trial = ShaderTrialProcess::tryProgram(context, request, bounds);
    std::lock_guard<std::mutex>     lock(r.mutex);
    r.seconds += trial.seconds;
    r.tried += trial.heldSeconds;
    r.total += hostileCost(r, trial);
    // The clock gives nothing back for the time a trial held the drawing thread.
    r.totalAt = clockNow();
    switch(trial.outcome)
    {
    case ShaderTrialProcess::Trial::Drawn:
    case ShaderTrialProcess::Trial::NotCompiled:
    case ShaderTrialProcess::Trial::NotLinked:
        r.verdicts.add(key, std::string(), &over);
        return {true, std::string()};
    case ShaderTrialProcess::Trial::Refused:
        r.verdicts.add(key, trial.why);
        return {false, trial.why};
    case ShaderTrialProcess::Trial::NotTried:
        break;
    }
    return {false, trial.why};
}

void reportRefusals()
{
    Run& r = run();
    if(r.uncounted == 0)
        return;
    double back = 0;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.recover();
        back = (r.total - totalBound()) / (r.recoveredPerSecond * OSG_SHADER_TRIAL_SLOWDOWN);
    }
    const std::size_t count = r.uncounted.exchange(0);
    if(count == 0)
        return;
    // A second more than the clock's figure, so that the time the line tells is never short.
    const std::string when = back < 0              ? std::string("now")
                             : std::isfinite(back) ? "in " + secondsText(back + 1)
                                                   : std::string("no more in this run");
    SWARNING << "ShaderTrial: " << count << (count == 1 ? " shader program is" : " shader programs are")
             << " not tried, nor compiled, and drawn with fixed function: the trials of hostile programs (crashes, "
                "bounds passed, time past what an ordinary program takes) cost more than "
             << secondsText(totalBound()) << " of processor time lately. Programs are tried again " << when
             << ", and these when they are loaded again after that." << std::endl;
}

double spentSeconds()
{
    Run&                        r = run();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.seconds;
}

double totalSeconds()
{
    Run&                        r = run();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.recover();
    return r.total;
}

Figures figures()
{
    Figures f;
    f.trialSeconds       = TrialSeconds;
    f.trialMemoryBytes   = std::min<UInt64>(::Util::machineMemoryBytes() / 4, UInt64(2) << 30);
    f.totalSeconds       = TotalSeconds;
    f.ordinarySeconds    = OrdinarySeconds;
    f.recoveredPerSecond = RecoveredPerSecond;
    f.slowdown           = OSG_SHADER_TRIAL_SLOWDOWN;
    return f;
}

void setBoundsForTests(double seconds, UInt64 memoryBytes, double totalSeconds, double clockSeconds)
{
    Run&                        r = run();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.trialSecondsSet    = seconds;
    r.trialMemorySet     = memoryBytes;
    r.trialClockSet      = clockSeconds;
    r.totalSecondsSet    = totalSeconds;
    r.ordinarySeconds    = OrdinarySeconds;
    r.recoveredPerSecond = RecoveredPerSecond;
    r.seconds            = 0;
    r.total              = 0;
    r.totalAt            = clockNow();
    r.uncounted          = 0;
    r.verdicts.clear();
}

void setTotalForTests(double ordinarySeconds, double recoveredPerSecond)
{
    Run&                        r = run();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.recover();
    r.ordinarySeconds    = ordinarySeconds;
    r.recoveredPerSecond = recoveredPerSecond;
}

} // namespace ShaderTrial

} // namespace OSG
