// Writing of the binary native scene format (layout in OSGBinarySceneFormat.h).
#include "OSGBinarySceneFormat.h"

#include "OSGBulkFieldCodec.h"
#include "OSGNativeSceneContent.h"
#include "OSGSceneFileStreams.h"

#include <limits>
#include <unordered_map>

namespace OSG
{

namespace
{

// Writes the scene in one forward pass: a header with the type table and each container's type
// number, then all field values, each behind its size in bytes. Sizes are worked out before the
// data is written, so nothing has to be patched later. Header and values walk the same container
// list and field tables, and this shared order is what lets a reader assign the values. A failing
// field leaves its message in _error, which write hands to the caller.
class BinarySceneWriter
{
  public:
    BinarySceneWriter(Node* root, SceneFileWriter& out) : _content(root), _out(out) {}

    bool write(std::string& error);

  private:
    void writeHeader();
    bool writeField(FieldContainer* container, const NativeField& field);
    bool writeSized(FieldContainer* container, const NativeField& field, SizeT size);
    bool fail(FieldContainer* container, const NativeField& field, const std::string& what);

    NativeSceneContent                                    _content;
    SceneFileWriter&                                      _out;
    // In order of first use; the position is the type number in the file, and _typeIndex maps a
    // type back to it.
    std::vector<const NativeTypeInfo*>                    _types;
    std::unordered_map<const FieldContainerType*, UInt32> _typeIndex;
    std::vector<UInt32>                                   _fileIds;
    std::vector<UInt16>                                   _bindings;
    std::string                                           _error;
};

bool BinarySceneWriter::write(std::string& error)
{
    // Done before the header, so a scene that is refused here writes nothing.
    if(!_content.checkNesting(error))
        return false;
    writeHeader();
    for(FieldContainer* container : _content.getContainers())
    {
        // Must visit the fields in the order writeHeader listed them, since the values are stored
        // without names.
        for(const NativeField& field : _content.getFieldTable().get(container->getType()).fields)
        {
            if(!writeField(container, field))
            {
                error = _error;
                return false;
            }
        }
    }
    if(_out.hasFailed())
    {
        error = _out.getError();
        return false;
    }
    return true;
}

void BinarySceneWriter::writeHeader()
{
    const std::vector<FieldContainer*>& containers = _content.getContainers();
    std::vector<UInt32>                 typeOf;
    typeOf.reserve(containers.size());
    for(FieldContainer* container : containers)
    {
        const FieldContainerType* type     = &container->getType();
        // The number offered is the next free one; emplace ignores it for a known type and returns
        // the old entry. Containers of types A, B, A thus get 0, 1, 0, and _types holds A and B.
        auto                      inserted = _typeIndex.emplace(type, static_cast<UInt32>(_types.size()));
        if(inserted.second)
            _types.push_back(&_content.getFieldTable().get(*type));
        typeOf.push_back(inserted.first->second);
    }

    // The sequence from here on is what readHeader, readTypes and readContainers expect; a change
    // needs its counterpart there.
    _out.put(BinarySceneFormat::Magic, sizeof(BinarySceneFormat::Magic));
    _out.putValue(BinarySceneFormat::Version);
    _out.putValue(static_cast<UInt32>(_types.size()));
    for(const NativeTypeInfo* info : _types)
    {
        _out.putValue(info->type->getName());
        _out.putValue(static_cast<UInt32>(info->fields.size()));
        for(const NativeField& field : info->fields)
        {
            _out.putValue(field.desc->getName());
            _out.putValue(field.desc->getFieldType().getName());
        }
    }
    _out.putValue(static_cast<UInt32>(containers.size()));
    for(UInt32 index : typeOf)
        _out.putValue(index);
}

// Returns false in each case, so callers can store the message and leave in one statement.
bool BinarySceneWriter::fail(FieldContainer* container, const NativeField& field, const std::string& what)
{
    _error = "the field " + field.desc->getName() + " of a " + container->getType().getName() + " " + what;
    return false;
}

bool BinarySceneWriter::writeSized(FieldContainer* container, const NativeField& field, SizeT size)
{
    // The size is stored in 32 bits, so 4294967295 bytes is the most a field can hold; the cast
    // below would cut off a larger one.
    if(size > std::numeric_limits<UInt32>::max())
        return fail(container, field, "holds more than 4 GiB");
    _out.putValue(static_cast<UInt32>(size));
    return true;
}

bool BinarySceneWriter::writeField(FieldContainer* container, const NativeField& field)
{
    if(field.kind == NativeFieldKind::Value)
    {
        // The size must come from the same side that writes the data below: the bulk codec if
        // there is one, the container otherwise.
        SizeT size = field.bulk != nullptr ? field.bulk->getBinSize(container, *field.desc)
                                           : container->getBinSize(field.desc->getFieldMask());
        if(!writeSized(container, field, size))
            return false;
        // Multi fields of values without a binary form (functions) are stored empty:
        // a count of values that cannot be restored would read back as empty values.
        if(field.desc->isMField() && size == sizeof(UInt32))
        {
            _out.putValue(UInt32(0));
            return true;
        }
        UInt64 before = _out.getBytesWritten();
        if(field.bulk != nullptr)
            field.bulk->write(container, *field.desc, _out);
        else
            container->copyToBin(_out, field.desc->getFieldMask());
        // Compares the bytes really written with the size already in the output. A difference
        // would put all later fields out of place for the reader, so the write fails.
        if(_out.getBytesWritten() - before != size)
            return fail(container, field, "wrote another size than it announced");
        return true;
    }

    _content.getPointers(container, field, _fileIds, _bindings);
    UInt32 count = static_cast<UInt32>(_fileIds.size());
    SizeT  entry = field.kind == NativeFieldKind::Attachments ? sizeof(UInt16) + sizeof(UInt32) : sizeof(UInt32);
    // Three attachments take 3 * 6 + 4 = 22 bytes with their count; a single pointer takes 4, as
    // it has no count. The total must equal what the lines below write, because pointer fields are
    // not measured afterwards.
    SizeT  size  = count * entry + (field.kind == NativeFieldKind::SinglePointer ? 0 : sizeof(UInt32));
    if(!writeSized(container, field, size))
        return false;
    if(field.kind != NativeFieldKind::SinglePointer)
        _out.putValue(count);
    // Ids are written as getPointers supplies them, with the binding in front for attachments, as
    // readPointers takes them back.
    for(UInt32 i = 0; i < count; ++i)
    {
        if(field.kind == NativeFieldKind::Attachments)
            _out.putValue(_bindings[i]);
        _out.putValue(_fileIds[i]);
    }
    return true;
}

} // namespace

bool BinarySceneFormat::write(Node* root, SceneFileWriter& out, std::string& error)
{
    BinarySceneWriter writer(root, out);
    return writer.write(error);
}

} // namespace OSG
