// Reading of the text native scene format (layout in OSGAsciiSceneFormat.h). A first
// pass creates the containers from the block headers, so pointers may refer forward;
// the second pass reads the fields.
#include "OSGAsciiSceneFormat.h"

#include "OSGBulkFieldCodec.h"
#include "OSGLog.h"
#include "OSGNativeSceneBuilder.h"

#include <algorithm>
#include <cstring>

namespace OSG
{

namespace
{

// Turns the text of a scene file into nodes by lexing the same bytes twice. The cursor _pos and
// the line count _line are shared by the lexing methods and set back by readBlocks before each
// pass. A block is known by its index, its position in the file, which ties the container made in
// the first pass to the fields read in the second. Errors go to the builder with the line number,
// and read ends in its finish call whether or not the passes succeeded.
bool isNameChar(Char8 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

class AsciiSceneReader
{
  public:
    // The bytes are not copied, so they must outlive the reader. _end is computed from _begin,
    // which works because _begin is declared first.
    AsciiSceneReader(const UInt8* data, SizeT size, const std::string& source)
        : _begin(reinterpret_cast<const Char8*>(data)), _end(_begin + size), _builder("osg reader", source)
    {}

    NodeTransitPtr read();

  private:
    // One pass over the blocks; the first only creates the containers.
    bool readBlocks(bool create);
    bool readBlock(bool create, UInt32 index);
    bool readField(UInt32 index, const std::string& name, const Char8* value, const Char8* valueEnd);
    bool readValue(UInt32 index, const NativeField& field, const Char8* value, const Char8* valueEnd);
    bool readPointers(UInt32 index, const NativeField& field, const Char8* value, const Char8* valueEnd);

    // Lexing; every step stops at the end of the data.
    void         skipBlanks(); // blanks, line breaks, comment lines
    void         skipSpaces(); // blanks on the line
    bool         expect(Char8 c);
    std::string  readName();
    // The cursor comes in by reference, so the same code serves _pos and the local pointer of
    // readPointers.
    bool         readNumber(const Char8*& p, const Char8* end, UInt32& value) const;
    const Char8* valueEnd(); // end of the value at _pos (unquoted line break or data end)
    bool         error(const std::string& message);
    std::string  where(UInt32 index) const;

    const Char8*                    _begin;
    const Char8*                    _end;
    const Char8*                    _pos  = nullptr;
    UInt32                          _line = 1;
    NativeSceneBuilder              _builder;
    // Id from the file for each block index; used to name containers in error messages.
    std::vector<UInt32>             _blockIds;
    // Fields already given in the current block, to find duplicates.
    std::vector<const NativeField*> _seen;
    std::vector<UInt32>             _ids;
    std::vector<UInt16>             _bindings;
    std::string                     _text;
};

NodeTransitPtr AsciiSceneReader::read()
{
    _pos = _begin;
    std::string why;
    if(!AsciiSceneFormat::checkStart(reinterpret_cast<const UInt8*>(_begin),
                                     std::min(SizeT(_end - _begin), AsciiSceneFormat::StartBytes), why))
    {
        _builder.fail(why);
        return _builder.finish();
    }
    try
    {
        // The second pass looks containers up by block index, so it may run only when the first
        // created one for each block.
        if(readBlocks(true))
            readBlocks(false);
    }
    catch(const std::exception& exception)
    {
        _builder.fail(std::string("reading failed: ") + exception.what());
    }
    return _builder.finish();
}

bool AsciiSceneReader::error(const std::string& message)
{
    return _builder.fail("line " + std::to_string(_line) + ": " + message);
}

// Needs the container and its entry in _blockIds, so it can be used only once the first pass has
// handled that block.
std::string AsciiSceneReader::where(UInt32 index) const
{
    return _builder.getContainer(index)->getType().getName() + " @" + std::to_string(_blockIds[index]);
}

void AsciiSceneReader::skipSpaces()
{
    // Counting the carriage return as a blank lets files with CRLF line ends read like those with
    // LF. The line feed stops the loop, so a name, its "=" and the start of its value must share a
    // line.
    while(_pos < _end && (*_pos == ' ' || *_pos == '\t' || *_pos == '\r'))
        ++_pos;
}

void AsciiSceneReader::skipBlanks()
{
    while(_pos < _end)
    {
        if(*_pos == '\n')
        {
            ++_line;
            ++_pos;
        }
        else if(*_pos == ' ' || *_pos == '\t' || *_pos == '\r')
            ++_pos;
        else if(*_pos == '#')
        {
            // Stops in front of the line feed, so that the next turn of the outer loop counts the
            // line.
            while(_pos < _end && *_pos != '\n')
                ++_pos;
        }
        else
            break;
    }
}

bool AsciiSceneReader::expect(Char8 c)
{
    if(_pos < _end && *_pos == c)
    {
        ++_pos;
        return true;
    }
    return error(std::string("expected \"") + c + "\"");
}

// Returns an empty string and leaves _pos alone when no name character follows; the callers turn
// that into their error.
std::string AsciiSceneReader::readName()
{
    const Char8* start = _pos;
    while(_pos < _end && isNameChar(*_pos))
        ++_pos;
    return std::string(start, _pos);
}

bool AsciiSceneReader::readNumber(const Char8*& p, const Char8* end, UInt32& value) const
{
    UInt64       v     = 0;
    const Char8* start = p;
    // The limit is tested before each digit, so v never exceeds 42949672959 and cannot overflow 64
    // bits. "4294967295" is accepted; "4294967296" passes the limit with its last digit and is
    // refused below.
    while(p < end && *p >= '0' && *p <= '9' && v <= 0xFFFFFFFFull)
        v = v * 10 + UInt64(*p++ - '0');
    if(p == start || v > 0xFFFFFFFFull)
        return false;
    value = static_cast<UInt32>(v);
    return true;
}

// Moves _pos to the end of the value and returns it. The line feed is left for skipBlanks to
// count. A "#" or "}" on the line belongs to the value, so a comment or the closing brace needs a
// line of its own after a field.
const Char8* AsciiSceneReader::valueEnd()
{
    bool quoted = false;
    for(; _pos < _end; ++_pos)
    {
        Char8 c = *_pos;
        if(c == '\n')
        {
            // A line break inside quotes is part of the value; only the line count has to follow
            // it.
            if(!quoted)
                return _pos;
            ++_line;
        }
        else if(quoted && c == '\\' && _pos + 1 < _end)
        {
            // The step below jumps over the escaped character, so a line break there must be
            // counted here.
            if(_pos[1] == '\n')
                ++_line;
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string: in "a\"b" only the last quote closes it.
            ++_pos;
        }
        else if(c == '"')
            quoted = !quoted;
    }
    return _pos;
}

bool AsciiSceneReader::readBlocks(bool create)
{
    // Starts at the first byte, header included. Nothing else steps over the header, so it has to
    // pass as a comment line in skipBlanks.
    _pos  = _begin;
    _line = 1;
    skipBlanks();
    for(UInt32 index = 0; _pos < _end; ++index)
    {
        if(!readBlock(create, index))
            return false;
        skipBlanks();
    }
    return true;
}

bool AsciiSceneReader::readBlock(bool create, UInt32 index)
{
    std::string typeName = readName();
    if(typeName.empty())
        return error("expected a type name");
    skipSpaces();
    UInt32 fileId = 0;
    if(!expect('@') || !readNumber(_pos, _end, fileId))
        return error("expected the id of the " + cutForLog(typeName));
    // The second pass lexes the type name and id again only to get past them; the container
    // already exists.
    if(create)
    {
        const FieldContainerType* type = _builder.findCreatableType(typeName);
        if(type == nullptr || !_builder.addContainer(*type, fileId))
            return false;
        // Added only after the container was accepted, so that both stay in step with the block
        // index.
        _blockIds.push_back(fileId);
    }
    skipBlanks();
    if(!expect('{'))
        return false;

    _seen.clear();
    while(true)
    {
        skipBlanks();
        if(_pos >= _end)
            return error("the block of the " + cutForLog(typeName) + " @" + std::to_string(fileId) + " is not closed");
        if(*_pos == '}')
        {
            ++_pos;
            return true;
        }
        std::string name = readName();
        if(name.empty())
            return error("expected a field name");
        skipSpaces();
        if(!expect('='))
            return false;
        skipSpaces();
        const Char8* value = _pos;
        // The first pass measures values too, since this is how it finds the end of the block. A
        // missing "=" or brace therefore stops the reading before a single field is set.
        const Char8* end   = valueEnd();
        if(!create && !readField(index, name, value, end))
            return false;
    }
}

bool AsciiSceneReader::readField(UInt32 index, const std::string& name, const Char8* value, const Char8* valueEnd)
{
    FieldContainer*       container = _builder.getContainer(index);
    const NativeTypeInfo& info      = _builder.getFieldTable().get(container->getType());
    const NativeField*    field     = info.findField(name);
    if(field == nullptr)
    {
        // Tells a field that the type has but the table of stored fields leaves out from one the
        // type does not know at all.
        if(container->getType().getFieldDesc(name.c_str()) != nullptr)
            return error("the field " + cutForLog(name) + " of " + where(index) + " is not kept in scene files");
        return error("the type " + container->getType().getName() + " has no field \"" + cutForLog(name) +
                     "\" in this program");
    }
    for(const NativeField* seen : _seen)
    {
        if(seen == field)
            return error("the field " + cutForLog(name) + " of " + where(index) + " is given twice");
    }
    _seen.push_back(field);

    // Cuts the blanks before the line break, among them the carriage return of CRLF files, so "5
    // \r" is read as "5". Blanks inside a quoted string stay, as the closing quote ends the loop.
    while(valueEnd > value && (valueEnd[-1] == '\r' || valueEnd[-1] == ' ' || valueEnd[-1] == '\t'))
        --valueEnd;
    if(field->isPointer())
        return readPointers(index, *field, value, valueEnd);
    return readValue(index, *field, value, valueEnd);
}

bool AsciiSceneReader::readValue(UInt32 index, const NativeField& field, const Char8* value, const Char8* valueEnd)
{
    FieldContainer* container = _builder.getContainer(index);
    // A field with a bulk codec is parsed straight from the file's characters; the others are
    // copied into _text, because the edit handle takes a string.
    if(field.bulk != nullptr)
    {
        if(!field.bulk->readText(container, *field.desc, value, valueEnd))
            return error("the value of the field " + field.desc->getName() + " of " + where(index) + " cannot be read");
        return true;
    }
    EditFieldHandlePtr handle = field.desc->createEditHandler(container);
    _text.assign(value, valueEnd);
    if(handle == nullptr || !handle->pushValueFromString(_text))
        return error("the value of the field " + field.desc->getName() + " of " + where(index) + " cannot be read");
    return true;
}

// Reads entries separated by blanks into _ids, and for attachments their bindings into _bindings.
// "12:@7 3:null" gives the ids 7 and 0 with the bindings 12 and 3. An empty value is a valid empty
// list, except for a single pointer.
bool AsciiSceneReader::readPointers(UInt32 index, const NativeField& field, const Char8* value, const Char8* valueEnd)
{
    const bool map = field.kind == NativeFieldKind::Attachments;
    _ids.clear();
    _bindings.clear();
    const Char8* p = value;
    while(true)
    {
        while(p < valueEnd && (*p == ' ' || *p == '\t'))
            ++p;
        if(p == valueEnd)
            break;
        UInt32 binding = 0, id = 0;
        bool   ok = true;
        // The binding is stored in 16 bits, so 65535 is the largest accepted. The && chain checks
        // for the end before it reads the colon.
        if(map)
            ok = readNumber(p, valueEnd, binding) && binding <= 0xFFFF && p < valueEnd && *p++ == ':';
        // The length test keeps strncmp inside the value. A null entry leaves id at 0, which is
        // why "@0" is refused in the other branch.
        if(ok && valueEnd - p >= 4 && std::strncmp(p, "null", 4) == 0)
            p += 4;
        else
            ok = ok && p < valueEnd && *p++ == '@' && readNumber(p, valueEnd, id) && id != 0;
        // An entry must be followed by a blank or the end, so "@7@8" and "nullx" are errors and
        // not read in part.
        if(!ok || (p < valueEnd && *p != ' ' && *p != '\t'))
            return error("the field " + field.desc->getName() + " of " + where(index) + " holds no valid " +
                         (map ? "\"<binding>:@<id>\" list" : "\"@<id>\" or \"null\""));
        _ids.push_back(id);
        _bindings.push_back(static_cast<UInt16>(binding));
    }
    if(field.kind == NativeFieldKind::SinglePointer && _ids.size() != 1)
        return error("the field " + field.desc->getName() + " of " + where(index) + " takes one \"@<id>\" or \"null\"");
    return _builder.addPointers(index, field, _ids.data(), map ? _bindings.data() : nullptr,
                                static_cast<UInt32>(_ids.size()));
}

} // namespace

bool AsciiSceneFormat::checkStart(const UInt8* data, SizeT size, std::string& why)
{
    // Leaves out the terminating zero of the Header array, which is not in the file.
    const SizeT  headerSize = sizeof(Header) - 1;
    const Char8* text       = reinterpret_cast<const Char8*>(data);
    // The header must fill its line: a longer first line that merely begins with it is refused,
    // while data that ends right after it is accepted.
    if(size < headerSize || std::memcmp(text, Header, headerSize) != 0 ||
       (size > headerSize && text[headerSize] != '\n' && text[headerSize] != '\r'))
    {
        why = "the file is not a text scene file (wrong first line)";
        return false;
    }
    return true;
}

NodeTransitPtr AsciiSceneFormat::read(const UInt8* data, SizeT size, const std::string& source)
{
    AsciiSceneReader reader(data, size, source);
    return reader.read();
}

} // namespace OSG
