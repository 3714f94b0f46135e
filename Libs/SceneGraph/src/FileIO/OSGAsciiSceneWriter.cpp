// Writing of the text native scene format (layout in OSGAsciiSceneFormat.h).
#include "OSGAsciiSceneFormat.h"

#include "OSGNativeSceneContent.h"
#include "OSGSceneFileStreams.h"

namespace OSG
{

namespace
{

// Writes a scene as one text block per container, numbered from 1 in the order of the content's
// list. Pointer fields become the file ids that the content supplies, with 0 written as "null".
// Each block is built up in _text and handed to the output whole. A value without a text form ends
// the write with an error, after earlier blocks have already been handed over.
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

class AsciiSceneWriter
{
  public:
    AsciiSceneWriter(Node* root, SceneFileWriter& out) : _content(root), _out(out) {}

    bool write(std::string& error);

  private:
    bool appendValue(FieldContainer* container, const NativeField& field, std::string& error);
    void appendPointers(FieldContainer* container, const NativeField& field);

    NativeSceneContent  _content;
    SceneFileWriter&    _out;
    std::string         _text;
    // Filled anew by getPointers for each pointer field; a member so that its memory is reused.
    std::vector<UInt32> _fileIds;
    std::vector<UInt16> _bindings;
};

bool AsciiSceneWriter::write(std::string& error)
{
    // Checked before the header goes out, so a scene refused here puts nothing into the output.
    if(!_content.checkNesting(error))
        return false;
    _out.putText(std::string(AsciiSceneFormat::Header) + "\n\n");
    UInt32 fileId = 0;
    for(FieldContainer* container : _content.getContainers())
    {
        _text.clear();
        _text += container->getType().getName();
        _text += ' ';
        // Counts up before use, so the first container is "@1" and 0 stays free for null. The
        // numbers must agree with the ids from getPointers, or pointers would lead to other
        // containers.
        appendId(_text, ++fileId);
        _text += "\n{\n";
        for(const NativeField& field : _content.getFieldTable().get(container->getType()).fields)
        {
            _text += "    ";
            _text += field.desc->getName();
            _text += " =";
            // Both branches put their own blank in front of what they add, so an empty pointer
            // list leaves just "name =", which the reader takes as no entries.
            if(field.isPointer())
                appendPointers(container, field);
            else if(!appendValue(container, field, error))
                return false;
            _text += '\n';
        }
        _text += "}\n\n";
        _out.putText(_text);
    }
    // The results of the single puts are not looked at in the loop; a failed output is noticed
    // here.
    if(_out.hasFailed())
    {
        error = _out.getError();
        return false;
    }
    return true;
}

bool AsciiSceneWriter::appendValue(FieldContainer* container, const NativeField& field, std::string& error)
{
    GetFieldHandlePtr handle = field.desc->createGetHandler(container);
    _text += ' ';
    if(handle != nullptr && handle->pushValueToString(_text))
        return true;
    error = "the field " + field.desc->getName() + " of a " + container->getType().getName() +
            " has no text form; the binary format can store it";
    return false;
}

// Adds a blank before each entry: the ids 7 and 0 give " @7 null", and an attachment with binding
// 12 and id 7 gives " 12:@7".
void AsciiSceneWriter::appendPointers(FieldContainer* container, const NativeField& field)
{
    _content.getPointers(container, field, _fileIds, _bindings);
    for(SizeT i = 0; i < _fileIds.size(); ++i)
    {
        _text += ' ';
        if(field.kind == NativeFieldKind::Attachments)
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
    AsciiSceneWriter writer(root, out);
    return writer.write(error);
}

} // namespace OSG
