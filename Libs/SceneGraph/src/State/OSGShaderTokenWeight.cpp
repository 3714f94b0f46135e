#include "OSGShaderTokenWeight.h"

#include "OSGSaturatedCount.h"
#include "OSGShaderDriverRates.h"
#include "OSGShaderTokenDeclarations.h"
#include "OSGShaderTokens.h"
#include "OSGStrongComponents.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace OSG
{

namespace
{

using namespace ShaderDriverRates;
using namespace ShaderTokens;

using SaturatedCount::add;
using SaturatedCount::Most;
using SaturatedCount::mul;

bool isOperand(const Tok& t)
{
    return t.kind != Kind::Punct || t.text == ")" || t.text == "]";
}

// Each operator's token: its precedence as a binary operator, loosest first ("," 1, the
// assignments 2, "?:" 3, up to "*", "/" and "%" 14; 0 for none), and the forms the driver's trees
// hold for it as a binary and as a prefix operator (OSGShaderDriverRates.h; the most of any
// operation where the token is not that kind of operator, in a text the driver will not compile).
struct OperatorToken
{
    std::string_view token;
    int              precedence;
    FormKey          binary;
    FormKey          prefix;
};

// "+" and "*" weigh as bare terms: where an operand is an expression, its own operator's token
// brings the rest (in an expression as written, WrittenDepth gives the operation ExpressionTerms).
constexpr OperatorToken OperatorTokens[] = {
    {",", 1, glslang::EOpComma, Form::AnyOperation},
    {"=", 2, glslang::EOpAssign, Form::AnyOperation},
    {"+=", 2, glslang::EOpAddAssign, Form::AnyOperation},
    {"-=", 2, glslang::EOpSubAssign, Form::AnyOperation},
    {"*=", 2, glslang::EOpMulAssign, Form::AnyOperation},
    {"/=", 2, glslang::EOpDivAssign, Form::AnyOperation},
    {"%=", 2, glslang::EOpModAssign, Form::AnyOperation},
    {"<<=", 2, glslang::EOpLeftShiftAssign, Form::AnyOperation},
    {">>=", 2, glslang::EOpRightShiftAssign, Form::AnyOperation},
    {"&=", 2, glslang::EOpAndAssign, Form::AnyOperation},
    {"^=", 2, glslang::EOpExclusiveOrAssign, Form::AnyOperation},
    {"|=", 2, glslang::EOpInclusiveOrAssign, Form::AnyOperation},
    {"?", 3, Form::Selection, Form::AnyOperation},
    {":", 3, Form::Selection, Form::AnyOperation},
    {"||", 4, glslang::EOpLogicalOr, Form::AnyOperation},
    {"^^", 5, glslang::EOpLogicalXor, Form::AnyOperation},
    {"&&", 6, glslang::EOpLogicalAnd, Form::AnyOperation},
    {"|", 7, glslang::EOpInclusiveOr, Form::AnyOperation},
    {"^", 8, glslang::EOpExclusiveOr, Form::AnyOperation},
    {"&", 9, glslang::EOpAnd, Form::AnyOperation},
    {"==", 10, glslang::EOpEqual, Form::AnyOperation},
    {"!=", 10, glslang::EOpNotEqual, Form::AnyOperation},
    {"<", 11, glslang::EOpLessThan, Form::AnyOperation},
    {">", 11, glslang::EOpGreaterThan, Form::AnyOperation},
    {"<=", 11, glslang::EOpLessThanEqual, Form::AnyOperation},
    {">=", 11, glslang::EOpGreaterThanEqual, Form::AnyOperation},
    {"<<", 12, glslang::EOpLeftShift, Form::AnyOperation},
    {">>", 12, glslang::EOpRightShift, Form::AnyOperation},
    {"+", 13, Form::BareTerms, Form::UnaryPlus},
    {"-", 13, glslang::EOpSub, glslang::EOpNegative},
    {"*", 14, Form::BareTerms, Form::AnyOperation},
    {"/", 14, glslang::EOpDiv, Form::AnyOperation},
    {"%", 14, glslang::EOpMod, Form::AnyOperation},
    {"!", 0, Form::AnyOperation, glslang::EOpLogicalNot},
    {"~", 0, Form::AnyOperation, glslang::EOpBitwiseNot},
    {"++", 0, glslang::EOpPostIncrement, glslang::EOpPreIncrement},
    {"--", 0, glslang::EOpPostDecrement, glslang::EOpPreDecrement},
};

constexpr bool everyOperatorTokenHasItsRows()
{
    for(const OperatorToken& o : OperatorTokens)
    {
        if(weightOf(o.binary) == 0 || weightOf(o.prefix) == 0)
            return false;
    }
    return true;
}
static_assert(everyOperatorTokenHasItsRows(), "an operator's token weighs as a form without a measured rate");

const OperatorToken* operatorToken(std::string_view x)
{
    for(const OperatorToken& o : OperatorTokens)
    {
        if(o.token == x)
            return &o;
    }
    return nullptr;
}

// A field or swizzle ("."), and an index ("[", at a constant or at a value the driver cannot tell).
UInt64 fieldLevel()
{
    return std::max(weightOf(glslang::EOpVectorSwizzle), weightOf(Form::BareTerms));
}

UInt64 indexLevel()
{
    return std::max(weightOf(glslang::EOpIndexIndirect), weightOf(Form::BareTerms));
}

// The levels a token adds to an expression; `groups` the open parentheses, true for those of a
// call (whose commas separate arguments, no operator); `call` what a call adds.
UInt64 levelOf(const std::vector<Tok>& t, std::size_t i, const std::vector<bool>& groups, UInt64 call)
{
    const std::string_view x = t[i].text;
    if(t[i].kind != Kind::Punct)
        return 0;
    if(x == "(")
        return i > 0 && t[i - 1].kind == Kind::Name && !isKeyword(t[i - 1].text) ? call : 0;
    if(x == ")" || x == "]" || x == ";" || x == "{" || x == "}" || x == ":")
        return 0;
    if(x == "," && !groups.empty() && groups.back())
        return 0;
    if(x == "[")
        return indexLevel();
    if(x == ".")
        return fieldLevel();
    const OperatorToken* o = operatorToken(x);
    if(o == nullptr)
        return weightOf(Form::AnyOperation);
    const bool afterOperand = i > 0 && isOperand(t[i - 1]);
    return weightOf(afterOperand ? o->binary : o->prefix);
}

// Walks statements: calls `statement(levels)` with the levels of each, and tracks the open
// parentheses' kinds.
template <class Each>
void forEachLevel(const std::vector<Tok>& t, std::size_t begin, std::size_t end, UInt64 call, Each each)
{
    std::vector<bool> groups;
    for(std::size_t i = begin; i < end; ++i)
    {
        each(i, levelOf(t, i, groups, call));
        const std::string_view x = t[i].text;
        if(t[i].kind != Kind::Punct)
            continue;
        if(x == "(")
            groups.push_back(i > 0 && t[i - 1].kind == Kind::Name && !isKeyword(t[i - 1].text));
        else if(x == ")" && !groups.empty())
            groups.pop_back();
        else if(x == "{" || x == "}")
            groups.clear();
    }
}

struct Call
{
    std::string_view name;
    std::size_t      arguments = 0;
};

struct Function
{
    std::string_view  name;
    std::size_t       params = 0;
    UInt64            own    = 0; // stack of its own levels
    UInt64            tokens = 0;
    std::vector<Call> calls;
};

// For each "(", "[" or "{" of a text: the number of arguments it holds (0 for none or "void"),
// and the index past its close; found in one pass, however deep they nest.
class Brackets
{
  public:
    explicit Brackets(const std::vector<Tok>& t) : _arguments(t.size(), 0), _past(t.size(), t.size() + 1)
    {
        struct Open
        {
            std::size_t at;
            std::size_t commas;
            bool        any;
        };
        std::vector<Open> open;
        for(std::size_t i = 0; i < t.size(); ++i)
        {
            const std::string_view x = t[i].text;
            if(t[i].kind == Kind::Punct && (x == "(" || x == "[" || x == "{"))
                open.push_back(Open{i, 0, false});
            else if(t[i].kind == Kind::Punct && (x == ")" || x == "]" || x == "}"))
            {
                if(open.empty())
                    continue;
                close(open.back(), i + 1);
                open.pop_back();
            }
            else if(!open.empty())
            {
                if(t[i].kind == Kind::Punct && x == ",")
                    ++open.back().commas;
                else if(!(t[i].kind == Kind::Name && x == "void"))
                    open.back().any = true;
            }
        }
        // Brackets left open run to the end of the text.
        for(const Open& o : open)
            close(o, t.size() + 1);
    }

    // The arguments of the bracket opening at `at`, and the index past it.
    std::size_t arguments(std::size_t at, std::size_t& past) const
    {
        past = _past[at];
        return _arguments[at];
    }

  private:
    template <class Open> void close(const Open& o, std::size_t past)
    {
        _arguments[o.at] = o.any ? o.commas + 1 : 0;
        _past[o.at]      = past;
    }

    std::vector<std::size_t> _arguments, _past;
};

// The index past the block or statement starting at t[i].
std::size_t pastStatement(const std::vector<Tok>& t, std::size_t i)
{
    if(i >= t.size())
        return i;
    if(t[i].kind == Kind::Punct && t[i].text == "{")
    {
        std::size_t depth = 0;
        for(; i < t.size(); ++i)
        {
            if(t[i].kind != Kind::Punct)
                continue;
            if(t[i].text == "{")
                ++depth;
            else if(t[i].text == "}" && --depth == 0)
                return i + 1;
        }
        return i;
    }
    // A statement of its own: up to its ";" outside parentheses, or a control statement's body.
    std::size_t depth = 0;
    for(; i < t.size(); ++i)
    {
        const std::string_view x = t[i].text;
        if(t[i].kind != Kind::Punct)
            continue;
        if(x == "(")
            ++depth;
        else if(x == ")")
            --depth;
        else if(depth == 0 && x == ";")
            return i + 1;
        else if(depth == 0 && x == "{")
            return pastStatement(t, i);
    }
    return i;
}

class Bound
{
  public:
    explicit Bound(const std::vector<std::string>& texts)
    {
        for(const std::string& text : texts)
        {
            const std::vector<Tok> tokens = tokensOf(text);
            read(tokens, Brackets(tokens));
        }
    }

    TokenBound run()
    {
        for(std::size_t f = 0; f < _functions.size(); ++f)
            _byName[_functions[f].name].push_back(f);
        order();
        TokenBound bound;
        for(std::size_t f = 0; f < _functions.size(); ++f)
        {
            UInt64 stack = _stack[f];
            UInt64 nodes = _nodes[f];
            if(_functions[f].name == "main")
            {
                stack = add(stack, _outside.own);
                nodes = add(nodes, _outside.tokens);
            }
            bound.stackBytes = std::max(bound.stackBytes, stack);
            bound.nodes      = add(bound.nodes, nodes);
        }
        bound.stackBytes = std::max(bound.stackBytes, _outside.own);
        return bound;
    }

  private:
    // Functions at the outermost level: a name, parameters in parentheses, a body in braces.
    void read(const std::vector<Tok>& t, const Brackets& brackets)
    {
        std::size_t i = 0;
        while(i < t.size())
        {
            const std::size_t end = std::min(t.size(), std::max(i + 1, pastStatement(t, i)));
            // A declaration's header runs up to its first "{" or ";".
            std::size_t name = end;
            for(std::size_t k = i; k + 1 < end; ++k)
            {
                if(t[k].kind == Kind::Punct && (t[k].text == "{" || t[k].text == ";" || t[k].text == "("))
                {
                    if(t[k].text == "(" && k > i && t[k - 1].kind == Kind::Name && !isKeyword(t[k - 1].text))
                        name = k - 1;
                    break;
                }
            }
            if(name < end)
            {
                std::size_t       past   = 0;
                const std::size_t params = brackets.arguments(name + 1, past);
                if(past < end && t[past].text == "{")
                {
                    Function f;
                    f.name   = t[name].text;
                    f.params = params;
                    weighBody(t, brackets, past, end, f);
                    _functions.push_back(std::move(f));
                    i = end;
                    continue;
                }
            }
            // Outside functions: declarations and the initializers the entry runs first.
            weighBody(t, brackets, i, end, _outside);
            i = end;
        }
    }

    // Every statement may take the one before: the levels of the body add up.
    void weighBody(const std::vector<Tok>& t, const Brackets& brackets, std::size_t begin, std::size_t end, Function& f)
    {
        // A call of a built-in function may bring the body the driver writes it as.
        forEachLevel(t, begin, end, weightOf(Form::AnyOperation), [&](std::size_t i, UInt64 level) {
            f.own    = add(f.own, level);
            f.tokens = add(f.tokens, 1);
            if(t[i].kind == Kind::Name && i + 1 < end && t[i + 1].text == "(" && !isKeyword(t[i].text))
            {
                std::size_t past = 0;
                Call        c;
                c.name      = t[i].text;
                c.arguments = brackets.arguments(i + 1, past);
                f.calls.push_back(c);
            }
        });
        f.own = add(f.own, weightOf(Form::Block));
    }

    std::vector<std::size_t> targets(const Call& c) const
    {
        std::vector<std::size_t> found;
        auto                     it = _byName.find(c.name);
        if(it == _byName.end())
            return found;
        for(std::size_t f : it->second)
        {
            if(_functions[f].params == c.arguments)
                found.push_back(f);
        }
        return found;
    }

    // Callees before callers (Tarjan's components, without recursion). In a loop of calls, which
    // only names shared by overloads make here (the driver refuses a program that recurses), an
    // inlined call chain passes through each function once: the bound over the loop adds its
    // members' own levels and calls leaving it for each chain, and chains branch as often as its
    // members call into it.
    void order()
    {
        _stack.assign(_functions.size(), 0);
        _nodes.assign(_functions.size(), 0);
        forEachStrongComponent(
            _functions.size(),
            [&](std::size_t f) {
                std::vector<std::size_t> next;
                for(const Call& c : _functions[f].calls)
                {
                    for(std::size_t g : targets(c))
                        next.push_back(g);
                }
                return next;
            },
            [&](const std::vector<std::size_t>& group) { weighGroup(group); });
    }

    void weighGroup(const std::vector<std::size_t>& group)
    {
        std::unordered_set<std::size_t> members(group.begin(), group.end());
        UInt64                          own = 0, ownNodes = 0, inside = 0, exits = 0, exitNodes = 0;
        bool                            loop = group.size() > 1;
        for(std::size_t f : group)
        {
            UInt64 in = 0, out = 0, outNodes = 0;
            for(const Call& c : _functions[f].calls)
            {
                UInt64 heaviest = 0, heaviestNodes = 0;
                bool   intoGroup = false;
                for(std::size_t g : targets(c))
                {
                    if(members.count(g) != 0)
                        intoGroup = true;
                    else
                    {
                        heaviest      = std::max(heaviest, _stack[g]);
                        heaviestNodes = std::max(heaviestNodes, _nodes[g]);
                    }
                }
                if(intoGroup)
                {
                    in   = add(in, 1);
                    loop = true;
                }
                out      = add(out, heaviest);
                outNodes = add(outNodes, heaviestNodes);
            }
            own       = std::max(own, _functions[f].own);
            ownNodes  = std::max(ownNodes, _functions[f].tokens);
            inside    = std::max(inside, in);
            exits     = std::max(exits, out);
            exitNodes = std::max(exitNodes, outNodes);
            if(!loop)
            {
                _stack[f] = add(_functions[f].own, out);
                _nodes[f] = add(_functions[f].tokens, outNodes);
            }
        }
        if(!loop)
            return;
        // Chains of at most as many calls as the loop has members, each member calling into it
        // at most `inside` times: 1 + b + ... + b^(m-1) bodies.
        UInt64 bodies = 0, power = 1;
        for(std::size_t k = 0; k < group.size() && bodies < Most; ++k)
        {
            bodies = add(bodies, power);
            power  = mul(power, std::max<UInt64>(inside, 1));
        }
        for(std::size_t f : group)
        {
            _stack[f] = mul(bodies, add(own, exits));
            _nodes[f] = mul(bodies, add(ownNodes, exitNodes));
        }
    }

    std::vector<Function>                                          _functions;
    Function                                                       _outside;
    std::unordered_map<std::string_view, std::vector<std::size_t>> _byName;
    std::vector<UInt64>                                            _stack;
    std::vector<UInt64>                                            _nodes;
};

// The depth of each expression as written, by the grammar's precedences: the driver's parser
// builds one node per operator, call, index and field, nested as the precedences say, and
// recurses through them before it folds anything.
class WrittenDepth
{
  public:
    void take(const std::vector<Tok>& t, std::size_t i)
    {
        const Tok&             tok = t[i];
        const std::string_view x   = tok.text;
        if(tok.kind != Kind::Punct)
        {
            if(_skipName)
            {
                _skipName = false;
                return;
            }
            if(tok.kind == Kind::Name && isKeyword(x))
            {
                endStatement();
                return;
            }
            // Two operands in a row ("float x", "return a") start a new expression.
            if(!_expectOperand)
                endExpression();
            _operands.push_back(0);
            _expectOperand = false;
            return;
        }
        if(x == ";" || x == "{" || x == "}")
        {
            endStatement();
            return;
        }
        if(x == "(")
        {
            const bool call = !_expectOperand;
            // What the front end may fold of an expression as written is calls of built-in
            // functions and constructors of constants (a call of a function of the program, or
            // of values, is weighed on the tree).
            _ops.push_back(
                Op{call ? OpKind::Call : OpKind::Group, 0, false, weightOf(Form::FoldedCall), _operands.size()});
            _expectOperand = true;
            return;
        }
        if(x == "[")
        {
            _ops.push_back(Op{OpKind::Index, 0, false, indexLevel(), _operands.size()});
            _expectOperand = true;
            return;
        }
        if(x == ")" || x == "]")
        {
            close(x == ")" ? OpKind::Call : OpKind::Index);
            return;
        }
        if(x == "," && !_ops.empty() && insideCall())
        {
            // Arguments stay apart until the call closes.
            reduceAbove(0);
            _expectOperand = true;
            return;
        }
        if(x == "." || ((x == "++" || x == "--") && !_expectOperand))
        {
            // A field, a swizzle or a step after its operand.
            if(!_operands.empty())
                grow(_operands.back(), x == "." ? fieldLevel() : weightOf(operatorToken(x)->binary));
            if(x == ".")
                _skipName = true;
            return;
        }
        if(_expectOperand)
        {
            // Prefix operators bind tightest and to the right.
            const OperatorToken* o = operatorToken(x);
            _ops.push_back(
                Op{OpKind::Unary, 15, true, weightOf(o != nullptr ? o->prefix : Form::AnyOperation), _operands.size()});
            return;
        }
        const OperatorToken* o          = operatorToken(x);
        const int            precedence = o != nullptr ? o->precedence : 0;
        if(precedence == 0)
        {
            endStatement();
            return;
        }
        // Assignments and "?:" bind to the right.
        const bool right = precedence == 2 || precedence == 3;
        reduceAbove(right ? precedence + 1 : precedence);
        // "a ? b : c" is one node: the ":" takes the place of its "?".
        if(x == ":" && !_ops.empty() && _ops.back().kind == OpKind::Binary && _ops.back().precedence == 3)
        {
            _expectOperand = true;
            return;
        }
        _ops.push_back(Op{OpKind::Binary, precedence, right, weightOf(o->binary), _operands.size()});
        _expectOperand = true;
    }

    void endStatement()
    {
        endExpression();
        _ops.clear();
        _skipName = false;
    }

    UInt64 deepest() const { return _deepest; }

  private:
    enum class OpKind
    {
        Binary,
        Unary,
        Call,
        Group,
        Index
    };

    struct Op
    {
        OpKind      kind;
        int         precedence;
        bool        right;
        UInt64      rate;
        std::size_t operands; // on the stack when it opened
    };

    bool insideCall() const
    {
        for(std::size_t i = _ops.size(); i-- > 0;)
        {
            if(_ops[i].kind == OpKind::Call)
                return true;
            if(_ops[i].kind == OpKind::Group || _ops[i].kind == OpKind::Index)
                return false;
        }
        return false;
    }

    void grow(UInt64& operand, UInt64 rate)
    {
        operand  = add(operand, rate);
        _deepest = std::max(_deepest, operand);
    }

    UInt64 pop()
    {
        if(_operands.empty())
            return 0;
        const UInt64 v = _operands.back();
        _operands.pop_back();
        return v;
    }

    // Applies the operators on the stack that bind at least as tightly as `precedence`, down to
    // the innermost open parenthesis or bracket.
    void reduceAbove(int precedence)
    {
        while(!_ops.empty())
        {
            const Op& op = _ops.back();
            if(op.kind == OpKind::Call || op.kind == OpKind::Group || op.kind == OpKind::Index ||
               op.precedence < precedence)
                break;
            UInt64 rate = op.rate;
            UInt64 v    = pop();
            if(op.kind == OpKind::Binary)
            {
                // Operands that are both expressions (names and constants are 0 deep).
                const UInt64 left = pop();
                if(left > 0 && v > 0)
                    rate = std::max(rate, weightOf(Form::ExpressionTerms));
                v = std::max(v, left);
            }
            _ops.pop_back();
            _operands.push_back(v);
            grow(_operands.back(), rate);
        }
    }

    void close(OpKind kind)
    {
        reduceAbove(0);
        if(_ops.empty())
            return;
        const Op open = _ops.back();
        _ops.pop_back();
        _expectOperand = false;
        if(open.kind == OpKind::Group && kind == OpKind::Call)
            return;
        // A call's arguments and its name make one node; an index the array and the index.
        UInt64 v = 0;
        while(_operands.size() > open.operands)
            v = std::max(v, pop());
        v = std::max(v, pop());
        _operands.push_back(v);
        grow(_operands.back(), open.rate);
    }

    void endExpression()
    {
        reduceAbove(0);
        _operands.clear();
        _expectOperand = true;
    }

    std::vector<Op>     _ops;
    std::vector<UInt64> _operands;
    bool                _expectOperand = true;
    bool                _skipName      = false;
    UInt64              _deepest       = 0;
};

} // namespace

UInt64 writtenExpressionStack(const std::string& preprocessed)
{
    const std::vector<Tok> t = tokensOf(preprocessed);
    WrittenDepth           depth;
    for(std::size_t i = 0; i < t.size(); ++i)
        depth.take(t, i);
    depth.endStatement();
    return add(depth.deepest(), weightOf(Form::Block));
}

TokenBound tokenBound(const std::vector<std::string>& preprocessed)
{
    TokenBound bound = Bound(preprocessed).run();
    for(const std::string& text : preprocessed)
    {
        const DeclaredComponents held = declaredComponents(tokensOf(text));
        bound.temporaryComponents     = add(bound.temporaryComponents, held.temporary);
        bound.otherComponents         = add(bound.otherComponents, held.other);
    }
    return bound;
}

} // namespace OSG
