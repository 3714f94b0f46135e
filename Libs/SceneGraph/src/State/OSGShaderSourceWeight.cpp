#include "OSGShaderSourceWeight.h"

#include "OSGSaturatedCount.h"
#include "OSGShaderCompilerRates.h"
#include "OSGShaderDriverRates.h"
#include "OSGShaderMacroBound.h"
#include "OSGShaderSourceText.h"
#include "OSGShaderWeighProcess.h"

#include "OSGLog.h"

#include "MachineMemory.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <utility>

// The sanitized builds (the tests' runs under AddressSanitizer or ThreadSanitizer) run the helper
// slower: AddressSanitizer's took 2.2 to 2.5 times as long for the sum of 600,000 terms.
#if defined(__SANITIZE_ADDRESS__)
#define OSG_SHADER_WEIGHT_SLOWDOWN 3
#elif defined(__SANITIZE_THREAD__)
#define OSG_SHADER_WEIGHT_SLOWDOWN 5
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSG_SHADER_WEIGHT_SLOWDOWN 3
#elif __has_feature(thread_sanitizer)
#define OSG_SHADER_WEIGHT_SLOWDOWN 5
#endif
#endif
#ifndef OSG_SHADER_WEIGHT_SLOWDOWN
#define OSG_SHADER_WEIGHT_SLOWDOWN 1
#endif

namespace OSG
{

namespace
{

using namespace ShaderCompilerRates;

using SaturatedCount::add;
using SaturatedCount::mul;

std::string mib(UInt64 bytes)
{
    return std::to_string((bytes + (UInt64(1) << 20) - 1) >> 20) + " MiB";
}

std::string secondsText(double seconds)
{
    return seconds >= 1e6 ? "a million s or more" : std::to_string(static_cast<UInt64>(std::ceil(seconds))) + " s";
}

// Stages weighed before, by their texts: a program built again (in another context, or after an
// edit undone) is not sent to the helper again.
class Weighed
{
  public:
    bool find(const std::string& key, StageNeed& need)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for(auto it = _entries.begin(); it != _entries.end(); ++it)
        {
            if(it->first == key)
            {
                need = it->second;
                _entries.splice(_entries.begin(), _entries, it);
                return true;
            }
        }
        return false;
    }

    void add(const std::string& key, const StageNeed& need)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The texts kept stay within a few MiB.
        if(key.size() > MostBytes / 4)
            return;
        _entries.emplace_front(key, need);
        _bytes += key.size();
        while(_bytes > MostBytes || _entries.size() > MostEntries)
        {
            _bytes -= _entries.back().first.size();
            _entries.pop_back();
        }
    }

  private:
    static constexpr std::size_t MostBytes   = std::size_t(8) << 20;
    static constexpr std::size_t MostEntries = 256;

    std::mutex                                   _mutex;
    std::list<std::pair<std::string, StageNeed>> _entries;
    std::size_t                                  _bytes = 0;
};

Weighed& weighed()
{
    static Weighed w;
    return w;
}

const std::string& textOf(const std::string* text)
{
    static const std::string none;
    return text != nullptr ? *text : none;
}

std::string keyOf(const ShaderStageTexts& stage)
{
    std::string key(1, char('0' + int(stage.stage)));
    for(const std::string* text : stage.texts)
    {
        const std::string& t = textOf(text);
        key += std::to_string(t.size()) + ':' + t;
    }
    return key;
}

// What a stage's arrays make the driver hold and lower (OSGShaderDriverRates.h), and what they
// are, for a refusal.
struct Held
{
    UInt64      bytes        = 0;
    UInt64      microseconds = 0;
    std::string what;
};

Held heldBy(const StageWeighing& weighing)
{
    using ShaderDriverRates::Form;
    using ShaderDriverRates::weightOf;
    const UInt64 temporary = weighing.temporaryComponents, other = weighing.otherComponents;
    Held         held;
    held.bytes =
        add(mul(temporary, weightOf(Form::TemporaryComponentBytes)), mul(other, weightOf(Form::OtherComponentBytes)));
    held.microseconds = add(mul(temporary, weightOf(Form::TemporaryComponentMicroseconds)),
                            mul(other, weightOf(Form::OtherComponentMicroseconds)));
    held.what         = "its arrays hold " + std::to_string(add(temporary, other)) + " components (" +
                std::to_string(temporary) + " of them in arrays it writes, which the driver lowers)";
    return held;
}

} // namespace

std::size_t compilerStackRoom()
{
    const UInt64 eighth = ::Util::machineMemoryBytes() / 8;
    const UInt64 whole  = std::max<UInt64>(2 * CompilerStackBytes, std::min<UInt64>(eighth, UInt64(1) << 30));
    return static_cast<std::size_t>(whole - CompilerStackBytes);
}

UInt64 compilerMemoryRoom()
{
    return ::Util::machineMemoryBytes() / 4;
}

UInt64 handledTokens(const MacroExpansionBound& bound)
{
    return bound.work > bound.written ? bound.work - bound.written : 0;
}

double preprocessorSeconds(const MacroExpansionBound& bound)
{
    return double(handledTokens(bound)) * PreprocessorTokenSeconds +
           double(bound.expansions) * PreprocessorExpansionSeconds + double(bound.scans) * PreprocessorScanSeconds;
}

double frontEndSeconds(const MacroExpansionBound& bound)
{
    return OSG_SHADER_WEIGHT_SLOWDOWN *
           (FrontEndSeconds + double(add(bound.work, bound.expansions)) / FrontEndTokensPerSecond);
}

StageNeed weighShaderStage(const ShaderStageTexts& stage)
{
    StageNeed need;
    if(stage.texts.empty())
        return need;
    const std::string key = keyOf(stage);
    if(weighed().find(key, need))
        return need;

    // What the macros can make the preprocessors do, before anything expands them.
    ShaderWeighProcess::Request request;
    request.stage = stage.stage;
    // The texts are preprocessed one after another.
    MacroExpansionBound all;
    for(const std::string* text : stage.texts)
    {
        ShaderSource::Names       names;
        ShaderSourceText          read(textOf(text), names);
        const MacroExpansionBound bound = boundMacroExpansion(read);
        if(!bound.unbounded.empty())
        {
            need.refused = bound.unbounded;
            return need;
        }
        all.tokens     = add(all.tokens, bound.tokens);
        all.work       = add(all.work, bound.work);
        all.expansions = add(all.expansions, bound.expansions);
        all.scans      = add(all.scans, bound.scans);
        all.nesting    = std::max(all.nesting, bound.nesting);
        all.held       = std::max(all.held, bound.held);
        all.written    = add(all.written, bound.written);
        request.texts.push_back(std::move(read.plain));
    }
    const UInt64 tokens = all.tokens, work = all.work, held = all.held, nesting = all.nesting;
    // The preprocessors copy what expansion adds to the text (arguments, rescans) and hold the
    // largest expansion whole; the front end holds a tree of every token.
    const UInt64 room       = compilerMemoryRoom();
    const UInt64 preprocess = add(mul(handledTokens(all), PreprocessorWorkBytes), mul(held, PreprocessorTokenBytes));
    if(preprocess > room)
    {
        need.refused = "its macros can expand to " + std::to_string(tokens) + " tokens, copying " +
                       std::to_string(work) + " and holding " + std::to_string(held) +
                       " at once on the way, which would take the preprocessors " + mib(preprocess) +
                       " of memory, more than the " + mib(room) + " a compile may have";
        return need;
    }
    const UInt64 frontEnd = mul(tokens, FrontEndTokenBytes);
    if(frontEnd > room)
    {
        need.refused = "it comes to " + std::to_string(tokens) +
                       " tokens once its macros are expanded, which the "
                       "front end would take " +
                       mib(frontEnd) + " of memory to read (the driver more), more than the " + mib(room) +
                       " a compile may have";
        return need;
    }
    // The driver's preprocessor runs on the drawing thread: its time is bounded before it starts.
    const double seconds = preprocessorSeconds(all);
    if(seconds > PreprocessorSeconds)
    {
        need.refused = "its macros would hold the driver's preprocessor for about " + secondsText(seconds) +
                       " of processor time (" + std::to_string(all.expansions) + " macro names met, each a search " +
                       "of the macros being expanded: " + std::to_string(all.scans) + " entries read, and " +
                       std::to_string(handledTokens(all)) + " tokens handled), more than the " +
                       secondsText(PreprocessorSeconds) + " a compile may take there";
        return need;
    }
    const UInt64 stackRoom  = compilerStackRoom();
    const UInt64 macroStack = mul(nesting, MacroNesting);
    if(macroStack > stackRoom)
    {
        need.refused = "its macros nest " + std::to_string(nesting) +
                       " invocations deep in one another's "
                       "arguments, which could take the preprocessors " +
                       mib(macroStack) + " of stack, more than the " + mib(stackRoom) + " they may have";
        return need;
    }

    // The front end reads the stage in the helper, on a stack as deep as its trees can be.
    request.memoryBytes          = room;
    request.stackBytes           = add(add(FrontEndStackBytes, mul(tokens, FrontEndStackPerToken)), macroStack);
    request.seconds              = frontEndSeconds(all);
    request.stackRoom            = stackRoom;
    const StageWeighing weighing = ShaderWeighProcess::weigh(request);
    if(weighing.failed)
    {
        need.refused = "it could not be weighed (" + weighing.note + ")";
        return need;
    }
    need.stackBytes          = std::max(weighing.stackBytes, macroStack);
    need.nodes               = weighing.nodes;
    need.temporaryComponents = weighing.temporaryComponents;
    need.otherComponents     = weighing.otherComponents;
    // What the driver holds first: a call tree that explodes also deepens what its calls leave in
    // the globals. Its memory holds the nodes beside what the arrays hold.
    const UInt64 nodeBytes = mul(need.nodes, NodeBytes);
    const Held   arrays    = heldBy(weighing);
    if(add(nodeBytes, arrays.bytes) > room && nodeBytes >= arrays.bytes)
    {
        need.refused = "its functions come to " + std::to_string(need.nodes) +
                       " nodes once every call is inlined, which would take the driver's compiler " +
                       mib(add(nodeBytes, arrays.bytes)) + " of memory, more than the " + mib(room) +
                       " a compile may have";
    }
    else if(add(nodeBytes, arrays.bytes) > room)
        need.refused = arrays.what + ", which would take the driver's compiler " + mib(add(nodeBytes, arrays.bytes)) +
                       " of memory, more than the " + mib(room) + " a compile may have";
    else if(arrays.microseconds > UInt64(DeclaredSeconds * 1e6))
    {
        need.refused = arrays.what + ", which the driver's compiler would take about " +
                       std::to_string(arrays.microseconds / 1000000) +
                       " s of processor time to lower at the program's first draw, more than the " +
                       std::to_string(int(DeclaredSeconds)) + " s it may take for them";
    }
    else if(need.stackBytes > stackRoom)
    {
        need.refused = "its expressions, chains of statements and calls could take the driver's compiler " +
                       mib(add(CompilerStackBytes, need.stackBytes)) + " of stack, more than the " +
                       mib(CompilerStackBytes + stackRoom) + " it may have";
    }
    weighed().add(key, need);
    return need;
}

std::size_t compilerStackFor(const std::string& program, const std::vector<ShaderStageTexts>& stages)
{
    UInt64 heaviest = 0;
    for(const ShaderStageTexts& stage : stages)
    {
        const StageNeed need = weighShaderStage(stage);
        if(!need.refused.empty())
        {
            SWARNING << "ShaderProgramChunk: the " << stage.name << " shader of " << program
                     << " is not compiled: " << cutForLog(need.refused, 400) << "; drawing with fixed function."
                     << std::endl;
            return 0;
        }
        heaviest = std::max(heaviest, need.stackBytes);
    }
    return CompilerStackBytes + static_cast<std::size_t>(heaviest);
}

} // namespace OSG
