#include "OSGMeshNesting.h"

#include "OSGNestingGraph.h"
#include "OSGRegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace OSG
{

namespace
{

// The bytes [begin, end) of a file, read through a buffer as the scan goes.
class ByteStream
{
  public:
    ByteStream(const RegularFile& file, UInt64 begin, UInt64 end)
        : _fd(file.getDescriptor()), _next(begin), _end(std::min(end, file.getSize())), _buffer(1 << 16)
    {}

    // The next byte, or -1 at the end (or when reading fails).
    int get()
    {
        if(_at == _filled && !refill())
            return -1;
        return _buffer[_at++];
    }
    int peek()
    {
        if(_at == _filled && !refill())
            return -1;
        return _buffer[_at];
    }
    // The offset of the byte get() returns next.
    UInt64 offset() const { return _next - (_filled - _at); }

  private:
    bool refill()
    {
        if(_next >= _end)
            return false;
        const size_t want = static_cast<size_t>(std::min<UInt64>(_buffer.size(), _end - _next));
        ssize_t      got  = -1;
        do
            got = ::pread(_fd, _buffer.data(), want, static_cast<off_t>(_next));
        while(got < 0 && errno == EINTR);
        if(got <= 0)
            return false;
        _next += static_cast<UInt64>(got);
        _filled = static_cast<size_t>(got);
        _at     = 0;
        return true;
    }

    int                _fd;
    UInt64             _next;
    UInt64             _end;
    std::vector<UInt8> _buffer;
    size_t             _filled = 0;
    size_t             _at     = 0;
};

bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The nodes of a model and what holds what, by the names the file gives them.
class NodeGraph
{
  public:
    UInt32 node(const std::string& name)
    {
        auto found = _ids.find(name);
        if(found != _ids.end())
            return found->second;
        return _ids[name] = _count++;
    }
    UInt32 anonymousNode() { return _count++; }
    // An item listing nodes that is no node itself (a glTF scene).
    UInt32 list()
    {
        _graph.markList(_count);
        ++_lists;
        return _count++;
    }
    void hold(UInt32 holder, UInt32 held) { _graph.addEdge(holder, held); }

    bool check(UInt32 limit, const MeshImportBudget& budget, std::string& reason) const
    {
        const UInt64               maxNodes = budget.getMaxNodes();
        const NestingGraph::Result result   = _graph.check(_count, limit, maxNodes);
        if(result.result == NestingGraph::TooDeep)
            reason = "its nodes nest deeper than " + std::to_string(limit) + " levels";
        else if(result.result == NestingGraph::Cycle)
            reason = "one of its nodes holds itself";
        else if(result.result == NestingGraph::TooMany && _count - _lists > maxNodes)
            reason = "it has " + std::to_string(_count - _lists) + " nodes, more than " + std::to_string(maxNodes) +
                     " (" + limitSource(budget) + ")";
        else if(result.result == NestingGraph::TooMany)
            reason = "its nodes become more than " + std::to_string(maxNodes) +
                     " once a node listed more than once is copied for each listing (" + limitSource(budget) + ")";
        return result.result == NestingGraph::Fine;
    }

  private:
    // Where the node limit comes from.
    static std::string limitSource(const MeshImportBudget& budget)
    {
        if(budget.maxNodes != 0)
            return "OSG_MESH_NODE_LIMIT sets how many it may become";
        return "as many as the mesh import's memory budget holds: " + RegularFile::formatSize(budget.memoryBytes) +
               " at " + RegularFile::formatSize(MeshImportBudget::NodeBytes) +
               " a node; OSG_MESH_IMPORT_MIB or OSG_MESH_NODE_LIMIT sets another";
    }

    std::unordered_map<std::string, UInt32> _ids;
    UInt32                                  _count = 0;
    UInt32                                  _lists = 0;
    NestingGraph                            _graph;
};

// glTF: the "children" of the top-level "nodes" (an array of nodes named by their index
// in glTF 2, an object of nodes named by their key in glTF 1), and the "nodes" each of the
// top-level "scenes" lists. The JSON is checked as far as the structure goes: a file this
// scan takes for JSON is one the import library's parser reads the same way.
class JsonScan
{
  public:
    JsonScan(ByteStream& in, UInt32 limit, const MeshImportBudget& budget) : _in(in), _limit(limit), _budget(budget) {}

    bool run(std::string& reason)
    {
        if(!scan(reason))
            return false;
        return _nodes.check(_limit, _budget, reason);
    }

  private:
    struct Frame
    {
        bool        object;
        std::string key;       // objects: the key of the value being read
        UInt32      index = 0; // arrays: the index of the value being read
    };

    int nextSignificant()
    {
        int c = _in.get();
        while(isSpace(c))
            c = _in.get();
        return c;
    }

    bool invalid(std::string& reason)
    {
        reason = "it is no valid JSON (at byte " + std::to_string(_in.offset()) + ")";
        return false;
    }

    // After the opening quote; keeps the text in `out` when given.
    bool readString(std::string* out)
    {
        for(;;)
        {
            int c = _in.get();
            if(c < 0)
                return false;
            if(c == '"')
                return true;
            if(c != '\\')
            {
                if(out != nullptr)
                    out->push_back(static_cast<char>(c));
                continue;
            }
            c                  = _in.get();
            const char* simple = std::strchr("\"\\/bfnrt", c);
            if(c > 0 && simple != nullptr)
            {
                static const char decoded[] = "\"\\/\b\f\n\r\t";
                if(out != nullptr)
                    out->push_back(decoded[simple - "\"\\/bfnrt"]);
                continue;
            }
            if(c != 'u')
                return false;
            UInt32 unit = 0;
            if(!readHex(unit))
                return false;
            // A high surrogate followed by a low one is one code point.
            if(unit >= 0xD800 && unit < 0xDC00 && _in.peek() == '\\')
            {
                _in.get();
                UInt32 low = 0;
                if(_in.get() != 'u' || !readHex(low))
                    return false;
                if(low >= 0xDC00 && low < 0xE000)
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                else
                {
                    appendUtf8(out, unit);
                    unit = low;
                }
            }
            appendUtf8(out, unit);
        }
    }

    bool readHex(UInt32& value)
    {
        for(int i = 0; i < 4; ++i)
        {
            const int c     = _in.get();
            int       digit = -1;
            if(c >= '0' && c <= '9')
                digit = c - '0';
            else if(c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if(c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if(digit < 0)
                return false;
            value = value * 16 + static_cast<UInt32>(digit);
        }
        return true;
    }

    static void appendUtf8(std::string* out, UInt32 cp)
    {
        if(out == nullptr)
            return;
        if(cp < 0x80)
            out->push_back(static_cast<char>(cp));
        else if(cp < 0x800)
            out->append({static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))});
        else if(cp < 0x10000)
            out->append({static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                         static_cast<char>(0x80 | (cp & 0x3F))});
        else
            out->append({static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
                         static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))});
    }

    // A number or true, false, null, starting with `c`; its text in `out`.
    bool readBare(int c, std::string& out)
    {
        out.assign(1, static_cast<char>(c));
        for(int n = _in.peek();
            (n >= '0' && n <= '9') || (n >= 'a' && n <= 'z') || n == '.' || n == '+' || n == '-' || n == 'E';
            n = _in.peek())
            out.push_back(static_cast<char>(_in.get()));
        if(out == "true" || out == "false" || out == "null")
            return true;
        return c == '-' || (c >= '0' && c <= '9');
    }

    // Whether the value being read is an entry of a list of nodes: the path is `top`
    // ("nodes" or "scenes"), an item, `list` ("children" or "nodes"), an entry.
    bool inList(const char* top, const char* list) const
    {
        return _frames.size() == 4 && _frames[0].object && _frames[0].key == top && _frames[2].object &&
               _frames[2].key == list && !_frames[3].object;
    }
    bool inNodeList() const { return inList("nodes", "children") || inList("scenes", "nodes"); }

    // The entry names a node that the item being read lists: a node its child, a scene a
    // root (scenes are items of their own, apart from the nodes' names).
    void addListed(const std::string& node)
    {
        const Frame&      item = _frames[1];
        const std::string name = item.object ? item.key : std::to_string(item.index);
        UInt32            holder;
        if(_frames[0].key == "scenes")
        {
            auto known = _scenes.find(name);
            holder     = known != _scenes.end() ? known->second : (_scenes[name] = _nodes.list());
        }
        else
            holder = _nodes.node(name);
        _nodes.hold(holder, _nodes.node(node));
    }

    bool scan(std::string& reason)
    {
        enum
        {
            Value,
            Key,
            Colon,
            CommaOrEnd
        } expect             = Value;
        bool        mayClose = false; // right after an opening bracket
        bool        rootDone = false;
        std::string text;
        while(!rootDone)
        {
            const int c = nextSignificant();
            if(c < 0)
                return invalid(reason);
            const bool closes =
                mayClose && ((c == '}' && _frames.back().object) || (c == ']' && !_frames.back().object));
            mayClose = false;
            switch(expect)
            {
            case Value:
                if(closes)
                    break;
                if(c == '{' || c == '[')
                {
                    _frames.push_back(Frame{c == '{', std::string()});
                    if(_frames.size() > _limit)
                    {
                        reason = "its JSON nests deeper than " + std::to_string(_limit) + " levels";
                        return false;
                    }
                    expect   = c == '{' ? Key : Value;
                    mayClose = true;
                    continue;
                }
                if(c == '"')
                {
                    text.clear();
                    const bool listed = inNodeList();
                    if(!readString(listed ? &text : nullptr))
                        return invalid(reason);
                    if(listed)
                        addListed(text);
                }
                else
                {
                    if(!readBare(c, text))
                        return invalid(reason);
                    if(inNodeList() && text.find_first_not_of("0123456789") == std::string::npos)
                        addListed(text);
                }
                expect   = CommaOrEnd;
                rootDone = _frames.empty();
                continue;
            case Key:
                if(closes)
                    break;
                if(c != '"')
                    return invalid(reason);
                _frames.back().key.clear();
                if(!readString(&_frames.back().key))
                    return invalid(reason);
                expect = Colon;
                continue;
            case Colon:
                if(c != ':')
                    return invalid(reason);
                expect = Value;
                continue;
            case CommaOrEnd:
                if(c == ',')
                {
                    if(_frames.back().object)
                        expect = Key;
                    else
                    {
                        ++_frames.back().index;
                        expect = Value;
                    }
                    continue;
                }
                if(c != (_frames.back().object ? '}' : ']'))
                    return invalid(reason);
                break;
            }
            // A container closes: it is a value of the one around it.
            _frames.pop_back();
            expect   = CommaOrEnd;
            rootDone = _frames.empty();
        }
        return true;
    }

    ByteStream&                             _in;
    UInt32                                  _limit;
    const MeshImportBudget&                 _budget;
    std::vector<Frame>                      _frames;
    NodeGraph                               _nodes;
    std::unordered_map<std::string, UInt32> _scenes; // by index or key
};

// COLLADA: <node> elements within each other, and the nodes an <instance_node> names.
class XmlScan
{
  public:
    XmlScan(ByteStream& in, UInt32 limit, const MeshImportBudget& budget) : _in(in), _limit(limit), _budget(budget) {}

    bool run(std::string& reason)
    {
        for(int c = _in.get(); c >= 0; c = _in.get())
        {
            if(c != '<')
                continue;
            c = _in.get();
            if(c == '?')
                skipPast("?>");
            else if(c == '!')
                skipDeclaration();
            else if(c == '/')
            {
                skipTag();
                if(!_open.empty())
                    _open.pop_back();
            }
            else if(c >= 0 && !startTag(c, reason))
                return false;
        }
        return _nodes.check(_limit, _budget, reason);
    }

  private:
    static constexpr UInt32 NoNode              = ~UInt32(0);
    static constexpr UInt32 ElementsAroundNodes = 64;

    void skipPast(const char* end)
    {
        const size_t length = std::strlen(end);
        std::string  last;
        for(int c = _in.get(); c >= 0; c = _in.get())
        {
            last.push_back(static_cast<char>(c));
            if(last.size() > length)
                last.erase(0, 1);
            if(last == end)
                return;
        }
    }

    // After "<!": a comment, a CDATA section, or a declaration (brackets and quotes
    // may hold '>').
    void skipDeclaration()
    {
        if(_in.peek() == '-')
            return skipPast("-->");
        if(_in.peek() == '[')
            return skipPast("]]>");
        int  depth = 0;
        char quote = 0;
        for(int c = _in.get(); c >= 0; c = _in.get())
        {
            if(quote != 0)
                quote = c == quote ? 0 : quote;
            else if(c == '"' || c == '\'')
                quote = static_cast<char>(c);
            else if(c == '[')
                ++depth;
            else if(c == ']')
                --depth;
            else if(c == '>' && depth <= 0)
                return;
        }
    }

    void skipTag()
    {
        for(int c = _in.get(); c >= 0 && c != '>'; c = _in.get())
        {}
    }

    void skipSpaces()
    {
        while(isSpace(_in.peek()))
            _in.get();
    }

    std::string readName(int first)
    {
        std::string name(1, static_cast<char>(first));
        for(int c = _in.peek(); c >= 0 && !isSpace(c) && c != '/' && c != '>' && c != '='; c = _in.peek())
            name.push_back(static_cast<char>(_in.get()));
        return name;
    }

    // After '<' and the first character of the name.
    bool startTag(int c, std::string& reason)
    {
        const std::string name = readName(c);
        std::string       id, url;
        bool              empty = false;
        for(skipSpaces(), c = _in.get(); c >= 0 && c != '>'; skipSpaces(), c = _in.get())
        {
            empty = c == '/';
            if(empty)
                continue;
            const std::string attribute = readName(c);
            skipSpaces();
            if(_in.peek() != '=')
                continue;
            _in.get();
            skipSpaces();
            const int quote = _in.get();
            if(quote != '"' && quote != '\'')
                continue;
            std::string value;
            for(c = _in.get(); c >= 0 && c != quote; c = _in.get())
                value.push_back(static_cast<char>(c));
            if(attribute == "id")
                id = value;
            else if(attribute == "url")
                url = value;
        }
        const Open holder = _open.empty() ? Open{NoNode, 0} : _open.back();
        Open       inner  = holder;
        if(name == "node")
        {
            inner = Open{id.empty() ? _nodes.anonymousNode() : _nodes.node(id), holder.depth + 1};
            if(holder.node != NoNode)
                _nodes.hold(holder.node, inner.node);
            // Known at once for nodes within each other; instanced ones are counted at the end.
            if(inner.depth > _limit)
            {
                reason = "its nodes nest deeper than " + std::to_string(_limit) + " levels";
                return false;
            }
        }
        else if(name == "instance_node" && holder.node != NoNode && url.size() > 1 && url[0] == '#')
            _nodes.hold(holder.node, _nodes.node(url.substr(1)));
        if(empty)
            return true;
        // Nodes nest inside a few elements of the document.
        _open.push_back(inner);
        if(_open.size() > _limit + ElementsAroundNodes)
        {
            reason = "its XML elements nest deeper than " + std::to_string(_limit + ElementsAroundNodes) + " levels";
            return false;
        }
        return true;
    }

    ByteStream&             _in;
    UInt32                  _limit;
    const MeshImportBudget& _budget;
    // Per open element, the node it is or lies in (NoNode outside every node) and the
    // number of nodes within each other up to it.
    struct Open
    {
        UInt32 node;
        UInt32 depth;
    };
    std::vector<Open> _open;
    NodeGraph         _nodes;
};

UInt32 littleEndian32(const UInt8* bytes)
{
    return UInt32(bytes[0]) | UInt32(bytes[1]) << 8 | UInt32(bytes[2]) << 16 | UInt32(bytes[3]) << 24;
}

} // namespace

bool checkMeshNesting(const RegularFile& file, UInt32 limit, const MeshImportBudget& budget, std::string& reason)
{
    ByteStream in(file, 0, file.getSize());
    UInt8      header[20];
    size_t     got = 0;
    while(got < sizeof(header) && in.peek() >= 0)
        header[got++] = static_cast<UInt8>(in.get());
    // Binary glTF (both versions): the JSON's length at byte 12, the JSON from byte 20.
    if(got == sizeof(header) && std::memcmp(header, "glTF", 4) == 0)
    {
        ByteStream json(file, 20, 20 + UInt64(littleEndian32(header + 12)));
        return JsonScan(json, limit, budget).run(reason);
    }
    // Text: after a byte-order mark and blanks, '{' starts glTF, '<' COLLADA.
    ByteStream text(file, 0, file.getSize());
    if(text.peek() == 0xEF)
    {
        for(int i = 0; i < 3; ++i)
            text.get();
    }
    while(isSpace(text.peek()))
        text.get();
    if(text.peek() == '{')
        return JsonScan(text, limit, budget).run(reason);
    if(text.peek() == '<')
        return XmlScan(text, limit, budget).run(reason);
    return true;
}

} // namespace OSG
