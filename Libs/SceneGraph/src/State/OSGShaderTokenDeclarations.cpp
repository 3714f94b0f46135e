#include "OSGShaderTokenDeclarations.h"

#include "OSGSaturatedCount.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace OSG
{

namespace
{

using namespace ShaderTokens;

using SaturatedCount::add;
using SaturatedCount::Most;
using SaturatedCount::mul;

bool is(const Tok& t, std::string_view x)
{
    return t.kind == Kind::Punct && t.text == x;
}

bool isQualifier(std::string_view word)
{
    static const std::unordered_set<std::string_view> words = {
        "const",     "uniform", "buffer",   "in",       "out",      "inout",         "attribute", "varying",   "shared",
        "highp",     "mediump", "lowp",     "flat",     "smooth",   "noperspective", "centroid",  "sample",    "patch",
        "invariant", "precise", "coherent", "volatile", "restrict", "readonly",      "writeonly", "subroutine"};
    return words.count(word) != 0;
}

// Qualifiers of what the program does not write: its uniforms, blocks and buffers, and, outside a
// parameter list, its inputs and outputs.
bool isInterface(std::string_view word)
{
    return word == "uniform" || word == "buffer" || word == "in" || word == "out" || word == "attribute" ||
           word == "varying" || word == "shared";
}

// The components of a built-in type: 0 for a name that is none.
UInt64 builtinComponents(std::string_view name)
{
    static const std::unordered_set<std::string_view> scalars = {
        "float", "int", "uint", "bool", "double", "float16_t", "int64_t", "uint64_t", "atomic_uint"};
    if(scalars.count(name) != 0)
        return 1;
    for(std::string_view opaque : {"sampler", "isampler", "usampler", "image", "iimage", "uimage", "texture"})
    {
        if(name.substr(0, opaque.size()) == opaque && name.size() > opaque.size())
            return 1;
    }
    const auto        digit = [](char c) { return c >= '2' && c <= '4' ? UInt64(c - '0') : UInt64(0); };
    const std::size_t vec   = name.find("vec");
    if(vec != std::string_view::npos && name.size() == vec + 4)
        return digit(name.back());
    const std::size_t mat = name.find("mat");
    if(mat != std::string_view::npos && (name.size() == mat + 4 || name.size() == mat + 6))
    {
        const UInt64 columns = digit(name[mat + 3]);
        if(name.size() == mat + 4)
            return columns * columns;
        return name[mat + 4] == 'x' ? columns * digit(name[mat + 5]) : 0;
    }
    return 0;
}

class Reader
{
  public:
    explicit Reader(const std::vector<Tok>& t) : _t(t) {}

    DeclaredComponents run()
    {
        // A declaration may start a statement, also the one statement of a condition, a loop, an
        // "else", a "do" or a case, or a parameter.
        bool start = true, parameter = false;
        for(std::size_t i = 0; i < _t.size();)
        {
            if(start)
            {
                const std::size_t past = declaration(i, parameter, true);
                if(past != Npos)
                {
                    i     = past;
                    start = false;
                    continue;
                }
            }
            const Tok& x = _t[i++];
            start = is(x, ";") || is(x, "{") || is(x, "}") || is(x, "(") || is(x, ",") || is(x, ")") || is(x, ":") ||
                    (x.kind == Kind::Name && (x.text == "else" || x.text == "do"));
            parameter = is(x, "(") || is(x, ",");
        }
        return _held;
    }

  private:
    static constexpr std::size_t Npos = ~std::size_t(0);

    bool name(std::size_t i) const { return i < _t.size() && _t[i].kind == Kind::Name; }
    bool punct(std::size_t i, std::string_view x) const { return i < _t.size() && is(_t[i], x); }

    // The index past the bracket or parenthesis group opening at `i`.
    std::size_t pastGroup(std::size_t i) const
    {
        std::size_t depth = 0;
        for(; i < _t.size(); ++i)
        {
            if(is(_t[i], "(") || is(_t[i], "[") || is(_t[i], "{"))
                ++depth;
            else if((is(_t[i], ")") || is(_t[i], "]") || is(_t[i], "}")) && --depth == 0)
                return i + 1;
        }
        return i;
    }

    // The index of the "," or ";" (or the ")" closing a parameter) that ends what starts at `i`.
    std::size_t endOfPart(std::size_t i) const
    {
        for(; i < _t.size(); ++i)
        {
            if(is(_t[i], "(") || is(_t[i], "[") || is(_t[i], "{"))
                i = pastGroup(i) - 1;
            else if(is(_t[i], ",") || is(_t[i], ";") || is(_t[i], ")") || is(_t[i], "}"))
                return i;
        }
        return i;
    }

    // A declaration at `i`: its qualifiers, type and declared names, counted; the index past it, or
    // Npos where none starts. `declarators`: a struct's member list names none of its own.
    std::size_t declaration(std::size_t i, bool parameter, bool declarators)
    {
        bool interface = false, constant = false;
        while(name(i) && (isQualifier(_t[i].text) || _t[i].text == "layout"))
        {
            interface = interface || (!parameter && isInterface(_t[i].text));
            constant  = constant || _t[i].text == "const";
            i         = _t[i].text == "layout" && punct(i + 1, "(") ? pastGroup(i + 1) : i + 1;
        }
        if(!name(i))
            return Npos;
        UInt64 element = 0;
        bool   block = false, arrays = false;
        // A uniform or buffer block: the driver neither copies nor lowers its members.
        const bool freeOfCharge = interface && _t[i].text != "struct" && punct(i + 1, "{");
        if(_t[i].text == "struct" || freeOfCharge)
        {
            // A struct (named or not) or a block: the sum of its members.
            std::size_t open = i + 1;
            if(_t[i].text == "struct" && name(open))
                ++open;
            if(!punct(open, "{"))
                return Npos;
            element = members(open, arrays);
            if(_t[i].text == "struct" && name(i + 1))
                _structs[std::string(_t[i + 1].text)] = {element, arrays};
            i     = pastGroup(open);
            block = true;
        }
        else
        {
            auto known = _structs.find(std::string(_t[i].text));
            if(known != _structs.end())
                std::tie(element, arrays) = known->second;
            else
                element = builtinComponents(_t[i].text);
            if(element == 0)
                return Npos;
            ++i;
        }
        arrays                 = arrays || punct(i, "[");
        const UInt64 typeSizes = sizes(i);
        for(;;)
        {
            // A type without a name after it: a struct's declaration alone, a block whose members
            // are the variables, or no declaration at all (a constructor, a function's type).
            if(!name(i) || punct(i + 1, "("))
            {
                return block ? i : Npos;
            }
            const std::string declared(_t[i].text);
            ++i;
            const bool   array = arrays || punct(i, "[");
            const UInt64 held  = mul(element, mul(typeSizes, sizes(i)));
            if(!declarators)
            {
                _members      = add(_members, held);
                _memberArrays = _memberArrays || array;
            }
            else if(array && !freeOfCharge)
            {
                UInt64& kind = interface ? _held.other : _held.temporary;
                kind         = add(kind, held);
            }
            if(punct(i, "="))
            {
                const std::size_t end = endOfPart(i + 1);
                if(constant && element == 1 && end > i + 1)
                {
                    // A name declared again in another scope: its largest value, as the
                    // scopes are not told apart.
                    if(const std::optional<UInt64> value = evaluate(i + 1, end))
                        _constants[declared] = std::max(_constants[declared], *value);
                }
                i = end;
            }
            if(!punct(i, ",") || parameter)
                return i;
            ++i;
        }
    }

    // The components of a struct's or block's members, from the "{" at `open`, and whether one
    // of them is an array or holds one.
    UInt64 members(std::size_t open, bool& arrays)
    {
        const std::size_t close       = pastGroup(open) - 1;
        const UInt64      outer       = _members;
        const bool        outerArrays = _memberArrays;
        _members                      = 0;
        _memberArrays                 = false;
        for(std::size_t i = open + 1; i < close;)
        {
            const std::size_t past = declaration(i, false, false);
            i                      = past == Npos || past <= i ? i + 1 : past;
        }
        const UInt64 total = _members;
        arrays             = _memberArrays;
        _members           = outer;
        _memberArrays      = outerArrays;
        return total;
    }

    // The elements of the array sizes at `i` ("[4][n]"), read; `i` moves past them. An empty size
    // is sized by an initializer, which lists at most as many elements as it has tokens.
    UInt64 sizes(std::size_t& i)
    {
        UInt64 elements = 1;
        while(punct(i, "["))
        {
            const std::size_t past = pastGroup(i);
            UInt64            size = 1;
            if(past == i + 2)
                size = std::max<UInt64>(1, endOfPart(past) - past);
            else if(const std::optional<UInt64> value = evaluate(i + 1, past - 1))
                size = std::max<UInt64>(1, *value);
            elements = mul(elements, size);
            i        = past;
        }
        return elements;
    }

    // The value of the integer constant expression in [begin, end), if its tokens tell it.
    std::optional<UInt64> evaluate(std::size_t begin, std::size_t end)
    {
        std::size_t                 i     = begin;
        const std::optional<UInt64> value = binary(i, end, 0, 0);
        return i == end ? value : std::nullopt;
    }

    static int precedenceOf(std::string_view x)
    {
        static const std::pair<std::string_view, int> operators[] = {{"|", 1}, {"^", 2}, {"&", 3}, {"<<", 4}, {">>", 4},
                                                                     {"+", 5}, {"-", 5}, {"*", 6}, {"/", 6},  {"%", 6}};
        for(const auto& [op, precedence] : operators)
        {
            if(x == op)
                return precedence;
        }
        return 0;
    }

    // Sizes nest only so deep in real programs: a deeper one is not told.
    static constexpr int MostNesting = 64;

    std::optional<UInt64> binary(std::size_t& i, std::size_t end, int least, int nesting)
    {
        std::optional<UInt64> left = unary(i, end, nesting);
        while(left && i < end && _t[i].kind == Kind::Punct)
        {
            const int precedence = precedenceOf(_t[i].text);
            if(precedence == 0 || precedence <= least)
                break;
            const std::string_view op    = _t[i++].text;
            std::optional<UInt64>  right = binary(i, end, precedence, nesting + 1);
            if(!right)
                return std::nullopt;
            const UInt64 a = *left, b = *right;
            if(op == "+")
                left = add(a, b);
            else if(op == "-")
                left = a >= b ? std::optional<UInt64>(a - b) : std::nullopt;
            else if(op == "*")
                left = mul(a, b);
            else if(op == "/" || op == "%")
                left = b == 0 ? std::nullopt : std::optional<UInt64>(op == "/" ? a / b : a % b);
            else if(op == "<<")
                left = b >= 62 || a > (Most >> b) ? Most : a << b;
            else if(op == ">>")
                left = b >= 64 ? 0 : a >> b;
            else if(op == "&")
                left = a & b;
            else if(op == "^")
                left = a ^ b;
            else
                left = a | b;
        }
        return left;
    }

    std::optional<UInt64> unary(std::size_t& i, std::size_t end, int nesting)
    {
        if(i >= end || nesting > MostNesting)
            return std::nullopt;
        const Tok& x = _t[i++];
        if(is(x, "+"))
            return unary(i, end, nesting + 1);
        if(is(x, "("))
        {
            std::optional<UInt64> value = binary(i, end, 0, nesting + 1);
            if(i >= end || !is(_t[i], ")"))
                return std::nullopt;
            ++i;
            return value;
        }
        if(x.kind == Kind::Name)
        {
            auto known = _constants.find(std::string(x.text));
            return known != _constants.end() ? std::optional<UInt64>(known->second) : std::nullopt;
        }
        if(x.kind == Kind::Number)
            return number(x.text);
        return std::nullopt;
    }

    // An integer literal: decimal, octal or hexadecimal, with its "u" or "U".
    static std::optional<UInt64> number(std::string_view text)
    {
        if(!text.empty() && (text.back() == 'u' || text.back() == 'U'))
            text.remove_suffix(1);
        UInt64 base = 10;
        if(text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        {
            base = 16;
            text.remove_prefix(2);
        }
        else if(text.size() > 1 && text[0] == '0')
            base = 8;
        if(text.empty())
            return std::nullopt;
        UInt64 value = 0;
        for(char c : text)
        {
            UInt64 digit = 0;
            if(c >= '0' && c <= '9')
                digit = UInt64(c - '0');
            else if(c >= 'a' && c <= 'f')
                digit = UInt64(c - 'a' + 10);
            else if(c >= 'A' && c <= 'F')
                digit = UInt64(c - 'A' + 10);
            else
                return std::nullopt; // a floating-point number
            if(digit >= base)
                return std::nullopt;
            value = add(mul(value, base), digit);
        }
        return value;
    }

    const std::vector<Tok>& _t;
    // A struct's components, and whether it holds an array.
    std::unordered_map<std::string, std::pair<UInt64, bool>> _structs;
    std::unordered_map<std::string, UInt64>                  _constants;
    UInt64                                                   _members      = 0;
    bool                                                     _memberArrays = false;
    DeclaredComponents                                       _held;
};

} // namespace

DeclaredComponents declaredComponents(const std::vector<ShaderTokens::Tok>& tokens)
{
    return Reader(tokens).run();
}

} // namespace OSG
