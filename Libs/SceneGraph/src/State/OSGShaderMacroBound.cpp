#include "OSGShaderMacroBound.h"

#include "OSGSaturatedCount.h"
#include "OSGShaderCompilerRates.h"
#include "OSGShaderSourceText.h"
#include "OSGStrongComponents.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace OSG
{

namespace
{

using namespace ShaderSource;

typedef UInt64 U;

using SaturatedCount::add;
using SaturatedCount::mul;
constexpr U Saturated = SaturatedCount::Most;

// The weigher's own budget of steps (tokens read, terms combined), beyond a few per token of the
// text: a second or two. A text whose bound takes more is refused.
constexpr U StepBudget = U(1) << 26;

struct Exhausted
{};

// The budget, shared by everything one bound does.
struct Steps
{
    U left = 0;

    void take(U n = 1)
    {
        if(n > left)
            throw Exhausted();
        left -= n;
    }
};

// What is counted of a piece of text once expanded: its tokens (as expanded, as written, and
// as the preprocessor handles them) and the macro names met on the way.
enum Figure : std::size_t
{
    Tokens,     // its tokens
    Written,    // its tokens as written
    Work,       // the tokens a preprocessor reads, copies and rescans expanding it
    Expansions, // macro names met expanding it
    Scans,      // entries read in the list of macros being expanded, counted from where it starts
    Figures
};

// Each figure grows with an argument's figures of its kind: the tokens' with its tokens, as
// written and handled; the names' with its tokens (each may be a name left unexpanded, met again
// where the argument is rescanned), names met and entries read.
constexpr std::array<std::array<Figure, 3>, Figures> From = {{{Tokens, Written, Work},
                                                              {Tokens, Written, Work},
                                                              {Tokens, Written, Work},
                                                              {Tokens, Expansions, Scans},
                                                              {Tokens, Expansions, Scans}}};

// How one parameter's argument adds to each figure: per unit of the argument's figures From it.
typedef std::array<std::array<U, 3>, Figures> Coef;

// The figures of a piece of a macro's body as functions of its arguments: c + the sum over its
// parameters.
struct Lin
{
    std::array<U, Figures>           c{};
    std::unordered_map<UInt32, Coef> terms;

    bool operator==(const Lin& o) const { return c == o.c && terms == o.terms; }

    // `to` += k times the argument's figure From[to][j].
    void addTerm(UInt32 p, Figure to, std::size_t j, U k, Steps& steps)
    {
        steps.take();
        U& at = terms[p][to][j];
        at    = add(at, k);
    }

    // `to` += times * o's figure `from`.
    void addFigure(Figure to, const Lin& o, Figure from, U times, Steps& steps)
    {
        if(times == 0)
            return;
        c[to] = add(c[to], mul(times, o.c[from]));
        for(const auto& [p, k] : o.terms)
        {
            steps.take();
            std::array<U, 3>& at = terms[p][to];
            for(std::size_t j = 0; j < 3; ++j)
                at[j] = add(at[j], mul(times, k[from][j]));
        }
    }

    void addAll(const Lin& o, Steps& steps)
    {
        for(std::size_t f = 0; f < Figures; ++f)
            c[f] = add(c[f], o.c[f]);
        for(const auto& [p, k] : o.terms)
        {
            steps.take();
            Coef& at = terms[p];
            for(std::size_t f = 0; f < Figures; ++f)
            {
                for(std::size_t j = 0; j < 3; ++j)
                    at[f][j] = add(at[f][j], k[f][j]);
            }
        }
    }

    void maxWith(const Lin& o, Steps& steps)
    {
        for(std::size_t f = 0; f < Figures; ++f)
            c[f] = std::max(c[f], o.c[f]);
        for(const auto& [p, k] : o.terms)
        {
            steps.take();
            Coef& at = terms[p];
            for(std::size_t f = 0; f < Figures; ++f)
            {
                for(std::size_t j = 0; j < 3; ++j)
                    at[f][j] = std::max(at[f][j], k[f][j]);
            }
        }
    }

    // Figure `to` set to o's.
    void setFigure(Figure to, const Lin& o, Steps& steps)
    {
        c[to] = 0;
        for(auto& entry : terms)
            entry.second[to] = {};
        addFigure(to, o, to, 1, steps);
    }
};

// The function-like macros an expansion may end with, unexpanded, so that a "(" after it invokes
// one of them.
struct Tails
{
    // More names than this stand for any macro.
    static constexpr std::size_t MostNames = 8;

    std::vector<Token>  names;
    std::vector<UInt32> params; // a parameter's argument's tails (in a body)
    bool                any = false;

    bool empty() const { return names.empty() && params.empty() && !any; }
    bool operator==(const Tails& o) const { return names == o.names && params == o.params && any == o.any; }

    void addName(Token t)
    {
        if(any || std::find(names.begin(), names.end(), t) != names.end())
            return;
        names.push_back(t);
        std::sort(names.begin(), names.end());
        if(names.size() > MostNames)
            setAny();
    }

    void addParam(UInt32 p)
    {
        if(!any && std::find(params.begin(), params.end(), p) == params.end())
        {
            params.push_back(p);
            std::sort(params.begin(), params.end());
            if(params.size() > MostNames)
                setAny();
        }
    }

    void merge(const Tails& o)
    {
        if(o.any)
            setAny();
        for(Token t : o.names)
            addName(t);
        for(UInt32 p : o.params)
            addParam(p);
    }

    void setAny()
    {
        any = true;
        names.clear();
        params.clear();
    }
};

// A piece of text once expanded: its figures, the deepest nesting of invocations in arguments,
// its tails, and invocations it leaves open (their arguments go on after it).
struct Val
{
    Lin   f;
    U     depth = 0;
    Tails tails;
    U     opens = 0;

    // The same as a macro's value without parameters.
    bool sameAs(const Val& o) const { return f.c == o.f.c && depth == o.depth && tails == o.tails && opens == o.opens; }
};

static_assert(std::is_nothrow_move_constructible<Val>::value, "arguments are moved as they are read");

typedef std::vector<std::pair<UInt32, Coef>> Terms;
typedef std::vector<std::pair<UInt32, U>>    Uses;

// What a function-like macro does with its arguments (by position), over all its definitions:
// its figures, and how often it puts each parameter in (the driver's preprocessor expands the
// argument anew at each).
struct MacroForm
{
    std::array<U, Figures> c{};
    Terms                  terms;
    Uses                   uses;
    U                      depth = 0;
    Tails                  tails; // params: positions whose argument's tails it may end with
    U                      opens = 0;

    bool operator==(const MacroForm& o) const
    {
        return c == o.c && terms == o.terms && uses == o.uses && depth == o.depth && tails == o.tails &&
               opens == o.opens;
    }
};

Coef maxOf(const Coef& a, const Coef& b)
{
    Coef k;
    for(std::size_t f = 0; f < Figures; ++f)
    {
        for(std::size_t j = 0; j < 3; ++j)
            k[f][j] = std::max(a[f][j], b[f][j]);
    }
    return k;
}

U maxOf(U a, U b)
{
    return std::max(a, b);
}

// Both sorted by parameter.
template <class T> void maxTerms(std::vector<std::pair<UInt32, T>>& to, const std::vector<std::pair<UInt32, T>>& from)
{
    std::vector<std::pair<UInt32, T>> merged;
    std::size_t                       i = 0, j = 0;
    while(i < to.size() || j < from.size())
    {
        if(j == from.size() || (i < to.size() && to[i].first < from[j].first))
            merged.push_back(to[i++]);
        else if(i == to.size() || from[j].first < to[i].first)
            merged.push_back(from[j++]);
        else
        {
            merged.emplace_back(to[i].first, maxOf(to[i].second, from[j].second));
            ++i;
            ++j;
        }
    }
    to.swap(merged);
}

void maxForm(MacroForm& to, const MacroForm& from)
{
    for(std::size_t f = 0; f < Figures; ++f)
        to.c[f] = std::max(to.c[f], from.c[f]);
    maxTerms(to.terms, from.terms);
    maxTerms(to.uses, from.uses);
    to.depth = std::max(to.depth, from.depth);
    to.opens = std::max(to.opens, from.opens);
    to.tails.merge(from.tails);
}

template <class Map> auto sortedByParameter(const Map& map)
{
    std::vector<std::pair<UInt32, typename Map::mapped_type>> sorted(map.begin(), map.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return sorted;
}

// What a name stands for, over all its definitions.
struct NameVal
{
    bool      hasObject   = false;
    bool      hasFunction = false;
    Val       object; // constants only
    MacroForm function;

    bool operator==(const NameVal& o) const
    {
        return hasObject == o.hasObject && hasFunction == o.hasFunction && object.sameAs(o.object) &&
               function == o.function;
    }
};

class Bounder
{
  public:
    explicit Bounder(const ShaderSourceText& text) : _text(text) {}

    MacroExpansionBound run()
    {
        MacroExpansionBound result;
        _steps.left = add(StepBudget, mul(8, _text.tokens.size()));
        try
        {
            _steps.take(_text.tokens.size());
            // A long name or number costs a preprocessor that copies it as several short ones.
            _weights.reserve(_text.tokens.size());
            for(std::uint32_t length : _text.lengths)
                _weights.push_back(
                    std::max<UInt32>(1, static_cast<UInt32>((length + ShaderCompilerRates::TokenCharacters - 1) /
                                                            ShaderCompilerRates::TokenCharacters)));
            for(std::size_t i = 0; i < _text.macros.size(); ++i)
                _defs[_text.macros[i].name].push_back(i);
            order();
            resolve();
            result = total();
        }
        catch(const Exhausted&)
        {
            result.tokens = result.work = result.expansions = result.scans = result.nesting = result.held = Saturated;
            result.unbounded =
                "its macros take more than " + std::to_string(StepBudget / 1000000) + " million steps to bound";
        }
        return result;
    }

  private:
    // The names with definitions, each after the names its definitions use, names that use one
    // another in a loop together (Tarjan's strongly connected components, without recursion:
    // macros may chain a hundred thousand deep).
    void order()
    {
        std::vector<Token>                     names;
        std::unordered_map<Token, std::size_t> numbers;
        for(const auto& entry : _defs)
        {
            numbers[entry.first] = names.size();
            names.push_back(entry.first);
        }
        forEachStrongComponent(
            names.size(),
            [&](std::size_t node) {
                const Token              name = names[node];
                std::vector<std::size_t> refs;
                for(std::size_t m : _defs[name])
                {
                    const Macro& macro = _text.macros[m];
                    for(std::size_t i = macro.begin; i < macro.end; ++i)
                    {
                        const Token t = _text.tokens[i];
                        auto        n = isName(t) && t != name ? numbers.find(t) : numbers.end();
                        if(n != numbers.end())
                            refs.push_back(n->second);
                    }
                }
                _steps.take(refs.size() + 1);
                std::sort(refs.begin(), refs.end());
                refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
                return refs;
            },
            [&](const std::vector<std::size_t>& members) {
                std::vector<Token> group;
                for(std::size_t m : members)
                    group.push_back(names[m]);
                _groups.push_back(std::move(group));
            });
    }

    // Every name's value. A group of names in a loop is weighed in rounds, starting from the names
    // left as they stand: a macro is not expanded within its own expansion, so no expansion passes
    // through more of them than the group has, and after as many rounds as names every value
    // bounds what it stands for (a round that changes nothing ends the rounds early). Macros that
    // call through a parameter or paste tokens stand for any macro: the whole weighing is done in
    // rounds in turn, as many as such names plus one, each taking the heaviest macro of the round
    // before.
    void resolve()
    {
        _any       = plainAny();
        _anyObject = plainAnyObject();
        for(std::size_t round = 0;; ++round)
        {
            _usedAny     = false;
            _dynamicName = 0;
            _values.clear();
            for(const std::vector<Token>& group : _groups)
                resolveGroup(group);
            // The heaviest macro of this round: what a name the program pastes or hands on stands
            // for.
            MacroForm anyNext       = plainAny();
            Val       anyObjectNext = plainAnyObject();
            for(const auto& entry : _values)
            {
                if(entry.second.hasFunction)
                    maxForm(anyNext, entry.second.function);
                if(entry.second.hasObject)
                    maxObject(anyObjectNext, entry.second.object);
            }
            anyNext.tails.setAny();
            anyObjectNext.tails.setAny();
            const bool same = anyNext == _any && anyObjectNext.sameAs(_anyObject);
            _any            = anyNext;
            _anyObject      = anyObjectNext;
            // No macro stood for any other: the values do not depend on the heaviest one.
            if(!_usedAny || same)
                return;
            if(round > _dynamicName)
            {
                // The last round's values were weighed with the heaviest macro of the round
                // before it: weigh once more with the final one.
                _values.clear();
                for(const std::vector<Token>& group : _groups)
                    resolveGroup(group);
                return;
            }
        }
    }

    // Any macro, before anything is known: the name and its arguments as they stand, once met.
    MacroForm plainAny() const
    {
        MacroForm any;
        any.c[Tokens] = any.c[Work] = any.c[Expansions] = 1;
        UInt32 most                                     = 0;
        for(const Macro& m : _text.macros)
            most = std::max<UInt32>(most, static_cast<UInt32>(m.params.size()));
        for(UInt32 p = 0; p < std::max<UInt32>(most, 1); ++p)
        {
            Coef k{};
            k[Tokens][0] = k[Work][0] = k[Expansions][0] = k[Scans][0] = 1;
            any.terms.emplace_back(p, k);
            any.uses.emplace_back(p, 1);
        }
        any.tails.setAny();
        return any;
    }

    static Val plainAnyObject()
    {
        Val any;
        any.f.c[Tokens] = any.f.c[Work] = any.f.c[Expansions] = 1;
        any.tails.setAny();
        return any;
    }

    static void maxObject(Val& to, const Val& from)
    {
        for(std::size_t f = 0; f < Figures; ++f)
            to.f.c[f] = std::max(to.f.c[f], from.f.c[f]);
        to.depth = std::max(to.depth, from.depth);
        to.opens = std::max(to.opens, from.opens);
        to.tails.merge(from.tails);
    }

    void resolveGroup(const std::vector<Token>& group)
    {
        // A macro naming itself is not expanded within itself: only names that use one another
        // need rounds.
        if(group.size() == 1)
        {
            _values[group.front()] = valueOf(group.front());
            return;
        }
        // Each round sees the values of the round before.
        std::vector<NameVal> next(group.size());
        for(std::size_t round = 0; round < group.size(); ++round)
        {
            for(std::size_t i = 0; i < group.size(); ++i)
                next[i] = valueOf(group[i]);
            bool same = true;
            for(std::size_t i = 0; i < group.size(); ++i)
            {
                auto it           = _values.find(group[i]);
                same              = same && it != _values.end() && it->second == next[i];
                _values[group[i]] = next[i];
            }
            if(same)
                break;
        }
    }

    // A name's value over all its definitions, with the values known now.
    NameVal valueOf(Token name)
    {
        NameVal value;
        for(std::size_t m : _defs[name])
        {
            const Macro& macro = _text.macros[m];
            _params.clear();
            _uses.clear();
            for(UInt32 p = 0; p < macro.params.size(); ++p)
                _params.emplace(macro.params[p], p); // the first of two alike
            _steps.take(macro.params.size());
            const bool before = _usedAny;
            _usedAny          = false;
            Val body          = scan(_text.tokens, _weights, macro.begin, macro.end, true, name);
            if(_usedAny)
                ++_dynamicName;
            _usedAny = _usedAny || before;
            // Its own name is met where it is used, and its body is read with it in the list of
            // macros being expanded: a level deeper.
            body.f.addFigure(Scans, body.f, Expansions, 1, _steps);
            body.f.c[Expansions] = add(body.f.c[Expansions], 1);
            if(macro.functionLike)
            {
                MacroForm form;
                form.c     = body.f.c;
                form.terms = sortedByParameter(body.f.terms);
                form.uses  = sortedByParameter(_uses);
                form.depth = body.depth;
                form.tails = body.tails;
                form.opens = body.opens;
                if(value.hasFunction)
                    maxForm(value.function, form);
                else
                    value.function = form;
                value.hasFunction = true;
            }
            else
            {
                body.f.terms.clear();
                if(value.hasObject)
                    maxObject(value.object, body);
                else
                    value.object = body;
                value.hasObject = true;
            }
        }
        _params.clear();
        return value;
    }

    const NameVal* known(Token name) const
    {
        auto it = _values.find(name);
        return it != _values.end() ? &it->second : nullptr;
    }

    // An invocation being read: its targets, its arguments so far and the one being read.
    struct Frame
    {
        std::vector<const MacroForm*> targets;
        bool                          any   = false;
        U                             depth = 1; // of parentheses
        std::vector<Val>              args;
        Val                           current;
        U                             ownTokens = 2; // name and "("
    };

    static void plainToken(Val& to, U weight = 1)
    {
        for(Figure f : {Tokens, Written, Work})
            to.f.c[f] = add(to.f.c[f], weight);
        to.tails = Tails();
    }

    // A macro's name left as it is: the driver's preprocessor still looks for it among the macros
    // being expanded.
    static void metName(Val& to, U weight)
    {
        plainToken(to, weight);
        to.f.c[Expansions] = add(to.f.c[Expansions], 1);
    }

    void append(Val& to, const Val& v)
    {
        to.f.addAll(v.f, _steps);
        to.depth = std::max(to.depth, v.depth);
        to.tails = v.tails;
    }

    Val& top(std::vector<Frame>& frames, Val& base) { return frames.empty() ? base : frames.back().current; }

    // Puts an expanded piece where it belongs: where the scan is, or, when it leaves invocations
    // open, into an invocation of any macro whose arguments go on after it.
    void place(std::vector<Frame>& frames, Val& base, Val v)
    {
        if(v.opens != 0)
        {
            Frame f;
            f.any       = true;
            f.depth     = v.opens;
            f.ownTokens = 0;
            _usedAny    = true;
            v.opens     = 0;
            f.current   = std::move(v);
            frames.push_back(std::move(f));
            return;
        }
        // An expansion in the program itself is held whole while it is read on.
        if(_inProgram && frames.empty())
            _largest = std::max(_largest, v.f.c[Tokens]);
        append(top(frames, base), v);
    }

    // Starts an invocation of what the last piece's tails may name, when a "(" follows it.
    void invokeTails(std::vector<Frame>& frames, const Tails& tails)
    {
        Frame f;
        for(Token name : tails.names)
        {
            const NameVal* v = known(name);
            if(v != nullptr && v->hasFunction)
                f.targets.push_back(&v->function);
        }
        f.any = tails.any || !tails.params.empty();
        if(f.any)
            _usedAny = true;
        frames.push_back(std::move(f));
    }

    // A target's figures with the arguments put in.
    Lin apply(const MacroForm& g, const std::vector<Val>& args)
    {
        Lin lin;
        lin.c               = g.c;
        const std::size_t m = args.size();
        for(const auto& [p, k] : g.terms)
        {
            if(p >= m)
                break;
            for(std::size_t to = 0; to < Figures; ++to)
            {
                for(std::size_t j = 0; j < 3; ++j)
                    lin.addFigure(Figure(to), args[p].f, From[to][j], k[to][j], _steps);
            }
        }
        // The driver's preprocessor copies and expands the argument as written at each place.
        for(const auto& [p, count] : g.uses)
        {
            if(p >= m)
                break;
            lin.addFigure(Work, args[p].f, Written, count, _steps);
            for(Figure f : {Work, Expansions, Scans})
                lin.addFigure(f, args[p].f, f, count, _steps);
        }
        return lin;
    }

    Val finish(Frame& f)
    {
        f.args.push_back(std::move(f.current));
        const std::size_t m = f.args.size();
        // As written: name, parentheses, commas and the arguments; read as written, then each
        // argument expanded before it is put in: once by a preprocessor that expands each argument
        // ahead (the front end's), and again at each place its parameter is put in by one that
        // expands it there (the driver's, in the targets' figures).
        Val r;
        r.f.c[Written] = r.f.c[Work] = add(f.ownTokens, m - 1);
        // Left as it stands (a name the tails only may give, or one no longer expanded within
        // its own expansion): the arguments are expanded as the text around them is.
        Lin heaviest;
        heaviest.c[Tokens] = r.f.c[Written];
        U argDepth         = 0;
        for(const Val& a : f.args)
        {
            r.f.addFigure(Written, a.f, Written, 1, _steps);
            r.f.addFigure(Work, a.f, Written, 1, _steps);
            for(Figure g : {Work, Expansions, Scans})
                r.f.addFigure(g, a.f, g, 1, _steps);
            heaviest.addFigure(Tokens, a.f, Tokens, 1, _steps);
            argDepth = std::max(argDepth, a.depth);
        }
        r.depth                               = add(argDepth, 1);
        std::vector<const MacroForm*> targets = f.targets;
        if(f.any)
            targets.push_back(&_any);
        for(const MacroForm* g : targets)
        {
            heaviest.maxWith(apply(*g, f.args), _steps);
            r.depth = std::max(r.depth, g->depth);
            r.opens = std::max(r.opens, g->opens);
            if(g->tails.any)
                r.tails.setAny();
            for(Token t : g->tails.names)
                r.tails.addName(t);
            for(UInt32 p : g->tails.params)
            {
                if(p < m)
                    r.tails.merge(f.args[p].tails);
            }
        }
        r.f.setFigure(Tokens, heaviest, _steps);
        for(Figure g : {Work, Expansions, Scans})
            r.f.addFigure(g, heaviest, g, 1, _steps);
        return r;
    }

    // The expansion of `tok` [begin, end) (`weights` those of its tokens): a macro's body
    // (`inBody`, its parameters in _params, `self` its name) or the program or a directive.
    Val scan(const std::vector<Token>& tok, const std::vector<UInt32>& weights, std::size_t begin, std::size_t end,
             bool inBody, Token self)
    {
        std::vector<Frame> frames;
        Val                base;
        auto               next = [&](std::size_t i) -> Token { return i + 1 < end ? tok[i + 1] : Token(0); };
        for(std::size_t i = begin; i < end; ++i)
        {
            _steps.take();
            const Token t = tok[i];
            // An operand of "##" in a body is not expanded: it makes a token with its neighbour,
            // which may be the name of any macro.
            const bool pastedAfter  = inBody && i > begin && tok[i - 1] == Paste;
            const bool pastedBefore = inBody && next(i) == Paste;
            if(inBody && isName(t) && _params.count(t) != 0)
            {
                const UInt32 p = _params[t];
                _uses[p]       = add(_uses[p], 1);
                Val& to        = top(frames, base);
                if(pastedAfter || pastedBefore)
                {
                    // Put in as written, and rescanned after the paste.
                    to.f.addTerm(p, Tokens, 0, 1, _steps);
                    to.f.addTerm(p, Tokens, 1, 1, _steps);
                    to.f.addTerm(p, Written, 1, 1, _steps);
                    to.f.addTerm(p, Work, 1, 1, _steps);
                    to.f.addTerm(p, Work, 2, 1, _steps);
                    to.f.addTerm(p, Expansions, 1, 1, _steps);
                    to.f.addTerm(p, Scans, 2, 1, _steps);
                    to.tails = Tails();
                }
                else
                {
                    // Put in expanded; rescanned with the body, where what it left unexpanded is
                    // met again.
                    to.f.addTerm(p, Tokens, 0, 1, _steps);
                    to.f.addTerm(p, Written, 0, 1, _steps);
                    to.f.addTerm(p, Work, 0, 1, _steps);
                    to.f.addTerm(p, Expansions, 0, 1, _steps);
                    to.tails = Tails();
                    to.tails.addParam(p);
                }
            }
            else if(inBody && t == Paste)
            {
                Val v          = _anyObject;
                v.f.c[Written] = 1;
                _usedAny       = true;
                place(frames, base, v);
            }
            else if(const NameVal* value = isName(t) && t != self && !pastedAfter && !pastedBefore ? known(t) : nullptr)
            {
                if(value->hasFunction && next(i) == '(')
                {
                    if(value->hasObject)
                        place(frames, base, value->object);
                    Frame f;
                    f.targets.push_back(&value->function);
                    f.ownTokens = add(weights[i], 1);
                    frames.push_back(std::move(f));
                    ++i;
                    continue;
                }
                if(value->hasObject)
                {
                    Val v          = value->object;
                    v.f.c[Written] = weights[i];
                    place(frames, base, v);
                }
                else
                {
                    // A function-like macro's name without "(": a tail.
                    metName(top(frames, base), weights[i]);
                    top(frames, base).tails.addName(t);
                }
            }
            else if(!frames.empty() && t == '(')
            {
                ++frames.back().depth;
                plainToken(frames.back().current);
            }
            else if(!frames.empty() && t == ')')
            {
                if(--frames.back().depth == 0)
                {
                    Val r = finish(frames.back());
                    frames.pop_back();
                    place(frames, base, std::move(r));
                }
                else
                    plainToken(frames.back().current);
            }
            else if(!frames.empty() && t == ',' && frames.back().depth == 1)
            {
                frames.back().args.push_back(std::move(frames.back().current));
                frames.back().current = Val();
                continue;
            }
            else if(isName(t) && _defs.count(t) != 0)
                metName(top(frames, base), weights[i]); // a macro not expanded here
            else
                plainToken(top(frames, base), weights[i]);
            if(pastedAfter)
            {
                _usedAny = true;
                top(frames, base).tails.setAny();
            }
            // What the piece may end with, followed by "(", is invoked.
            if(next(i) == '(' && !top(frames, base).tails.empty())
            {
                invokeTails(frames, top(frames, base).tails);
                ++i;
            }
        }
        // Invocations still open: in a body, their arguments go on after the expansion; in the
        // program, the preprocessor stops at them. Either way what they hold so far counts.
        U opens = 0;
        while(!frames.empty())
        {
            Frame f = std::move(frames.back());
            frames.pop_back();
            Val r   = finish(f);
            opens   = add(opens, add(f.depth, r.opens));
            r.opens = 0;
            append(top(frames, base), r);
        }
        if(inBody)
            base.opens = opens;
        return base;
    }

    // The text's own tokens once expanded: the program (its lines one sequence: an invocation's
    // arguments may span lines, and directives between them) and every directive that expands.
    MacroExpansionBound total()
    {
        std::vector<Token>  program;
        std::vector<UInt32> programWeights;
        Val                 all;
        U                   depth = 0;
        auto                count = [&](const Val& v) {
            depth = std::max(depth, v.depth);
            append(all, v);
        };
        U largestLine = 0;
        for(const TextLine& line : _text.lines)
        {
            if(line.kind == Directive::None)
            {
                program.insert(program.end(), _text.tokens.begin() + line.begin, _text.tokens.begin() + line.end);
                programWeights.insert(programWeights.end(), _weights.begin() + line.begin, _weights.begin() + line.end);
            }
            else if(line.kind == Directive::Expanded)
            {
                // A directive's line is held whole, expanded, to be evaluated.
                const Val v = scan(_text.tokens, _weights, line.begin, line.end, false, 0);
                largestLine = std::max(largestLine, v.f.c[Tokens]);
                count(v);
            }
        }
        _inProgram = true;
        count(scan(program, programWeights, 0, program.size(), false, 0));
        _inProgram = false;
        U written  = 0;
        for(UInt32 w : _weights)
            written = add(written, w);
        MacroExpansionBound bound;
        bound.tokens     = all.f.c[Tokens];
        bound.work       = add(all.f.c[Work], written);
        bound.expansions = all.f.c[Expansions];
        bound.scans      = all.f.c[Scans];
        bound.nesting    = depth;
        bound.held       = std::max(_largest, largestLine);
        bound.written    = written;
        return bound;
    }

    const ShaderSourceText&                             _text;
    Steps                                               _steps;
    std::vector<UInt32>                                 _weights; // of the text's tokens
    std::unordered_map<Token, std::vector<std::size_t>> _defs;
    std::vector<std::vector<Token>>                     _groups;
    std::unordered_map<Token, NameVal>                  _values;
    std::unordered_map<Token, UInt32>                   _params;
    std::unordered_map<UInt32, U>                       _uses; // of each parameter, in the body read
    MacroForm                                           _any;
    Val                                                 _anyObject;
    bool                                                _usedAny     = false;
    std::size_t                                         _dynamicName = 0;
    bool                                                _inProgram   = false;
    U                                                   _largest     = 0;
};

} // namespace

MacroExpansionBound boundMacroExpansion(const ShaderSourceText& text)
{
    return Bounder(text).run();
}

} // namespace OSG
