// Writing of the text native scene format (layout in OSGAsciiSceneFormat.h).
#include "OSGAsciiSceneFormat.h"

#include "OSGNativeSceneContent.h"
#include "OSGSceneFileStreams.h"

namespace OSG
{

namespace
{

void appendId(std::string& text, UInt32 fileId)
{
    if(fileId == 0)
    {
        text += "null";
        return;
    }
    text += '@';
    text += std::to_string(fileId);
}

void appendHex(std::string& text, const std::vector<UInt8>& bytes)
{
    static const Char8 digits[] = "0123456789abcdef";
    text += '%';
    for(UInt8 b : bytes)
    {
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
}

class AsciiSceneWriter
{
  public:
    AsciiSceneWriter(Node* root, SceneFileWriter& out) : _content(root), _out(out) {}

    bool write(std::string& error);

  private:
    void appendValue(FieldContainer* container, const NativeField& field);
    void appendPointers(FieldContainer* container, const NativeField& field);

    NativeSceneContent  _content;
    SceneFileWriter&    _out;
    std::string         _text;
    std::vector<UInt32> _fileIds;
    std::vector<UInt16> _bindings;
};

bool AsciiSceneWriter::write(std::string& error)
{
    _out.putText(std::string(AsciiSceneFormat::Header) + "\n\n");
    UInt32 fileId = 0;
    for(FieldContainer* container : _content.getContainers())
    {
        _text.clear();
        _text += container->getType().getName();
        _text += ' ';
        appendId(_text, ++fileId);
        _text += "\n{\n";
        for(const NativeField& field : _content.getFieldTable().get(container->getType()).fields)
        {
            _text += "    ";
            _text += field.desc->getName();
            _text += " =";
            if(field.isPointer())
                appendPointers(container, field);
            else
                appendValue(container, field);
            _text += '\n';
        }
        _text += "}\n\n";
        _out.putText(_text);
    }
    if(_out.hasFailed())
    {
        error = _out.getError();
        return false;
    }
    return true;
}

void AsciiSceneWriter::appendValue(FieldContainer* container, const NativeField& field)
{
    GetFieldHandlePtr handle = field.desc->createGetHandler(container);
    _text += ' ';
    SizeT mark = _text.size();
    if(handle != nullptr && handle->pushValueToString(_text))
        return;
    _text.resize(mark);

    MemoryBinaryDataHandler bytes;
    container->copyToBin(bytes, field.desc->getFieldMask());
    // A multi field whose values have no binary form (functions) is stored empty.
    if(field.desc->isMField() && bytes.getData().size() == sizeof(UInt32))
    {
        bytes.clear();
        bytes.putValue(UInt32(0));
    }
    appendHex(_text, bytes.getData());
}

void AsciiSceneWriter::appendPointers(FieldContainer* container, const NativeField& field)
{
    _content.getPointers(container, field, _fileIds, _bindings);
    for(SizeT i = 0; i < _fileIds.size(); ++i)
    {
        _text += ' ';
        if(field.kind == NativeFieldKind::AttachmentMap)
        {
            _text += std::to_string(_bindings[i]);
            _text += ':';
        }
        appendId(_text, _fileIds[i]);
    }
}

} // namespace

bool AsciiSceneFormat::write(Node* root, SceneFileWriter& out, std::string& error)
{
    if(root == nullptr)
    {
        error = "there is no node to write";
        return false;
    }
    try
    {
        AsciiSceneWriter writer(root, out);
        return writer.write(error);
    }
    catch(const std::exception& exception)
    {
        error = std::string("writing failed: ") + exception.what();
        return false;
    }
}

} // namespace OSG
