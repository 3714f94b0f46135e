#include "OSGShaderMacroBound.h"

#include "OSGSaturatedCount.h"
#include "OSGShaderSourceText.h"
#include "OSGStrongComponents.h"

#include <algorithm>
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

// How a figure grows with one parameter's argument: per token of its expansion, per token of its
// text as written, and per token the preprocessor handles expanding it.
struct Coef
{
    U e = 0, r = 0, w = 0;

    bool operator==(const Coef& o) const { return e == o.e && r == o.r && w == o.w; }
    bool zero() const { return e == 0 && r == 0 && w == 0; }
};

// A figure of a macro's body as a function of its arguments: c + the sum over its parameters.
struct Lin
{
    U                                c = 0;
    std::unordered_map<UInt32, Coef> terms;

    bool operator==(const Lin& o) const { return c == o.c && terms == o.terms; }

    void addTerm(UInt32 p, const Coef& k, Steps& steps)
    {
        steps.take();
        Coef& to = terms[p];
        to.e     = add(to.e, k.e);
        to.r     = add(to.r, k.r);
        to.w     = add(to.w, k.w);
    }

    void addLin(const Lin& o, Steps& steps)
    {
        c = add(c, o.c);
        for(const auto& [p, k] : o.terms)
            addTerm(p, k, steps);
    }

    // this += times * o
    void addScaled(const Lin& o, U times, Steps& steps)
    {
        if(times == 0)
            return;
        c = add(c, mul(times, o.c));
        for(const auto& [p, k] : o.terms)
            addTerm(p, Coef{mul(times, k.e), mul(times, k.r), mul(times, k.w)}, steps);
    }

    void maxWith(const Lin& o, Steps& steps)
    {
        c = std::max(c, o.c);
        for(const auto& [p, k] : o.terms)
        {
            steps.take();
            Coef& to = terms[p];
            to.e     = std::max(to.e, k.e);
            to.r     = std::max(to.r, k.r);
            to.w     = std::max(to.w, k.w);
        }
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

// A piece of text once expanded: its tokens, the preprocessor's work, the text as written, the
// deepest nesting of invocations in arguments, its tails, and invocations it leaves open (their
// arguments go on after it).
struct Val
{
    Lin   size, work, raw;
    U     depth = 0;
    Tails tails;
    U     opens = 0;
};

// What a function-like macro does with its arguments (by position), over all its definitions.
struct Form
{
    U                                    size = 0, work = 0; // constants
    std::vector<std::pair<UInt32, Coef>> sizeTerms, workTerms;
    U                                    depth = 0;
    Tails                                tails; // params: positions whose argument's tails it may end with
    U                                    opens = 0;

    bool operator==(const Form& o) const
    {
        return size == o.size && work == o.work && sizeTerms == o.sizeTerms && workTerms == o.workTerms &&
               depth == o.depth && tails == o.tails && opens == o.opens;
    }
};

void maxTerms(std::vector<std::pair<UInt32, Coef>>& to, const std::vector<std::pair<UInt32, Coef>>& from)
{
    std::vector<std::pair<UInt32, Coef>> merged;
    std::size_t                          i = 0, j = 0;
    while(i < to.size() || j < from.size())
    {
        if(j == from.size() || (i < to.size() && to[i].first < from[j].first))
            merged.push_back(to[i++]);
        else if(i == to.size() || from[j].first < to[i].first)
            merged.push_back(from[j++]);
        else
        {
            Coef k{std::max(to[i].second.e, from[j].second.e), std::max(to[i].second.r, from[j].second.r),
                   std::max(to[i].second.w, from[j].second.w)};
            merged.emplace_back(to[i].first, k);
            ++i;
            ++j;
        }
    }
    to.swap(merged);
}

void maxForm(Form& to, const Form& from)
{
    to.size  = std::max(to.size, from.size);
    to.work  = std::max(to.work, from.work);
    to.depth = std::max(to.depth, from.depth);
    to.opens = std::max(to.opens, from.opens);
    maxTerms(to.sizeTerms, from.sizeTerms);
    maxTerms(to.workTerms, from.workTerms);
    to.tails.merge(from.tails);
}

std::vector<std::pair<UInt32, Coef>> sortedTerms(const Lin& lin)
{
    std::vector<std::pair<UInt32, Coef>> terms;
    for(const auto& [p, k] : lin.terms)
    {
        if(!k.zero())
            terms.emplace_back(p, k);
    }
    std::sort(terms.begin(), terms.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return terms;
}

// What a name stands for, over all its definitions.
struct NameVal
{
    bool hasObject   = false;
    bool hasFunction = false;
    Val  object; // constants only
    Form function;

    bool operator==(const NameVal& o) const
    {
        return hasObject == o.hasObject && hasFunction == o.hasFunction && object.size == o.object.size &&
               object.work == o.object.work && object.depth == o.object.depth && object.tails == o.object.tails &&
               object.opens == o.object.opens && function == o.function;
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
            for(std::size_t i = 0; i < _text.macros.size(); ++i)
                _defs[_text.macros[i].name].push_back(i);
            order();
            resolve();
            result = total();
        }
        catch(const Exhausted&)
        {
            result.tokens = result.work = result.nesting = result.held = Saturated;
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
        _any              = plainAny();
        _anyObject.size.c = _anyObject.work.c = 1;
        _anyObject.tails.setAny();
        for(std::size_t round = 0;; ++round)
        {
            _usedAny     = false;
            _dynamicName = 0;
            _values.clear();
            for(const std::vector<Token>& group : _groups)
                resolveGroup(group);
            // The heaviest macro of this round: what a name the program pastes or hands on stands
            // for.
            Form anyNext = plainAny();
            Val  anyObjectNext;
            anyObjectNext.size.c = anyObjectNext.work.c = 1;
            for(const auto& entry : _values)
            {
                if(entry.second.hasFunction)
                    maxForm(anyNext, entry.second.function);
                if(entry.second.hasObject)
                    maxObject(anyObjectNext, entry.second.object);
            }
            anyNext.tails.setAny();
            anyObjectNext.tails.setAny();
            const bool same = anyNext == _any && anyObjectNext.size == _anyObject.size &&
                              anyObjectNext.work == _anyObject.work && anyObjectNext.depth == _anyObject.depth &&
                              anyObjectNext.opens == _anyObject.opens;
            _any       = anyNext;
            _anyObject = anyObjectNext;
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

    // Any macro, before anything is known: the name and its arguments as they stand.
    Form plainAny() const
    {
        Form any;
        any.size = any.work = 1;
        UInt32 most         = 0;
        for(const Macro& m : _text.macros)
            most = std::max<UInt32>(most, static_cast<UInt32>(m.params.size()));
        for(UInt32 p = 0; p < std::max<UInt32>(most, 1); ++p)
        {
            any.sizeTerms.emplace_back(p, Coef{1, 0, 0});
            any.workTerms.emplace_back(p, Coef{1, 0, 0});
        }
        any.tails.setAny();
        return any;
    }

    static void maxObject(Val& to, const Val& from)
    {
        to.size.c = std::max(to.size.c, from.size.c);
        to.work.c = std::max(to.work.c, from.work.c);
        to.depth  = std::max(to.depth, from.depth);
        to.opens  = std::max(to.opens, from.opens);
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
            for(UInt32 p = 0; p < macro.params.size(); ++p)
                _params.emplace(macro.params[p], p); // the first of two alike
            _steps.take(macro.params.size());
            const bool before = _usedAny;
            _usedAny          = false;
            Val body          = scan(_text.tokens, macro.begin, macro.end, true, name);
            if(_usedAny)
                ++_dynamicName;
            _usedAny = _usedAny || before;
            if(macro.functionLike)
            {
                Form form;
                form.size      = body.size.c;
                form.work      = body.work.c;
                form.sizeTerms = sortedTerms(body.size);
                form.workTerms = sortedTerms(body.work);
                form.depth     = body.depth;
                form.tails     = body.tails;
                form.opens     = body.opens;
                if(value.hasFunction)
                    maxForm(value.function, form);
                else
                    value.function = form;
                value.hasFunction = true;
            }
            else
            {
                if(value.hasObject)
                    maxObject(value.object, body);
                else
                {
                    value.object = body;
                    value.object.raw.terms.clear();
                    value.object.size.terms.clear();
                    value.object.work.terms.clear();
                }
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
        std::vector<const Form*> targets;
        bool                     any   = false;
        U                        depth = 1; // of parentheses
        std::vector<Val>         args;
        Val                      current;
        U                        ownTokens = 2; // name and "("
    };

    static void plainToken(Val& to)
    {
        to.size.c = add(to.size.c, 1);
        to.work.c = add(to.work.c, 1);
        to.raw.c  = add(to.raw.c, 1);
        to.tails  = Tails();
    }

    void append(Val& to, const Val& v)
    {
        to.size.addLin(v.size, _steps);
        to.work.addLin(v.work, _steps);
        to.raw.addLin(v.raw, _steps);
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
            _largest = std::max(_largest, v.size.c);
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

    Val finish(Frame& f)
    {
        f.args.push_back(std::move(f.current));
        const std::size_t m = f.args.size();
        // As written: name, parentheses, commas and the arguments; read as written, then each
        // argument expanded before it is put in.
        Val r;
        r.raw.c = add(f.ownTokens, m - 1);
        Lin work;
        work.c = r.raw.c;
        // Left as it stands (a name the tails only may give, or one no longer expanded within
        // its own expansion): the arguments are expanded as the text around them is.
        Lin plain;
        plain.c    = r.raw.c;
        U argDepth = 0;
        for(const Val& a : f.args)
        {
            r.raw.addLin(a.raw, _steps);
            work.addLin(a.raw, _steps);
            work.addLin(a.work, _steps);
            plain.addLin(a.size, _steps);
            argDepth = std::max(argDepth, a.depth);
        }
        r.size                           = plain;
        r.depth                          = add(argDepth, 1);
        std::vector<const Form*> targets = f.targets;
        if(f.any)
            targets.push_back(&_any);
        Lin heaviestWork;
        for(const Form* g : targets)
        {
            // The target's figures with the arguments' put in.
            auto apply = [&](U constant, const std::vector<std::pair<UInt32, Coef>>& terms) {
                Lin lin;
                lin.c = constant;
                for(const auto& [p, k] : terms)
                {
                    if(p >= m)
                        break;
                    lin.addScaled(f.args[p].size, k.e, _steps);
                    lin.addScaled(f.args[p].raw, k.r, _steps);
                    lin.addScaled(f.args[p].work, k.w, _steps);
                }
                return lin;
            };
            const Lin size  = apply(g->size, g->sizeTerms);
            const Lin gWork = apply(g->work, g->workTerms);
            r.size.maxWith(size, _steps);
            heaviestWork.maxWith(gWork, _steps);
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
        work.addLin(heaviestWork, _steps);
        r.work = std::move(work);
        return r;
    }

    // The expansion of `tok` [begin, end): a macro's body (`inBody`, its parameters in _params,
    // `self` its name) or the program or a directive.
    Val scan(const std::vector<Token>& tok, std::size_t begin, std::size_t end, bool inBody, Token self)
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
                Val          v;
                if(pastedAfter || pastedBefore)
                {
                    // Put in as written, and rescanned after the paste.
                    v.size.addTerm(p, Coef{1, 1, 0}, _steps);
                    v.work.addTerm(p, Coef{0, 1, 1}, _steps);
                    v.raw.addTerm(p, Coef{0, 1, 0}, _steps);
                }
                else
                {
                    v.size.addTerm(p, Coef{1, 0, 0}, _steps);
                    v.work.addTerm(p, Coef{1, 0, 0}, _steps);
                    v.raw.addTerm(p, Coef{1, 0, 0}, _steps);
                    v.tails.addParam(p);
                }
                place(frames, base, v);
            }
            else if(inBody && t == Paste)
            {
                Val v    = _anyObject;
                v.raw.c  = 1;
                _usedAny = true;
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
                    frames.push_back(std::move(f));
                    ++i;
                    continue;
                }
                if(value->hasObject)
                {
                    Val v   = value->object;
                    v.raw.c = 1;
                    place(frames, base, v);
                }
                else
                {
                    // A function-like macro's name without "(": a tail.
                    plainToken(top(frames, base));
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
            else
                plainToken(top(frames, base));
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
        std::vector<Token> program;
        Val                all;
        U                  depth = 0;
        auto               count = [&](const Val& v) {
            depth = std::max(depth, v.depth);
            append(all, v);
        };
        U largestLine = 0;
        for(const TextLine& line : _text.lines)
        {
            if(line.kind == Directive::None)
                program.insert(program.end(), _text.tokens.begin() + line.begin, _text.tokens.begin() + line.end);
            else if(line.kind == Directive::Expanded)
            {
                // A directive's line is held whole, expanded, to be evaluated.
                const Val v = scan(_text.tokens, line.begin, line.end, false, 0);
                largestLine = std::max(largestLine, v.size.c);
                count(v);
            }
        }
        _inProgram = true;
        count(scan(program, 0, program.size(), false, 0));
        _inProgram = false;
        MacroExpansionBound bound;
        bound.tokens  = all.size.c;
        bound.work    = add(all.work.c, _text.tokens.size());
        bound.nesting = depth;
        bound.held    = std::max(_largest, largestLine);
        bound.written = _text.tokens.size();
        return bound;
    }

    const ShaderSourceText&                             _text;
    Steps                                               _steps;
    std::unordered_map<Token, std::vector<std::size_t>> _defs;
    std::vector<std::vector<Token>>                     _groups;
    std::unordered_map<Token, NameVal>                  _values;
    std::unordered_map<Token, UInt32>                   _params;
    Form                                                _any;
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
