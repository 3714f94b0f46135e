// Reading of the binary native scene format (layout in OSGBinarySceneFormat.h).
#include "OSGBinarySceneFormat.h"

#include "OSGBulkFieldCodec.h"
#include "OSGLog.h"
#include "OSGNativeSceneBuilder.h"
#include "OSGSceneFileStreams.h"

#include <algorithm>
#include <cstring>

namespace OSG
{

namespace
{

// A type of the file: its stored fields in the order the file gives them.
struct FileType
{
    const FieldContainerType*       type = nullptr;
    // Values in the file carry no names, so this order alone says which field the next bytes
    // belong to. The entries point into the builder's field table and are not owned here.
    std::vector<const NativeField*> fields;
};

// Reads the file front to back: start bytes, type table, the type number of each container, then
// the field values. Each step needs the tables filled by the one before it, so the order in read
// is fixed. All containers exist before the first value is read, which lets pointers refer to
// later ones. Errors are recorded in the builder, and the methods return false to stop the steps
// that follow.
class BinarySceneReader
{
  public:
    BinarySceneReader(const UInt8* data, SizeT size, const std::string& source)
        : _in(data, size), _builder("osb reader", source)
    {}

    NodeTransitPtr read();

  private:
    bool readHeader();
    bool readTypes();
    bool readType(FileType& fileType);
    bool readContainers();
    bool readFields(UInt32 index);
    bool readField(UInt32 index, const NativeField& field);
    bool readPointers(UInt32 index, const NativeField& field);
    // False when `count` entries of `entrySize` bytes cannot fit into the rest.
    bool        checkCount(UInt32 count, SizeT entrySize, const char* what);
    std::string describe(UInt32 index, const NativeField& field) const;

    SceneDataReader       _in;
    NativeSceneBuilder    _builder;
    std::vector<FileType> _types;
    // For each container index, the position of its type in _types.
    std::vector<UInt32>   _typeOf;
    // Scratch lists of readPointers, kept as members to reuse their memory.
    std::vector<UInt32>   _ids;
    std::vector<UInt16>   _bindings;
};

NodeTransitPtr BinarySceneReader::read()
{
    try
    {
        if(readHeader() && readTypes() && readContainers())
        {
            for(UInt32 index = 0; index < _builder.getNumContainers(); ++index)
            {
                if(!readFields(index))
                    break;
            }
            // A failed field also ends the loop and leaves bytes unread; the first test keeps that
            // from being reported as surplus data.
            if(!_builder.hasFailed() && _in.getRemaining() != 0)
                _builder.fail(std::to_string(_in.getRemaining()) + " bytes follow the end of the scene");
        }
    }
    catch(const ExceptionBinaryDataHandler::ReadError&)
    {
        // Caught ahead of the general handler so that a read past the end is reported with its
        // byte position.
        _builder.fail("the file ends early or is corrupt (at byte " + std::to_string(_in.getPosition()) + ")");
    }
    catch(const std::exception& error)
    {
        _builder.fail(std::string("reading failed: ") + error.what());
    }
    return _builder.finish();
}

bool BinarySceneReader::checkCount(UInt32 count, SizeT entrySize, const char* what)
{
    // Dividing the rest avoids a product that could overflow. With 100 bytes left and entries of 9
    // bytes, 100 / 9 = 11, so a count of 12 is refused. Callers check before they resize, so a
    // corrupt count cannot demand a huge allocation.
    if(SizeT(count) > _in.getRemaining() / entrySize)
        return _builder.fail(std::string("the ") + what + " count " + std::to_string(count) +
                             " is larger than the file");
    return true;
}

bool BinarySceneReader::readHeader()
{
    std::string why;
    // A file shorter than StartBytes is passed with its real size, which checkStart then refuses.
    if(!BinarySceneFormat::checkStart(_in.current(), std::min(_in.getRemaining(), BinarySceneFormat::StartBytes), why))
        return _builder.fail(why);
    // checkStart reads through a pointer and leaves _in where it was, so the checked bytes are
    // skipped here.
    _in.skip(BinarySceneFormat::StartBytes);
    return true;
}

bool BinarySceneReader::readTypes()
{
    UInt32 count = 0;
    _in.getValue(count);
    // A type entry holds at least its name (5 bytes) and its field count.
    if(!checkCount(count, 9, "type"))
        return false;
    _types.resize(count);
    for(FileType& fileType : _types)
    {
        if(!readType(fileType))
            return false;
    }
    return true;
}

bool BinarySceneReader::readType(FileType& fileType)
{
    std::string name;
    _in.getValue(name);
    fileType.type = _builder.findCreatableType(name);
    if(fileType.type == nullptr)
        return false;
    UInt32 count = 0;
    _in.getValue(count);
    // A field entry consists of two strings, its name and its type name, of at least 5 bytes each.
    if(!checkCount(count, 10, "field"))
        return false;
    const NativeTypeInfo& info = _builder.getFieldTable().get(*fileType.type);
    for(UInt32 i = 0; i < count; ++i)
    {
        std::string fieldName, fieldTypeName;
        _in.getValue(fieldName);
        _in.getValue(fieldTypeName);
        const NativeField* field = info.findField(fieldName);
        if(field == nullptr)
        {
            if(fileType.type->getFieldDesc(fieldName.c_str()) != nullptr)
                return _builder.fail("the field " + cutForLog(fieldName) + " of " + cutForLog(name) +
                                     " is not kept in scene files");
            return _builder.fail("the type " + name + " has no field \"" + fieldName + "\" in this program");
        }
        // The stored bytes do not describe themselves, so a field whose type differs would be
        // decoded as something else; comparing the names stops this before a value is read.
        if(field->desc->getFieldType().getName() != fieldTypeName)
            return _builder.fail("the field " + cutForLog(fieldName) + " of " + cutForLog(name) + " is a " +
                                 cutForLog(fieldTypeName) + " in the file but a " +
                                 field->desc->getFieldType().getName() + " here");
        // A field listed twice would take two values for each container, the second on top of the
        // first.
        for(const NativeField* known : fileType.fields)
        {
            if(known == field)
                return _builder.fail("the field " + cutForLog(fieldName) + " of " + cutForLog(name) +
                                     " is listed twice");
        }
        fileType.fields.push_back(field);
    }
    return true;
}

bool BinarySceneReader::readContainers()
{
    UInt32 count = 0;
    _in.getValue(count);
    if(!checkCount(count, sizeof(UInt32), "container"))
        return false;
    _typeOf.resize(count);
    _builder.reserve(count);
    for(UInt32 index = 0; index < count; ++index)
    {
        UInt32 type = 0;
        _in.getValue(type);
        // The type number is an index into _types: with 3 types, 0 to 2 are valid.
        if(type >= _types.size())
            return _builder.fail("container @" + std::to_string(index + 1) + " has the type number " +
                                 std::to_string(type) + ", the file lists " + std::to_string(_types.size()));
        _typeOf[index] = type;
        // The file stores no ids; a container's id is its position plus one, which keeps 0 for
        // null pointers.
        if(!_builder.addContainer(*_types[type].type, index + 1))
            return false;
    }
    return true;
}

// Looks the type up through _typeOf, so it works only after readContainers has entered the
// container.
std::string BinarySceneReader::describe(UInt32 index, const NativeField& field) const
{
    return "the field " + field.desc->getName() + " of " + _types[_typeOf[index]].type->getName() + " @" +
           std::to_string(index + 1);
}

bool BinarySceneReader::readFields(UInt32 index)
{
    for(const NativeField* field : _types[_typeOf[index]].fields)
    {
        UInt32 size = 0;
        _in.getValue(size);
        // Tested before the limit is set, so the limit never lies beyond the data.
        if(size > _in.getRemaining())
            return _builder.fail(describe(index, *field) + " is larger than the rest of the file");
        // Until the limit is cleared, getRemaining counts only the bytes of this field: at
        // position 100 with size 12, reading ends at 112. The count checks in readField and
        // readPointers depend on this.
        _in.setLimit(_in.getPosition() + size);
        bool ok = readField(index, *field);
        // A value shorter than its stored size is an error too; otherwise the next size would be
        // read from the middle of this field.
        if(ok && _in.getRemaining() != 0)
            ok = _builder.fail(describe(index, *field) + " holds more bytes than its value");
        // Lifted before the result is looked at, because the next size lies behind the limit.
        _in.clearLimit();
        if(!ok)
            return false;
    }
    return true;
}

bool BinarySceneReader::readField(UInt32 index, const NativeField& field)
{
    if(field.isPointer())
        return readPointers(index, field);
    FieldContainer* container = _builder.getContainer(index);
    if(field.bulk != nullptr)
    {
        if(!field.bulk->read(container, *field.desc, _in))
            return _builder.fail("the count of " + describe(index, field) + " does not match its data");
        return true;
    }
    // Every value with a binary form takes at least a byte, so a larger count is corrupt
    // (and would otherwise make copyFromBin build that many empty values).
    if(field.desc->isMField())
    {
        // Makes sure that the four bytes looked at below exist, and that the subtraction after
        // them cannot wrap below zero.
        if(_in.getRemaining() < sizeof(UInt32))
            return _builder.fail(describe(index, field) + " has no count");
        const UInt8* bytes = _in.current();
        // Looks at the count without consuming it, since copyFromBin reads it again. The lowest
        // byte comes first: 2, 1, 0, 0 gives 2 + 256 = 258. The cast keeps the top byte from being
        // shifted into the sign bit of an int.
        UInt32       count = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (UInt32(bytes[3]) << 24);
        if(count > _in.getRemaining() - sizeof(UInt32))
            return _builder.fail("the count of " + describe(index, field) + " is larger than its data");
    }
    // The mask of this one field restricts the copy to it.
    container->copyFromBin(_in, field.desc->getFieldMask());
    return true;
}

bool BinarySceneReader::readPointers(UInt32 index, const NativeField& field)
{
    const bool map   = field.kind == NativeFieldKind::Attachments;
    // A single pointer is stored without a count, as just its id.
    UInt32     count = 1;
    if(field.kind != NativeFieldKind::SinglePointer)
    {
        _in.getValue(count);
        SizeT entry = map ? sizeof(UInt16) + sizeof(UInt32) : sizeof(UInt32);
        // The size must match exactly: 3 attachments take 3 * 6 = 18 bytes after the count. This
        // comes before the resize below, so the lists cannot outgrow the field's data.
        if(_in.getRemaining() != SizeT(count) * entry)
            return _builder.fail("the count of " + describe(index, field) + " does not match its data");
    }
    _ids.resize(count);
    _bindings.resize(count);
    for(UInt32 i = 0; i < count; ++i)
    {
        // The binding stands before its id, in the order the writer puts them.
        if(map)
            _in.getValue(_bindings[i]);
        _in.getValue(_ids[i]);
    }
    return _builder.addPointers(index, field, _ids.data(), map ? _bindings.data() : nullptr, count);
}

} // namespace

bool BinarySceneFormat::checkStart(const UInt8* data, SizeT size, std::string& why)
{
    // Comes first, because the magic and the version are read below without further length checks.
    if(size < StartBytes)
    {
        why = "the file is too short to be a binary scene file";
        return false;
    }
    if(std::memcmp(data, Magic, sizeof(Magic)) != 0)
    {
        why = "the file is not a binary scene file (wrong magic)";
        return false;
    }
    // Decodes the version with the reader used for the rest of the file, so both follow the same
    // byte order.
    SceneDataReader in(data + sizeof(Magic), sizeof(UInt32));
    UInt32          version = 0;
    in.getValue(version);
    if(version != Version)
    {
        why = "the file has the unsupported version " + std::to_string(version);
        return false;
    }
    return true;
}

NodeTransitPtr BinarySceneFormat::read(const UInt8* data, SizeT size, const std::string& source)
{
    BinarySceneReader reader(data, size, source);
    return reader.read();
}

} // namespace OSG
