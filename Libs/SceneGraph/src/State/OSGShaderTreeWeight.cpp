#include "OSGShaderTreeWeight.h"

#include "OSGSaturatedCount.h"
#include "OSGShaderCompilerRates.h"
#include "OSGShaderDriverRates.h"

#include <glslang/Include/intermediate.h>

#include <algorithm>
#include <climits>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace OSG
{

namespace
{

using namespace glslang;
using namespace ShaderCompilerRates;
using namespace ShaderDriverRates;

typedef long long I;

// Depths saturate here, far above any stack; None stands for a value that does not depend on an
// input at all.
constexpr I Top  = I(1) << 60;
constexpr I None = LLONG_MIN / 4;

// A form's weight (OSGShaderDriverRates.h) as a depth.
I weight(FormKey form)
{
    return static_cast<I>(weightOf(form));
}

I sum(I a, I b)
{
    if(a == None || b == None)
        return None;
    return std::min(Top, a + b);
}

// Inputs of a function's depths: its parameters (the ones past the last slot share it), the
// program's globals when it is called, and the entry of each loop around the code being weighed.
typedef std::uint32_t Input;
constexpr Input       ParamSlots = 64;
constexpr Input       Globals    = ParamSlots;
constexpr Input       FirstLoop  = Globals + 1;

// A depth in bytes as a function of the inputs: max(c, input_i + off_i over its terms).
struct Depth
{
    I                                c = None;
    std::vector<std::pair<Input, I>> terms; // sorted by input
    // A variable's value that is a copy of another's: the driver propagates copies, so a use of
    // the variable is a use of the other, however often the variable is written.
    bool copy = false;

    static Depth leaf(I value)
    {
        Depth d;
        d.c = value;
        return d;
    }

    static Depth of(Input input, I off = 0)
    {
        Depth d;
        d.terms.emplace_back(input, off);
        return d;
    }

    bool none() const { return c == None && terms.empty(); }

    Depth shifted(I by) const
    {
        Depth d = *this;
        d.copy  = false;
        d.c     = sum(d.c, by);
        for(auto& t : d.terms)
            t.second = sum(t.second, by);
        return d;
    }

    void maxWith(const Depth& o)
    {
        copy = copy && o.copy;
        c    = std::max(c, o.c);
        if(o.terms.empty())
            return;
        std::vector<std::pair<Input, I>> merged;
        merged.reserve(terms.size() + o.terms.size());
        std::size_t i = 0, j = 0;
        while(i < terms.size() || j < o.terms.size())
        {
            if(j == o.terms.size() || (i < terms.size() && terms[i].first < o.terms[j].first))
                merged.push_back(terms[i++]);
            else if(i == terms.size() || o.terms[j].first < terms[i].first)
                merged.push_back(o.terms[j++]);
            else
            {
                merged.emplace_back(terms[i].first, std::max(terms[i].second, o.terms[j].second));
                ++i;
                ++j;
            }
        }
        terms.swap(merged);
    }

    I offsetOf(Input input) const
    {
        for(const auto& t : terms)
        {
            if(t.first == input)
                return t.second;
        }
        return None;
    }

    // This depth with `input` taken out.
    Depth without(Input input) const
    {
        Depth d;
        d.c = c;
        for(const auto& t : terms)
        {
            if(t.first != input)
                d.terms.push_back(t);
        }
        return d;
    }

    // This depth with `input` put in as `value`.
    Depth substituted(Input input, const Depth& value) const
    {
        const I off = offsetOf(input);
        Depth   d   = without(input);
        if(off != None)
            d.maxWith(value.shifted(off));
        return d;
    }

    // The value when every input is 0 deep.
    I atZero() const
    {
        I v = c;
        for(const auto& t : terms)
            v = std::max(v, t.second);
        return v;
    }
};

// A function's depths with the depths of its inputs put in: the parameters' from `args`, the
// globals' from `globals`.
Depth apply(const Depth& f, const std::vector<Depth>& args, const Depth& globals)
{
    Depth d = Depth::leaf(f.c);
    for(const auto& [input, off] : f.terms)
    {
        if(input == Globals)
            d.maxWith(globals.shifted(off));
        else if(input < ParamSlots)
        {
            // The last slot stands for every parameter from it on.
            if(input + 1 == ParamSlots)
            {
                for(std::size_t a = input; a < args.size(); ++a)
                    d.maxWith(args[a].shifted(off));
            }
            else if(input < args.size())
                d.maxWith(args[input].shifted(off));
        }
    }
    return d;
}

// What a function does, as a function of its inputs.
struct Summary
{
    Depth              value;   // of what it returns
    Depth              stack;   // the deepest point of its statements, calls inlined
    Depth              globals; // of what it leaves in the globals
    std::vector<Depth> outs;    // of what it leaves in each output parameter
    std::vector<bool>  isOut;
    UInt64             nodes = 0;
};

bool isAssignment(TOperator op)
{
    return op >= EOpAssign && op <= EOpRightShiftAssign;
}

bool isStepping(TOperator op)
{
    return op == EOpPostIncrement || op == EOpPostDecrement || op == EOpPreIncrement || op == EOpPreDecrement;
}

// The driver's stack for one level of `node`, doubled (OSGShaderDriverRates.h): its operator's row,
// or the row of its form. Additions, products, constant indices and fields take BareTerms (an
// operation both of whose operands are expressions takes at least ExpressionTerms, as its operands
// tell: FunctionWeigher::finish); a constructor or an operation without a row the most of theirs.
I levelOf(const TIntermNode* node)
{
    const TIntermOperator* o = node->getAsOperator();
    if(o == nullptr)
        return weight(node->getAsSelectionNode() != nullptr ? Form::Selection : Form::AnyOperation);
    const TOperator op = o->getOp();
    switch(op)
    {
    case EOpMul:
        // matrixCompMult: a product of matrices to the front end, a form of its own.
        if(o->getType().isMatrix())
            break;
        return weight(Form::BareTerms);
    case EOpAdd:
    case EOpVectorTimesScalar:
    case EOpIndexDirect:
    case EOpIndexDirectStruct:
        return weight(Form::BareTerms);
    default:
        break;
    }
    static const std::unordered_map<int, I> rows = [] {
        std::unordered_map<int, I> table;
        for(const Rate& r : Measured)
            table[r.form.value] = weight(r.form);
        return table;
    }();
    auto it = rows.find(int(op));
    if(it != rows.end())
        return it->second;
    return weight(op > EOpConstructGuardStart && op < EOpConstructGuardEnd ? Form::AnyConstructor : Form::AnyOperation);
}

// The variable an l-value writes: the symbol under its indices, fields and swizzles.
const TIntermSymbol* writtenSymbol(const TIntermNode* node)
{
    while(node != nullptr)
    {
        if(const TIntermSymbol* s = node->getAsSymbolNode())
            return s;
        const TIntermBinary* b = node->getAsBinaryNode();
        if(b == nullptr)
            return nullptr;
        node = b->getLeft();
    }
    return nullptr;
}

// A variable, or a part of one (a component, a field, an element at a constant index).
bool isReference(const TIntermNode* node)
{
    while(node != nullptr)
    {
        if(node->getAsSymbolNode() != nullptr)
            return true;
        const TIntermBinary* b = node->getAsBinaryNode();
        if(b == nullptr ||
           (b->getOp() != EOpVectorSwizzle && b->getOp() != EOpIndexDirect && b->getOp() != EOpIndexDirectStruct))
            return false;
        node = b->getLeft();
    }
    return false;
}

bool isLocalStorage(TStorageQualifier q)
{
    return q == EvqTemporary || q == EvqIn || q == EvqOut || q == EvqInOut || q == EvqConstReadOnly;
}

// Storage whose values the program may write and read back across functions.
bool isGlobalStorage(TStorageQualifier q)
{
    switch(q)
    {
    case EvqGlobal:
    case EvqVaryingOut:
    case EvqPosition:
    case EvqPointSize:
    case EvqClipVertex:
    case EvqFragColor:
    case EvqFragDepth:
    case EvqBuffer:
    case EvqShared:
        return true;
    default:
        return false;
    }
}

// The children of an expression node, in the order the driver evaluates them.
std::size_t childCount(const TIntermNode* n)
{
    if(n->getAsBinaryNode() != nullptr)
        return 2;
    if(n->getAsUnaryNode() != nullptr || n->getAsMethodNode() != nullptr)
        return 1;
    if(n->getAsSelectionNode() != nullptr)
        return 3;
    if(const TIntermAggregate* a = n->getAsAggregate())
        return a->getSequence().size();
    return 0;
}

const TIntermNode* child(const TIntermNode* n, std::size_t i)
{
    if(const TIntermBinary* b = n->getAsBinaryNode())
        return i == 0 ? b->getLeft() : b->getRight();
    if(const TIntermUnary* u = n->getAsUnaryNode())
        return u->getOperand();
    if(const TIntermMethod* m = n->getAsMethodNode())
        return m->getObject();
    if(const TIntermSelection* s = n->getAsSelectionNode())
        return i == 0 ? s->getCondition() : i == 1 ? s->getTrueBlock() : s->getFalseBlock();
    if(const TIntermAggregate* a = n->getAsAggregate())
        return a->getSequence()[i];
    return nullptr;
}

// Calls `visit` on every node below `root` and on itself, statements' too, in no set order;
// without recursion, as trees are as deep as their expressions.
template <class Visit> void forEachNode(const TIntermNode* root, Visit visit)
{
    std::vector<const TIntermNode*> todo{root};
    while(!todo.empty())
    {
        const TIntermNode* n = todo.back();
        todo.pop_back();
        if(n == nullptr)
            continue;
        visit(n);
        for(std::size_t i = 0, count = childCount(n); i < count; ++i)
            todo.push_back(child(n, i));
        if(const TIntermLoop* l = n->getAsLoopNode())
        {
            todo.push_back(l->getBody());
            todo.push_back(l->getTest());
            todo.push_back(l->getTerminal());
        }
        else if(const TIntermSwitch* w = n->getAsSwitchNode())
        {
            todo.push_back(w->getCondition());
            todo.push_back(w->getBody());
        }
        else if(const TIntermBranch* br = n->getAsBranchNode())
            todo.push_back(br->getExpression());
    }
}

class FunctionWeigher
{
  public:
    FunctionWeigher(const std::unordered_map<std::string, Summary>& summaries,
                    const std::unordered_set<std::string>&          notInlined)
        : _summaries(summaries), _notInlined(notInlined)
    {}

    // A function definition: its parameters and body.
    Summary weighFunction(const TIntermAggregate* function)
    {
        const TIntermSequence& seq = function->getSequence();
        Summary                s;
        if(!seq.empty() && seq[0]->getAsAggregate() != nullptr)
        {
            const TIntermSequence& params = seq[0]->getAsAggregate()->getSequence();
            for(std::size_t i = 0; i < params.size(); ++i)
            {
                if(const TIntermSymbol* p = params[i]->getAsSymbolNode())
                {
                    _params[p->getId()] = static_cast<Input>(std::min<std::size_t>(i, ParamSlots - 1));
                    if(p->getQualifier().storage != EvqOut)
                        _paramsIn.insert(p->getId());
                    s.isOut.push_back(p->getQualifier().storage == EvqOut || p->getQualifier().storage == EvqInOut);
                    _paramIds.push_back(p->getId());
                }
            }
        }
        s.outs.resize(s.isOut.size());
        countWrites(function);
        _globals = Depth::of(Globals);
        for(std::size_t i = 1; i < seq.size(); ++i)
            statement(seq[i], weight(Form::Block), true);
        finishOuts(s);
        s.value   = _returned;
        s.stack   = _stack;
        s.globals = _globals;
        s.nodes   = _nodes;
        return s;
    }

    // Statements outside any function (global initializers, which the linker puts at the start
    // of the entry): what they leave in the globals, and their stack.
    void weighGlobal(const TIntermNode* node, Depth& globals, I& stack, UInt64& nodes)
    {
        _globals = globals;
        statement(node, weight(Form::Block));
        globals = _globals;
        stack   = std::max(stack, _stack.atZero());
        nodes   = SaturatedCount::add(nodes, _nodes);
    }

  private:
    void finishOuts(Summary& s)
    {
        for(std::size_t i = 0; i < s.isOut.size(); ++i)
        {
            if(!s.isOut[i])
                continue;
            auto it = _locals.find(_paramIds[i]);
            s.outs[i].maxWith(it != _locals.end() ? it->second : Depth::of(_params[_paramIds[i]]));
        }
    }

    void record(const Depth& stack) { _stack.maxWith(stack); }

    // How often each variable is written in the function (a parameter once more, by its call):
    // the driver grafts only a value written once into its use.
    void countWrites(const TIntermNode* root)
    {
        auto written = [&](const TIntermNode* target) {
            if(const TIntermSymbol* s = writtenSymbol(target))
                ++_writes[s->getId()];
        };
        forEachNode(root, [&](const TIntermNode* n) {
            if(const TIntermBinary* b = n->getAsBinaryNode())
            {
                if(isAssignment(b->getOp()))
                    written(b->getLeft());
            }
            else if(const TIntermUnary* u = n->getAsUnaryNode())
            {
                if(isStepping(u->getOp()))
                    written(u->getOperand());
            }
            else if(const TIntermAggregate* a = n->getAsAggregate())
            {
                // Calls of functions and built-in functions with output parameters.
                const TQualifierList& q = a->getQualifierList();
                for(std::size_t i = 0; i < q.size() && i < a->getSequence().size(); ++i)
                {
                    if(q[i] == EvqOut || q[i] == EvqInOut)
                        written(a->getSequence()[i]);
                }
            }
        });
    }

    bool writtenOnce(long long id, bool param) const
    {
        auto it = _writes.find(id);
        return (it == _writes.end() ? 0 : it->second) + (param ? 1 : 0) <= 1;
    }

    // Reads of a variable; in a loop every variable may hold what an earlier iteration left.
    // `plain`: the variable holds no expression grafted into it (what an earlier iteration left
    // is not grafted).
    Depth read(const TIntermSymbol* s, bool& plain)
    {
        Depth                   d;
        const TStorageQualifier q = s->getQualifier().storage;
        auto                    p = _params.find(s->getId());
        if(p != _params.end())
        {
            auto it = _locals.find(s->getId());
            if(writtenOnce(s->getId(), _paramsIn.count(s->getId()) != 0))
                d = it != _locals.end() ? it->second : Depth::of(p->second);
            else
                d = it != _locals.end() && it->second.copy ? it->second : Depth::leaf(0);
        }
        else if(isLocalStorage(q))
        {
            auto it = _locals.find(s->getId());
            if(it == _locals.end())
                d = Depth::leaf(0);
            else
                d = writtenOnce(s->getId(), false) || it->second.copy ? it->second : Depth::leaf(0);
        }
        else if(isGlobalStorage(q))
            d = _globals;
        else
            d = Depth::leaf(0);
        plain = d.terms.empty() && d.c <= 0;
        if(!_loops.empty())
        {
            _loops.back().read.maxWith(d.without(_loops.back().input));
            d.maxWith(Depth::of(_loops.back().input));
        }
        return d;
    }

    void write(const TIntermNode* target, const Depth& value)
    {
        const TIntermSymbol* s = writtenSymbol(target);
        if(s == nullptr)
            return;
        // A part of a variable written keeps the rest.
        const bool whole = target->getAsSymbolNode() != nullptr;
        if(_params.count(s->getId()) != 0 || isLocalStorage(s->getQualifier().storage))
        {
            auto   it  = _locals.find(s->getId());
            Depth* old = it != _locals.end() ? &it->second : nullptr;
            _journal.emplace_back(s->getId(), old != nullptr ? *old : Depth(), old != nullptr);
            Depth next = value;
            if(!whole && old != nullptr)
                next.maxWith(*old);
            _locals[s->getId()] = next;
        }
        else if(isGlobalStorage(s->getQualifier().storage))
        {
            _journal.emplace_back(GlobalsId, _globals, true);
            _globals.maxWith(value);
        }
    }

    // Changes since a mark of the journal: what they set, then the variables as they were.
    std::vector<std::pair<long long, Depth>> changesSince(std::size_t mark)
    {
        std::vector<std::pair<long long, Depth>> changes;
        std::unordered_set<long long>            seen;
        for(std::size_t i = _journal.size(); i-- > mark;)
        {
            const long long id = std::get<0>(_journal[i]);
            if(seen.insert(id).second)
                changes.emplace_back(id, id == GlobalsId ? _globals : _locals[id]);
        }
        return changes;
    }

    void undoTo(std::size_t mark)
    {
        while(_journal.size() > mark)
        {
            auto& [id, old, existed] = _journal.back();
            if(id == GlobalsId)
                _globals = old;
            else if(existed)
                _locals[id] = old;
            else
                _locals.erase(id);
            _journal.pop_back();
        }
    }

    void set(long long id, const Depth& value)
    {
        if(id == GlobalsId)
        {
            _journal.emplace_back(GlobalsId, _globals, true);
            _globals = value;
            return;
        }
        auto it = _locals.find(id);
        _journal.emplace_back(id, it != _locals.end() ? it->second : Depth(), it != _locals.end());
        _locals[id] = value;
    }

    Depth current(long long id)
    {
        if(id == GlobalsId)
            return _globals;
        auto it = _locals.find(id);
        return it != _locals.end() ? it->second : Depth();
    }

    // Statements nest only as deep as the front end's parser lets blocks nest: they are walked
    // by recursion, their expressions without. True when the statement may jump (return, break,
    // continue): the driver moves what follows a jump under a condition, a block deeper.
    bool statement(const TIntermNode* node, I base, bool body = false)
    {
        if(node == nullptr)
            return false;
        ++_nodes;
        if(const TIntermAggregate* a = node->getAsAggregate())
        {
            if(a->getOp() == EOpSequence || a->getOp() == EOpScope)
            {
                // A block of its own nests a little.
                I    inner = body ? base : sum(base, weight(Form::BareBlock));
                bool jumps = false;
                for(const TIntermNode* child : a->getSequence())
                {
                    if(statement(child, inner))
                    {
                        jumps = true;
                        inner = sum(inner, weight(Form::JumpNesting));
                    }
                }
                return jumps;
            }
            if(a->getOp() == EOpLinkerObjects || a->getOp() == EOpFunction || a->getOp() == EOpParameters)
                return false;
        }
        if(const TIntermSelection* sel = node->getAsSelectionNode())
        {
            if(sel->getBasicType() == EbtVoid)
                return ifStatement(sel, base);
        }
        if(const TIntermLoop* loop = node->getAsLoopNode())
            return loopStatement(loop, base);
        if(const TIntermSwitch* sw = node->getAsSwitchNode())
        {
            if(const TIntermTyped* c = sw->getCondition()->getAsTyped())
                record(expression(c, base).shifted(base));
            return statement(sw->getBody(), sum(base, weight(Form::Block)));
        }
        if(const TIntermBranch* br = node->getAsBranchNode())
        {
            if(br->getExpression() != nullptr)
            {
                const Depth v = expression(br->getExpression(), base);
                record(v.shifted(base));
                if(br->getFlowOp() == EOpReturn)
                    _returned.maxWith(v);
            }
            if(br->getFlowOp() == EOpReturn)
                _sawReturn = true;
            return br->getFlowOp() == EOpReturn || br->getFlowOp() == EOpBreak || br->getFlowOp() == EOpContinue;
        }
        if(const TIntermTyped* t = node->getAsTyped())
            record(expression(t, base).shifted(base));
        return false;
    }

    bool ifStatement(const TIntermSelection* sel, I base)
    {
        record(expression(sel->getCondition(), base).shifted(base));
        const I           inner    = sum(base, weight(Form::Block));
        const std::size_t mark     = _journal.size();
        bool              jumps    = statement(sel->getTrueBlock(), inner);
        auto              whenTrue = changesSince(mark);
        undoTo(mark);
        jumps          = statement(sel->getFalseBlock(), inner) || jumps;
        auto whenFalse = changesSince(mark);
        undoTo(mark);
        // Either branch may have run: each variable holds the deeper of what they leave.
        std::unordered_map<long long, Depth> merged;
        for(auto* changes : {&whenTrue, &whenFalse})
        {
            for(auto& [id, value] : *changes)
            {
                auto it = merged.find(id);
                if(it == merged.end())
                    it = merged.emplace(id, current(id)).first;
                it->second.maxWith(value);
            }
        }
        for(auto& [id, value] : merged)
            set(id, value);
        return jumps;
    }

    // A loop is walked once with every variable it reads taken to hold at least a fresh input L,
    // what the variables hold when an iteration starts. What it leaves then grows by at most d
    // per iteration, d the deepest L takes a variable it writes, from a base that holds what the
    // loop reads from before it and what it leaves besides L: after the iterations the driver
    // may unroll, base + n * d.
    bool loopStatement(const TIntermLoop* loop, I base)
    {
        const I inner = sum(base, weight(Form::Block));
        _loops.push_back(LoopFrame{static_cast<Input>(FirstLoop + _loops.size()), Depth()});
        const Input       input     = _loops.back().input;
        const std::size_t mark      = _journal.size();
        const std::size_t stackMark = _stackParts.size();
        _stackParts.push_back(_stack);
        _stack = Depth();
        if(loop->getTest() != nullptr)
            record(expression(loop->getTest(), inner).shifted(inner));
        // A break or continue stays within the loop; a return leaves the function.
        const bool returnedBefore = _sawReturn;
        _sawReturn                = false;
        statement(loop->getBody(), inner);
        const bool returns = _sawReturn;
        _sawReturn         = returnedBefore || returns;
        if(loop->getTerminal() != nullptr)
            record(expression(loop->getTerminal(), inner).shifted(inner));
        auto  written = changesSince(mark);
        Depth read    = _loops.back().read;
        _loops.pop_back();
        I     step  = 0;
        Depth start = read;
        for(auto& [id, value] : written)
        {
            (void)id;
            step = std::max(step, value.offsetOf(input));
            start.maxWith(value.without(input));
        }
        if(step == None || step < 0)
            step = 0;
        const I     iterations = static_cast<I>(UnrolledIterations);
        const Depth lastEntry  = start.shifted(std::min(Top, step * (iterations - 1)));
        Depth       loopStack  = _stack.substituted(input, lastEntry);
        _stack                 = _stackParts[stackMark];
        _stackParts.pop_back();
        record(loopStack);
        undoTo(mark);
        for(auto& [id, value] : written)
        {
            Depth after = value.substituted(input, lastEntry);
            after.maxWith(current(id));
            set(id, after);
        }
        _returned = _returned.substituted(input, lastEntry);
        return returns;
    }

    struct Frame
    {
        const TIntermNode* node = nullptr;
        std::size_t        next = 0;
        Depth              deepest;
        std::vector<Depth> args; // of a call
        // Whether the node, and each of its operands, is a name or a constant or a part of one
        // (a component, a field, an element at a constant index) that holds no expression.
        bool              plain = false;
        std::vector<char> plainArgs;
    };

    static Frame frameOf(const TIntermNode* node)
    {
        Frame f;
        f.node = node;
        return f;
    }

    // The depth of an expression's tree with what its variables hold grafted in and its calls
    // inlined; `base` is the stack under the statement, for the statements of inlined calls.
    Depth expression(const TIntermTyped* root, I base)
    {
        std::vector<Frame> frames;
        frames.push_back(frameOf(root));
        Depth result;
        while(!frames.empty())
        {
            Frame& f = frames.back();
            if(f.next < childCount(f.node))
            {
                const TIntermNode* c = child(f.node, f.next++);
                if(c != nullptr)
                {
                    ++_nodes;
                    frames.push_back(frameOf(c));
                }
                else
                {
                    f.args.push_back(Depth::leaf(0));
                    f.plainArgs.push_back(true);
                }
                continue;
            }
            Depth      value = finish(f, base);
            const bool plain = f.plain;
            frames.pop_back();
            if(frames.empty())
                result = value;
            else
            {
                frames.back().deepest.maxWith(value);
                frames.back().args.push_back(std::move(value));
                frames.back().plainArgs.push_back(plain);
            }
        }
        return result;
    }

    Depth finish(Frame& f, I base)
    {
        const TIntermNode* n = f.node;
        if(const TIntermSymbol* s = n->getAsSymbolNode())
            return read(s, f.plain);
        if(n->getAsConstantUnion() != nullptr)
        {
            f.plain = true;
            return Depth::leaf(0);
        }
        I level = levelOf(n);
        if(const TIntermBinary* b = n->getAsBinaryNode())
        {
            if(isAssignment(b->getOp()))
            {
                // A plain assignment stores its value; the others take the variable's too. As an
                // expression it is a level above what it stores.
                Depth v = b->getOp() == EOpAssign ? f.args[1] : f.deepest.shifted(level);
                v.copy  = b->getOp() == EOpAssign && isReference(b->getRight());
                write(b->getLeft(), v);
                return v.shifted(levelOf(b));
            }
            const TOperator op = b->getOp();
            if(op == EOpVectorSwizzle || op == EOpIndexDirect || op == EOpIndexDirectStruct)
                f.plain = f.plainArgs.size() == 2 && f.plainArgs[0] != 0;
            else if(f.plainArgs.size() == 2 && f.plainArgs[0] == 0 && f.plainArgs[1] == 0)
                level = std::max(level, weight(Form::ExpressionTerms));
            return f.deepest.shifted(level);
        }
        if(const TIntermUnary* u = n->getAsUnaryNode())
        {
            Depth v = f.deepest.shifted(level);
            if(isStepping(u->getOp()))
                write(u->getOperand(), v);
            return v;
        }
        if(const TIntermAggregate* a = n->getAsAggregate())
        {
            if(a->getOp() == EOpFunctionCall)
                return call(a, f, base);
            const Depth v = f.deepest.none() ? Depth::leaf(level) : f.deepest.shifted(level);
            // A built-in function's output parameters take what it makes.
            const TQualifierList& q = a->getQualifierList();
            for(std::size_t i = 0; i < q.size() && i < a->getSequence().size(); ++i)
            {
                if(q[i] == EvqOut || q[i] == EvqInOut)
                    write(a->getSequence()[i], v);
            }
            return v;
        }
        if(f.deepest.none())
            return Depth::leaf(level);
        return f.deepest.shifted(level);
    }

    Depth call(const TIntermAggregate* a, Frame& f, I base)
    {
        // A call the driver does not inline weighs as the heaviest operation.
        const I level = weight(Form::AnyOperation);
        auto    it    = _summaries.find(std::string(a->getName().c_str()));
        if(it == _summaries.end() || _notInlined.count(std::string(a->getName().c_str())) != 0)
            return f.deepest.none() ? Depth::leaf(level) : f.deepest.shifted(level);
        const Summary& s = it->second;
        _nodes           = SaturatedCount::add(_nodes, s.nodes);
        // Its statements come before the statement of the call; its value takes the call's place.
        record(apply(s.stack, f.args, _globals).shifted(base));
        const Depth value = apply(s.value, f.args, _globals);
        for(std::size_t i = 0; i < s.isOut.size() && i < f.args.size(); ++i)
        {
            if(s.isOut[i])
                write(a->getSequence()[i], apply(s.outs[i], f.args, _globals));
        }
        const Depth globals = apply(s.globals, f.args, _globals);
        _journal.emplace_back(GlobalsId, _globals, true);
        _globals.maxWith(globals);
        return value;
    }

    static constexpr long long GlobalsId = LLONG_MIN;

    struct LoopFrame
    {
        Input input;
        Depth read; // what the loop reads from before it
    };

    const std::unordered_map<std::string, Summary>& _summaries;
    const std::unordered_set<std::string>&          _notInlined;
    std::unordered_map<long long, Input>            _params;
    std::unordered_set<long long>                   _paramsIn; // given a value by their call
    std::unordered_map<long long, int>              _writes;
    std::vector<long long>                          _paramIds;
    std::unordered_map<long long, Depth>            _locals;
    std::vector<std::tuple<long long, Depth, bool>> _journal;
    std::vector<LoopFrame>                          _loops;
    std::vector<Depth>                              _stackParts;
    Depth                                           _globals;
    Depth                                           _returned;
    bool                                            _sawReturn = false; // within the loop being weighed
    Depth                                           _stack;
    UInt64                                          _nodes = 0;
};

// The function definitions of a tree, and what lies outside them.
void collect(TIntermNode* root, std::unordered_map<std::string, std::vector<const TIntermAggregate*>>& functions,
             std::vector<const TIntermNode*>& outside)
{
    const TIntermAggregate* top = root != nullptr ? root->getAsAggregate() : nullptr;
    if(top == nullptr)
        return;
    for(const TIntermNode* n : top->getSequence())
    {
        const TIntermAggregate* a = n->getAsAggregate();
        if(a != nullptr && a->getOp() == EOpFunction)
            functions[std::string(a->getName().c_str())].push_back(a);
        else if(a == nullptr || a->getOp() != EOpLinkerObjects)
            outside.push_back(n);
    }
}

// The names a function calls.
std::vector<std::string> callees(const TIntermAggregate* function)
{
    std::vector<std::string> names;
    forEachNode(function, [&](const TIntermNode* n) {
        if(const TIntermAggregate* a = n->getAsAggregate())
        {
            if(a->getOp() == EOpFunctionCall)
                names.emplace_back(a->getName().c_str());
        }
    });
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// What a stage's arrays hold, in components (a scalar each: a vec4 four, a mat4 sixteen, a struct
// its members', an array its elements'): every variable that is an array or holds one in its
// members (the driver lowers arrays; a variable of its own is a value it keeps in a register): a
// constant array once, what is declared outside the functions once for all the texts that declare
// it, and a function's locals and parameters once for each copy of the function that inlining
// makes (inlined()).
class HeldComponents
{
  public:
    void take(const TIntermNode* root)
    {
        forEachNode(root, [&](const TIntermNode* n) {
            if(const TIntermSymbol* s = n->getAsSymbolNode())
            {
                const TStorageQualifier q = s->getQualifier().storage;
                if(!holdsArray(s->getType()) || isFreeOfCharge(s->getType(), q))
                    return;
                if(s->getConstArray().size() > 0)
                    constant(s->getConstArray(), s->getType());
                else if(isSharedAcrossTexts(q))
                {
                    UInt64& held = (writes(q) ? _temporary : _other)[std::string(s->getName().c_str())];
                    held         = std::max(held, of(s->getType()));
                }
            }
            else if(const TIntermConstantUnion* c = n->getAsConstantUnion())
            {
                if(c->getType().isArray() && c->getConstArray().size() > 0)
                    constant(c->getConstArray(), c->getType());
            }
        });
    }

    // The locals and parameters of a function's definition, each once, into `temporary` and
    // `other` (as `of` counts them).
    void locals(const TIntermAggregate* function, UInt64& temporary, UInt64& other)
    {
        std::unordered_set<long long> ids;
        forEachNode(function, [&](const TIntermNode* n) {
            const TIntermSymbol* s = n->getAsSymbolNode();
            if(s == nullptr || !holdsArray(s->getType()) || s->getConstArray().size() > 0 ||
               isSharedAcrossTexts(s->getQualifier().storage) || !ids.insert(s->getId()).second)
                return;
            UInt64& held = writes(s->getQualifier().storage) ? temporary : other;
            held         = SaturatedCount::add(held, of(s->getType()));
        });
    }

    // The locals and parameters of the functions in `order` (callees before callers), with the
    // copies the driver's inlining makes: a function's own, and its inlined callees' at each call.
    // Each function no other inlines counts once.
    void inlined(const std::vector<std::string>&                                              order,
                 const std::unordered_map<std::string, std::vector<const TIntermAggregate*>>& functions,
                 const std::unordered_set<std::string>&                                       notInlined)
    {
        std::unordered_map<std::string, std::pair<UInt64, UInt64>> copies;
        std::unordered_set<std::string>                            called;
        for(const std::string& name : order)
        {
            UInt64 temporary = 0, other = 0;
            for(const TIntermAggregate* def : functions.at(name))
            {
                locals(def, temporary, other);
                forEachNode(def, [&](const TIntermNode* n) {
                    const TIntermAggregate* a = n->getAsAggregate();
                    if(a == nullptr || a->getOp() != EOpFunctionCall)
                        return;
                    const std::string callee(a->getName().c_str());
                    auto              known = copies.find(callee);
                    if(known == copies.end() || notInlined.count(callee) != 0)
                        return;
                    called.insert(callee);
                    temporary = SaturatedCount::add(temporary, known->second.first);
                    other     = SaturatedCount::add(other, known->second.second);
                });
            }
            copies.emplace(name, std::make_pair(temporary, other));
        }
        for(const auto& [name, held] : copies)
        {
            if(called.count(name) == 0)
            {
                add(true, held.first);
                add(false, held.second);
            }
        }
    }

    // In variables the program writes, and in the others (uniforms outside blocks, inputs and
    // outputs of the stage).
    UInt64 temporary() const { return sum(_temporary, _ownTemporary); }
    UInt64 other() const { return sum(_other, _ownOther); }

  private:
    // A constant array is copied into each of its uses, its values shared among them and its
    // variable.
    void constant(const TConstUnionArray& values, const TType& type)
    {
        if(_constants.insert(&values[0]).second)
            add(true, of(type));
    }

    // Buffers and blocks: the driver neither copies nor lowers their members (a uniform block past
    // its limit fails the link at once), whatever their size.
    static bool isFreeOfCharge(const TType& type, TStorageQualifier q)
    {
        return q == EvqBuffer || type.getBasicType() == EbtBlock;
    }

    static bool writes(TStorageQualifier q) { return q == EvqGlobal || q == EvqConst || isLocalStorage(q); }

    static bool isSharedAcrossTexts(TStorageQualifier q)
    {
        return q == EvqGlobal || q == EvqUniform || q == EvqBuffer || q == EvqVaryingIn || q == EvqVaryingOut ||
               q == EvqShared;
    }

    static UInt64 sum(const std::unordered_map<std::string, UInt64>& byName, UInt64 own)
    {
        for(const auto& entry : byName)
            own = SaturatedCount::add(own, entry.second);
        return own;
    }

    void add(bool temporary, UInt64 components)
    {
        UInt64& held = temporary ? _ownTemporary : _ownOther;
        held         = SaturatedCount::add(held, components);
    }

    bool holdsArray(const TType& type)
    {
        if(type.isArray())
            return true;
        if(!type.isStruct())
            return false;
        auto known = _arrayStructs.find(type.getStruct());
        if(known != _arrayStructs.end())
            return known->second;
        bool holds = false;
        for(const TTypeLoc& member : *type.getStruct())
            holds = holds || holdsArray(*member.type);
        _arrayStructs.emplace(type.getStruct(), holds);
        return holds;
    }

    // A struct's members are counted once per struct: structs of structs would take the count
    // time exponential in their nesting.
    UInt64 of(const TType& type)
    {
        UInt64 element = 1;
        if(type.isStruct())
        {
            const TTypeList* members = type.getStruct();
            auto             known   = _structs.find(members);
            if(known != _structs.end())
                element = known->second;
            else
            {
                element = 0;
                for(const TTypeLoc& member : *members)
                    element = SaturatedCount::add(element, of(*member.type));
                _structs.emplace(members, element);
            }
        }
        else if(type.isMatrix())
            element = UInt64(type.getMatrixCols()) * UInt64(type.getMatrixRows());
        else if(type.getVectorSize() > 1)
            element = UInt64(type.getVectorSize());
        if(const TArraySizes* sizes = type.isArray() ? type.getArraySizes() : nullptr)
        {
            for(int d = 0; d < sizes->getNumDims(); ++d)
                element = SaturatedCount::mul(element, std::max<UInt64>(1, sizes->getDimSize(d)));
        }
        return element;
    }

    std::unordered_map<const TTypeList*, UInt64> _structs;
    std::unordered_map<const TTypeList*, bool>   _arrayStructs;
    std::unordered_set<const void*>              _constants;
    std::unordered_map<std::string, UInt64>      _temporary, _other;
    UInt64                                       _ownTemporary = 0, _ownOther = 0;
};

} // namespace

ShaderTreeWeight weighShaderTrees(const std::vector<TIntermNode*>& roots)
{
    std::unordered_map<std::string, std::vector<const TIntermAggregate*>> functions;
    std::vector<const TIntermNode*>                                       outside;
    HeldComponents                                                        held;
    for(std::size_t text = 0; text < roots.size(); ++text)
    {
        collect(roots[text], functions, outside);
        if(roots[text] != nullptr)
            held.take(roots[text]);
    }

    // Callees before callers; a call that closes a loop of calls is not inlined (the driver
    // refuses such a program before it inlines anything).
    std::unordered_map<std::string, std::vector<std::string>> calls;
    for(const auto& [name, defs] : functions)
    {
        for(const TIntermAggregate* def : defs)
        {
            for(std::string& callee : callees(def))
            {
                if(functions.count(callee) != 0)
                    calls[name].push_back(std::move(callee));
            }
        }
    }
    std::vector<std::string>             order;
    std::unordered_set<std::string>      notInlined;
    std::unordered_map<std::string, int> state; // 1: being visited, 2: done
    for(const auto& entry : functions)
    {
        if(state[entry.first] != 0)
            continue;
        std::vector<std::pair<std::string, std::size_t>> stack{{entry.first, 0}};
        state[entry.first] = 1;
        while(!stack.empty())
        {
            auto&                           top  = stack.back();
            const std::vector<std::string>& next = calls[top.first];
            if(top.second < next.size())
            {
                const std::string& callee = next[top.second++];
                if(state[callee] == 0)
                {
                    state[callee] = 1;
                    stack.emplace_back(callee, 0);
                }
                else if(state[callee] == 1)
                    notInlined.insert(callee);
                continue;
            }
            state[top.first] = 2;
            order.push_back(top.first);
            stack.pop_back();
        }
    }

    held.inlined(order, functions, notInlined);

    std::unordered_map<std::string, Summary> summaries;
    for(const std::string& name : order)
    {
        Summary s;
        bool    first = true;
        for(const TIntermAggregate* def : functions[name])
        {
            FunctionWeigher weigher(summaries, notInlined);
            Summary         d = weigher.weighFunction(def);
            if(first)
                s = d;
            else
            {
                // Two definitions of one function: the link fails, but each was compiled.
                s.value.maxWith(d.value);
                s.stack.maxWith(d.stack);
                s.globals.maxWith(d.globals);
                s.nodes = std::max(s.nodes, d.nodes);
            }
            first = false;
        }
        summaries.emplace(name, std::move(s));
    }

    // The globals' initializers run at the start of the entry.
    ShaderTreeWeight weight;
    Depth            globals = Depth::leaf(0);
    I                stack   = 0;
    UInt64           nodes   = 0;
    for(const TIntermNode* n : outside)
    {
        FunctionWeigher weigher(summaries, notInlined);
        weigher.weighGlobal(n, globals, stack, nodes);
    }
    for(const auto& [name, s] : summaries)
    {
        const bool  entry = name == "main(";
        const Depth in    = entry ? globals : Depth::leaf(0);
        stack             = std::max(stack, apply(s.stack, {}, in).atZero());
        nodes             = SaturatedCount::add(nodes, s.nodes);
        if(entry)
            nodes = SaturatedCount::add(nodes, s.nodes);
    }
    weight.stackBytes          = static_cast<UInt64>(std::max<I>(stack, 0));
    weight.nodes               = nodes;
    weight.temporaryComponents = held.temporary();
    weight.otherComponents     = held.other();
    return weight;
}

} // namespace OSG
