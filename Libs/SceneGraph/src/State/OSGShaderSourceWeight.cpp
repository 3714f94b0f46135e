#include "OSGShaderSourceWeight.h"

#include "OSGShaderSourceTokens.h"

#include "OSGLog.h"

#include "MachineMemory.h"

#include <algorithm>
#include <unordered_map>

namespace OSG
{

namespace
{

using namespace ShaderSource;

// Counts saturate here, far above any stack, so that a program that doubles a term a hundred
// times does not wrap around.
constexpr UInt64 Saturated = UInt64(1) << 60;

// The most definitions a loop of names may hold to be weighed (in as many rounds over all of
// them): a few overloads, or the two branches of a version's names, need a handful.
constexpr std::size_t MaxLoopDefinitions = 32;
// And the most tokens those rounds may read: 2^26 add less than a second to the weighing (a 16 MiB
// source of 31 overloads would read 500 million); real loops read a few thousand.
constexpr UInt64 MaxLoopTokens = UInt64(1) << 26;

// The most functions a macro's name may hand on to the names its expansion could give them (a
// name in a branch of its own gives one function to a few names).
constexpr std::size_t MaxRenamedFunctions = 4096;

UInt64 add(UInt64 a, UInt64 b)
{
    return std::min(Saturated, a + b);
}

UInt64 mul(UInt64 a, UInt64 b)
{
    if(a == 0 || b == 0)
        return 0;
    return a > Saturated / b ? Saturated : a * b;
}

// The weight of some tokens as a function of the weight of the arguments of the macro they
// are the body of: c + k * arguments.
struct Form
{
    UInt64 c = 0;
    UInt64 k = 0;
};

void addTo(Form& to, const Form& what)
{
    to.c = add(to.c, what.c);
    to.k = add(to.k, what.k);
}

struct Function
{
    Token       name  = 0;
    std::size_t begin = 0, end = 0; // in programTokens: from the "(" of the parameters to the "}"
};

// What a name stands for, over all its definitions: an object-like macro of weight `object`,
// and a call (a function, or a function-like macro) of form `call` applied to its arguments.
struct Weights
{
    bool   hasObject   = false;
    bool   hasCall     = false;
    bool   callIsMacro = false;
    UInt64 object      = 0;
    Form   call;
};

struct Meaning
{
    std::vector<std::size_t> macros;
    std::vector<std::size_t> functions;
    Weights                  weights;
    // A macro whose expansion may end a function's header (its parameters), so that a block
    // after it makes a function the search cannot see.
    bool mayEndHeader = false;
    // Why the name cannot be weighed, should a program use it; its weight is then Saturated.
    std::string problem;
};

class Weigher
{
  public:
    ShaderSourceWeight weigh(const std::vector<const std::string*>& texts)
    {
        for(const std::string* text : texts)
            _src.add(text != nullptr ? *text : std::string());
        findFunctions();
        for(std::size_t i = 0; i < _src.macros.size(); ++i)
            meaningOf(_src.macros[i].name).macros.push_back(i);
        for(std::size_t i = 0; i < _functions.size(); ++i)
            meaningOf(_functions[i].name).functions.push_back(i);
        giveRenamedFunctions();
        resolveAll();

        ShaderSourceWeight result;
        UInt64             heaviest = 0;
        for(const Function& f : _functions)
        {
            // Every function is compiled, whether a program calls it or not.
            const Meaning& m = _meanings[f.name];
            heaviest         = std::max(heaviest, m.problem.empty() ? m.weights.call.c : Saturated);
            if(!m.problem.empty())
                fail(m.problem);
        }
        // What lies outside the functions (global initializers, which the linker moves into
        // main, and whatever a macro hides from the search for functions).
        UInt64      outside = 0;
        std::size_t from    = 0;
        for(const Function& f : _functions)
        {
            outside = add(outside, weighRange(_src.program, from, f.begin - 1, nullptr, 0, nullptr).c);
            from    = f.end + 1;
        }
        outside       = add(outside, weighRange(_src.program, from, _src.program.size(), nullptr, 0, nullptr).c);
        result.tokens = add(heaviest, outside);
        if(!_unweighable.empty())
            result.unweighable = _unweighable;
        return result;
    }

  private:
    void fail(const std::string& why)
    {
        if(_unweighable.empty())
            _unweighable = why;
    }

    Meaning& meaningOf(Token name) { return _meanings[name]; }

    const Meaning* knownMeaning(Token name) const
    {
        auto it = _meanings.find(name);
        return it != _meanings.end() ? &it->second : nullptr;
    }

    // The index past the bracket that closes the one at `open`, or `limit` when none does
    // before it (or before the end of the text).
    std::size_t closing(const std::vector<Token>& tokens, std::size_t open, std::size_t limit) const
    {
        const Token o     = tokens[open];
        const Token c     = o == '(' ? ')' : '}';
        std::size_t depth = 0;
        for(std::size_t i = open; i < limit; ++i)
        {
            if(tokens[i] == TextEnd)
                return i;
            if(tokens[i] == o)
                ++depth;
            else if(tokens[i] == c && --depth == 0)
                return i + 1;
        }
        return limit;
    }

    bool isControl(Token t) const { return t == _if || t == _for || t == _while || t == _switch; }

    // Function definitions: a name other than a control statement's, its parameters in
    // parentheses and a block. Found by that pattern alone, not by the depth of blocks, which a
    // macro could hide.
    void findFunctions()
    {
        _if     = _src.name("if");
        _for    = _src.name("for");
        _while  = _src.name("while");
        _switch = _src.name("switch");
        for(std::size_t i = 0; i + 1 < _src.program.size(); ++i)
        {
            const Token t = _src.program[i];
            if(!isName(t) || isControl(t) || _src.program[i + 1] != '(')
                continue;
            const std::size_t params = closing(_src.program, i + 1, _src.program.size());
            if(params >= _src.program.size() || _src.program[params] != '{' || _src.program[params - 1] != ')')
            {
                // Nothing in a call's arguments starts a function: the search goes on past them.
                if(params > i + 1)
                    i = params - 1;
                continue;
            }
            const std::size_t body = closing(_src.program, params, _src.program.size());
            Function          f;
            f.name  = t;
            f.begin = i + 1;
            f.end   = body - 1;
            _functions.push_back(f);
            i = body - 1;
        }
    }

    // A function whose name is also a macro's (a macro in one branch, a function in the other, as
    // "#define saturate(x) clamp(x, 0.0, 1.0)" and "float saturate(float x) { ... }") is, where the
    // macro holds, the function the expansion of its header names: a name of the macro's body, or
    // a name that calls in the header's parentheses (the only tokens before a parenthesis that
    // opens parameters). Each of those names is given the function too, so that its calls weigh
    // at least the body. A type or keyword of the language names no function. Where a macro's
    // parameter comes before a parenthesis in its body, or a candidate is a macro itself, no count
    // can follow the name.
    void giveRenamedFunctions()
    {
        std::vector<std::pair<Token, std::size_t>> given;
        for(auto& entry : _meanings)
        {
            Meaning& m = entry.second;
            if(m.macros.empty() || m.functions.empty())
                continue;
            std::vector<Token> candidates;
            bool               followable = true;
            for(std::size_t i : m.macros)
            {
                const Macro& macro = _src.macros[i];
                for(std::size_t t = macro.begin; t < macro.end; ++t)
                {
                    const Token token = _src.macroTokens[t];
                    const bool  isParam =
                        std::find(macro.params.begin(), macro.params.end(), token) != macro.params.end();
                    if(isParam && t + 1 < macro.end && _src.macroTokens[t + 1] == '(')
                        followable = false;
                    else if(isName(token) && !isParam)
                        candidates.push_back(token);
                }
            }
            for(std::size_t f : m.functions)
            {
                const std::size_t params = closing(_src.program, _functions[f].begin, _functions[f].end);
                for(std::size_t t = _functions[f].begin + 1; t + 1 < params; ++t)
                    if(isName(_src.program[t]) && _src.program[t + 1] == '(')
                        candidates.push_back(_src.program[t]);
            }
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            if(candidates.size() * m.functions.size() > MaxRenamedFunctions)
            {
                problem(&m, "a function is named by the macro \"" + _src.text(entry.first) + "\"");
                continue;
            }
            for(Token candidate : candidates)
            {
                if(candidate == entry.first || isReserved(candidate))
                    continue;
                const Meaning* known = knownMeaning(candidate);
                if(known != nullptr && !known->macros.empty())
                    followable = false;
                for(std::size_t f : m.functions)
                    given.emplace_back(candidate, f);
            }
            if(!followable)
                problem(&m, "a function is named by the macro \"" + _src.text(entry.first) + "\"");
        }
        for(const auto& [name, function] : given)
        {
            std::vector<std::size_t>& functions = meaningOf(name).functions;
            if(std::find(functions.begin(), functions.end(), function) == functions.end())
                functions.push_back(function);
        }
    }

    bool isReserved(Token name)
    {
        if(_reserved.empty())
        {
            for(const char* word :
                {"void",   "bool",    "int",    "uint",    "float",  "double",    "vec2",    "vec3",   "vec4",
                 "dvec2",  "dvec3",   "dvec4",  "ivec2",   "ivec3",  "ivec4",     "uvec2",   "uvec3",  "uvec4",
                 "bvec2",  "bvec3",   "bvec4",  "mat2",    "mat3",   "mat4",      "mat2x2",  "mat2x3", "mat2x4",
                 "mat3x2", "mat3x3",  "mat3x4", "mat4x2",  "mat4x3", "mat4x4",    "const",   "in",     "out",
                 "inout",  "uniform", "return", "if",      "else",   "for",       "while",   "do",     "switch",
                 "case",   "struct",  "highp",  "mediump", "lowp",   "precision", "discard", "break",  "continue"})
                _reserved.push_back(_src.name(word));
        }
        return std::find(_reserved.begin(), _reserved.end(), name) != _reserved.end();
    }

    // The names the definitions of `name` refer to.
    std::vector<Token> referencesOf(const Meaning& meaning) const
    {
        std::vector<Token> refs;
        auto               collect = [&](const std::vector<Token>& tokens, std::size_t begin, std::size_t end) {
            for(std::size_t i = begin; i < end; ++i)
            {
                if(isName(tokens[i]) && _meanings.count(tokens[i]) != 0)
                    refs.push_back(tokens[i]);
            }
        };
        for(std::size_t m : meaning.macros)
            collect(_src.macroTokens, _src.macros[m].begin, _src.macros[m].end);
        for(std::size_t f : meaning.functions)
            collect(_src.program, _functions[f].begin, _functions[f].end);
        std::sort(refs.begin(), refs.end());
        refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
        return refs;
    }

    // Weighs every name, each after the names it refers to, without recursing (macros may chain
    // a hundred thousand deep). Names that refer to one another in a loop form a group (Tarjan's
    // strongly connected components, which come out after every group they refer to).
    void resolveAll()
    {
        struct Visit
        {
            Token              name;
            std::vector<Token> refs;
            std::size_t        next;
        };
        std::unordered_map<Token, std::size_t> index, low;
        std::vector<Token>                     open;
        std::unordered_map<Token, bool>        isOpen;
        std::vector<Visit>                     visits;
        std::size_t                            counter = 0;
        for(auto& entry : _meanings)
        {
            if(index.count(entry.first) != 0)
                continue;
            const auto enter = [&](Token name) {
                index[name] = low[name] = counter++;
                open.push_back(name);
                isOpen[name] = true;
                visits.push_back(Visit{name, referencesOf(_meanings[name]), 0});
            };
            enter(entry.first);
            while(!visits.empty())
            {
                Visit& visit = visits.back();
                if(visit.next < visit.refs.size())
                {
                    const Token ref = visit.refs[visit.next++];
                    if(index.count(ref) == 0)
                        enter(ref);
                    else if(isOpen[ref])
                        low[visit.name] = std::min(low[visit.name], index[ref]);
                    continue;
                }
                const Token name = visit.name;
                visits.pop_back();
                if(!visits.empty())
                    low[visits.back().name] = std::min(low[visits.back().name], low[name]);
                if(low[name] != index[name])
                    continue;
                std::vector<Token> group;
                Token              member = 0;
                do
                {
                    member = open.back();
                    open.pop_back();
                    isOpen[member] = false;
                    group.push_back(member);
                } while(member != name);
                weighGroup(group);
            }
        }
    }

    // A name alone is weighed once. Names in a loop (macros that expand into one another, as
    // "#define texture2D texture" in one branch and "#define texture texture2D" in the other, or
    // overloads of a function that call one another) are weighed in rounds, starting as names
    // left as they stand: no expansion or inlining passes through more definitions than the
    // group has (a macro is not expanded again inside its own expansion, and the compiler
    // refuses a function that calls itself before it inlines any), so after as many rounds as
    // definitions every weight bounds what it stands for.
    void weighGroup(const std::vector<Token>& group)
    {
        const Token only = group.front();
        const bool  selfCalled =
            group.size() == 1 && !_meanings[only].functions.empty() && callsItself(only, _meanings[only]);
        std::size_t rounds = 0;
        UInt64      tokens = 0;
        for(Token name : group)
        {
            const Meaning& m = _meanings[name];
            rounds += m.macros.size() + m.functions.size();
            for(std::size_t i : m.macros)
                tokens += _src.macros[i].end - _src.macros[i].begin;
            for(std::size_t i : m.functions)
                tokens += _functions[i].end - _functions[i].begin;
        }
        if(group.size() == 1 && !selfCalled)
        {
            _meanings[only].weights = weightsOf(only, false);
            return;
        }
        if(rounds > MaxLoopDefinitions || mul(rounds, tokens) > MaxLoopTokens)
        {
            for(Token name : group)
                problem(&_meanings[name], "\"" + _src.text(name) + "\" is in a loop of " + std::to_string(rounds) +
                                              " definitions that expand into or call one another");
            return;
        }
        std::vector<Weights> next(group.size());
        for(std::size_t round = 0; round < rounds; ++round)
        {
            for(std::size_t i = 0; i < group.size(); ++i)
                next[i] = weightsOf(group[i], true);
            for(std::size_t i = 0; i < group.size(); ++i)
                _meanings[group[i]].weights = next[i];
        }
    }

    // Whether a function of `name` names it (a function given another's name by a macro counts
    // under each of its names).
    bool callsItself(Token name, const Meaning& meaning) const
    {
        for(std::size_t f : meaning.functions)
        {
            const Function& function = _functions[f];
            for(std::size_t i = function.begin; i < function.end; ++i)
                if(_src.program[i] == name)
                    return true;
        }
        return false;
    }

    // What a name's definitions weigh; `inLoop`: its functions call it (or a name that calls it),
    // as overloads do, and see its weight of the round before.
    Weights weightsOf(Token name, bool inLoop)
    {
        Meaning& m = _meanings[name];
        Weights  w;
        for(std::size_t i : m.macros)
        {
            const Macro& macro = _src.macros[i];
            shapeMacro(macro, m);
            const Form form = weighRange(_src.macroTokens, macro.begin, macro.end, &macro.params, name, &m);
            if(macro.functionLike)
            {
                w.hasCall     = true;
                w.callIsMacro = true;
                w.call.c      = std::max(w.call.c, form.c);
                w.call.k      = std::max(w.call.k, form.k);
            }
            else
            {
                w.hasObject = true;
                w.object    = std::max(w.object, form.c);
            }
        }
        for(std::size_t i : m.functions)
        {
            // Arguments are evaluated once into the inlined body: k = 1.
            const Function& f = _functions[i];
            w.hasCall         = true;
            w.call.c =
                std::max(w.call.c, weighRange(_src.program, f.begin, f.end, nullptr, inLoop ? 0 : name, nullptr).c);
            w.call.k = std::max<UInt64>(w.call.k, 1);
        }
        return w;
    }

    // Records why `into` (a macro's meaning) cannot be weighed, or, in program text (`into`
    // null), why the stage cannot.
    void problem(Meaning* into, const std::string& why)
    {
        if(into == nullptr)
            fail(why);
        else if(into->problem.empty())
            into->problem = why;
    }

    // What in a macro's body could hide a function from the search for them: brackets it does
    // not close, a function it defines, token pasting; and whether it may end a header.
    void shapeMacro(const Macro& macro, Meaning& m)
    {
        const std::string        label = "the macro \"" + _src.text(macro.name) + "\" ";
        std::vector<std::size_t> open;
        long                     braces   = 0;
        bool                     balanced = true;
        std::size_t              lastOpen = macro.end;
        for(std::size_t i = macro.begin; i < macro.end; ++i)
        {
            const Token t = _src.macroTokens[i];
            if(t == Paste)
                problem(&m, label + "pastes tokens");
            else if(t == '(')
                open.push_back(i);
            else if(t == ')')
            {
                if(open.empty())
                {
                    balanced = false;
                    continue;
                }
                const std::size_t o = open.back();
                open.pop_back();
                if(i + 1 < macro.end && _src.macroTokens[i + 1] == '{' && o > macro.begin &&
                   isName(_src.macroTokens[o - 1]) && !isControl(_src.macroTokens[o - 1]))
                    problem(&m, label + "defines a function");
                if(i + 1 == macro.end)
                    lastOpen = o;
            }
            else if(t == '{')
                ++braces;
            else if(t == '}' && --braces < 0)
                balanced = false;
        }
        if(!balanced || !open.empty() || braces != 0)
            problem(&m, label + "opens or closes brackets it does not close or open");
        if(macro.end == macro.begin)
            return;
        const Token last = _src.macroTokens[macro.end - 1];
        if(last == ')' && lastOpen < macro.end)
            m.mayEndHeader |= !(lastOpen > macro.begin && isControl(_src.macroTokens[lastOpen - 1]));
        else if(std::find(macro.params.begin(), macro.params.end(), last) != macro.params.end())
            m.mayEndHeader = true;
        else if(const Meaning* used = isName(last) && last != macro.name ? knownMeaning(last) : nullptr)
            m.mayEndHeader |= used->mayEndHeader;
    }

    // After the expansion of `used` (named `name`) at tokens[next]: a block there would make a
    // function of it.
    void checkHeader(const Meaning& used, Token name, const std::vector<Token>& tokens, std::size_t next,
                     std::size_t end, Meaning* into)
    {
        if(used.mayEndHeader && next < end && tokens[next] == '{')
            problem(into, "the macro \"" + _src.text(name) + "\" may end the header of a function");
    }

    // The weight of tokens[begin, end): a macro's body (`params` its parameters, `into` its
    // meaning) or program text. `self` is the name being weighed, which its own body does not
    // expand.
    Form weighRange(const std::vector<Token>& tokens, std::size_t begin, std::size_t end,
                    const std::vector<Token>* params, Token self, Meaning* into)
    {
        struct Frame
        {
            Form           args;
            const Meaning* callee;
            Token          name;
            std::size_t    depth;
        };
        std::vector<Frame> frames;
        Form               base;
        auto               top    = [&]() -> Form& { return frames.empty() ? base : frames.back().args; };
        auto               finish = [&](std::size_t next) {
            const Frame f = frames.back();
            frames.pop_back();
            const UInt64 times = std::max<UInt64>(f.callee->weights.call.k, 1);
            Form         w;
            w.c = add(add(f.callee->weights.call.c, mul(times, f.args.c)), 2);
            w.k = mul(times, f.args.k);
            addTo(top(), w);
            checkHeader(*f.callee, f.name, tokens, next, end, into);
        };
        for(std::size_t i = begin; i < end && i < tokens.size(); ++i)
        {
            const Token t = tokens[i];
            if(t == TextEnd)
            {
                // Nothing a text leaves open reaches into the next one.
                while(!frames.empty())
                    finish(i);
                continue;
            }
            if(t == '(')
            {
                if(!frames.empty())
                    ++frames.back().depth;
                addTo(top(), Form{1, 0});
                continue;
            }
            if(t == ')')
            {
                if(!frames.empty() && --frames.back().depth == 0)
                    finish(i + 1);
                else
                    addTo(top(), Form{1, 0});
                continue;
            }
            if(!isName(t))
            {
                addTo(top(), Form{1, 0});
                continue;
            }
            if(params != nullptr && std::find(params->begin(), params->end(), t) != params->end())
            {
                addTo(top(), Form{0, 1});
                continue;
            }
            const Meaning* m = t == self ? nullptr : knownMeaning(t);
            if(m == nullptr)
            {
                addTo(top(), Form{1, 0});
                continue;
            }
            if(!m->problem.empty())
            {
                problem(into, m->problem);
                addTo(top(), Form{Saturated, 0});
                continue;
            }
            if(m->weights.hasCall && i + 1 < end && tokens[i + 1] == '(')
            {
                frames.push_back(Frame{Form{}, m, t, 1});
                ++i;
                continue;
            }
            UInt64 w = 1;
            if(m->weights.hasObject)
                w = std::max(w, m->weights.object);
            if(m->weights.hasCall && !m->weights.callIsMacro)
                w = std::max(w, add(m->weights.call.c, 1)); // a function's name, which a macro may yet call
            // Inside a macro's body or arguments, a function-like macro named bare may take its
            // arguments from what follows the expansion.
            if(m->weights.hasCall && m->weights.callIsMacro && (into != nullptr || !frames.empty()))
            {
                problem(into, "the macro \"" + _src.text(t) + "\" is named without its arguments inside another");
                w = Saturated;
            }
            addTo(top(), Form{w, 0});
            if(m->weights.hasObject)
                checkHeader(*m, t, tokens, i + 1, end, into);
        }
        while(!frames.empty())
            finish(end);
        return base;
    }

    ShaderSourceTokens                 _src;
    std::vector<Function>              _functions;
    std::unordered_map<Token, Meaning> _meanings;
    std::string                        _unweighable;
    std::vector<Token>                 _reserved;
    Token                              _if = 0, _for = 0, _while = 0, _switch = 0;
};

} // namespace

ShaderSourceWeight weighShaderStage(const std::vector<const std::string*>& texts)
{
    Weigher weigher;
    return weigher.weigh(texts);
}

std::size_t compilerStackRoom()
{
    const UInt64 eighth = ::Util::machineMemoryBytes() / 8;
    return static_cast<std::size_t>(std::max<UInt64>(CompilerStackBytes, std::min<UInt64>(eighth, UInt64(1) << 30)));
}

std::size_t compilerStackBytes(UInt64 tokens)
{
    const UInt64 room = compilerStackRoom();
    if(tokens > room / CompilerStackBytesPerToken)
        return 0;
    return CompilerStackBytes + static_cast<std::size_t>(tokens) * CompilerStackBytesPerToken;
}

std::size_t compilerStackFor(const std::string& program, const std::vector<ShaderStageTexts>& stages)
{
    UInt64 heaviest = 0;
    for(const ShaderStageTexts& stage : stages)
    {
        if(stage.texts.empty())
            continue;
        const ShaderSourceWeight weight = weighShaderStage(stage.texts);
        if(!weight.unweighable.empty())
        {
            SWARNING << "ShaderProgramChunk: the " << stage.name << " shader of " << program
                     << " is not compiled: its depth cannot be told before compiling ("
                     << cutForLog(weight.unweighable, 160) << "); drawing with fixed function." << std::endl;
            return 0;
        }
        if(compilerStackBytes(weight.tokens) == 0)
        {
            const UInt64 needs =
                CompilerStackBytes + std::min(weight.tokens, UInt64(1) << 40) * CompilerStackBytesPerToken;
            SWARNING << "ShaderProgramChunk: the " << stage.name << " shader of " << program
                     << " is not compiled: its expressions, chains of statements, calls and macros could take the "
                        "driver's compiler "
                     << (needs >> 20) << " MiB of stack, more than the "
                     << ((CompilerStackBytes + compilerStackRoom()) >> 20)
                     << " MiB it may have; drawing with fixed function." << std::endl;
            return 0;
        }
        heaviest = std::max(heaviest, weight.tokens);
    }
    return compilerStackBytes(heaviest);
}

} // namespace OSG
