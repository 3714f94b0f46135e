// The C entry points: handle life cycle, header iteration, callback registration and arguments.
#include "PlyHandle.h"
#include "PlyMemory.h"

#include <cstdio>
#include <functional>
#include <new>

namespace Ply {

// Lets C callers open a PLY source, walk its header, register callbacks and run the parse, all
// through one handle that ply_close frees. The handle's stage fixes the order of calls:
// ply_read_header leads from Opened to HeaderRead or Failed, callbacks can be registered in
// HeaderRead alone, and ply_read ends in BodyRead or Failed, so a body is read once at most.
// Names, comments, elements and properties are handed out as addresses inside the handle and must
// not be used after it is closed.
std::string quoted(std::string_view text)
{
    constexpr std::size_t maxShown = 40;
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < maxShown; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c >= 0x7f) ? '?' : static_cast<char>(c);
    }
    // A text of exactly 40 bytes is shown whole; one of 41 loses its last byte to the dots.
    if (text.size() > maxShown)
        out += "...";
    return out + "'";
}

namespace {

p_ply createHandle(const char* name, p_ply_error_cb errorCb, long idata, void* pdata)
{
    // A failed allocation comes back as null and is not reported, as there is no handle yet to
    // pass to the error callback.
    p_ply ply = new (std::nothrow) t_ply_;
    if (!ply)
        return nullptr;
    ply->name = name;
    ply->errorCb = errorCb;
    ply->idata = idata;
    ply->pdata = pdata;
    return ply;
}

// The entry after last in a list handed out by address (the first for null, null after the end).
template <typename T>
T* nextEntry(std::vector<T>& list, const T* last)
{
    if (!last)
        return list.empty() ? nullptr : list.data();
    // std::less orders even unrelated pointers, which the built-in comparison does not promise, so
    // a pointer from another list is turned down before the subtraction below.
    std::less<const T*> before;
    if (list.empty() || before(last, list.data()) || !before(last, list.data() + list.size()))
        return nullptr;
    // In a list of three, the last entry has index 2, so next becomes 3 and the walk ends with
    // null.
    std::size_t next = static_cast<std::size_t>(last - list.data()) + 1;
    return next < list.size() ? &list[next] : nullptr;
}

// Texts are handed out by their characters; the cursor keeps the usual first-to-last walk linear.
const char* nextText(const std::vector<std::string>& texts, const char* last, std::size_t& cursor)
{
    std::size_t next = 0;
    if (last) {
        // The cursor is one past the text handed out last, and 0 before the first. After texts[0]
        // it is 1, so a call with that address matches texts[0] at once and returns texts[1].
        // Addresses are compared, not contents, so equal comments stay distinct. The range checks
        // must come first, as they guard the index.
        if (cursor == 0 || cursor > texts.size() || texts[cursor - 1].c_str() != last) {
            cursor = 0;
            while (cursor < texts.size() && texts[cursor].c_str() != last)
                ++cursor;
            // An address that belongs to no text ends the walk.
            if (cursor == texts.size())
                return nullptr;
            ++cursor;
        }
        next = cursor;
    }
    if (next >= texts.size())
        return nullptr;
    cursor = next + 1;
    return texts[next].c_str();
}

} // namespace

} // namespace Ply

// The text passed to the callback is destroyed when this returns, so a callback that keeps the
// message must copy it.
void t_ply_::error(const std::string& message)
{
    std::string text = "PLY file '" + name + "': " + message;
    if (errorCb)
        errorCb(this, text.c_str());
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

p_ply ply_open(const char* name, p_ply_error_cb error_cb, long idata, void* pdata)
{
    if (!name)
        return nullptr;
    // The handle is made before the file is opened, so that a failure to open can be reported
    // through its callback.
    p_ply ply = Ply::createHandle(name, error_cb, idata, pdata);
    if (!ply)
        return nullptr;
    std::string reason;
    if (!ply->source.openFile(name, reason)) {
        // Must come before the delete, because the callback receives this handle. It is gone right
        // afterwards, so the callback must not keep it.
        ply->error("cannot open the file: " + reason);
        delete ply;
        return nullptr;
    }
    return ply;
}

p_ply ply_open_memory(const void* data, std::size_t size, p_ply_error_cb error_cb, long idata, void* pdata,
                      std::size_t block_size)
{
    p_ply ply = Ply::createHandle("<memory>", error_cb, idata, pdata);
    if (ply)
        ply->source.openMemory(data, size, block_size);
    return ply;
}

int ply_read_header(p_ply ply)
{
    if (!ply)
        return 0;
    // A second call is refused but leaves the stage alone, so a header that was read stays usable.
    if (ply->stage != t_ply_::Stage::Opened) {
        ply->error("the header was read already");
        return 0;
    }
    if (!Ply::readHeader(*ply)) {
        ply->stage = t_ply_::Stage::Failed;
        // Empties what a broken header had filled in, so the iteration functions, which do not
        // check the stage, find nothing.
        ply->elements.clear();
        ply->comments.clear();
        ply->objInfos.clear();
        return 0;
    }
    ply->stage = t_ply_::Stage::HeaderRead;
    return 1;
}

int ply_get_format(p_ply ply, e_ply_format* format)
{
    if (!ply || (ply->stage != t_ply_::Stage::HeaderRead && ply->stage != t_ply_::Stage::BodyRead))
        return 0;
    // A null format is allowed; the result then just tells whether a header has been read.
    if (format)
        *format = ply->format;
    return 1;
}

const char* ply_get_next_comment(p_ply ply, const char* last)
{
    return ply ? Ply::nextText(ply->comments, last, ply->commentCursor) : nullptr;
}

const char* ply_get_next_obj_info(p_ply ply, const char* last)
{
    return ply ? Ply::nextText(ply->objInfos, last, ply->objInfoCursor) : nullptr;
}

p_ply_element ply_get_next_element(p_ply ply, p_ply_element last)
{
    return ply ? Ply::nextEntry(ply->elements, last) : nullptr;
}

int ply_get_element_info(p_ply_element element, const char** name, long* ninstances)
{
    if (!element)
        return 0;
    if (name)
        *name = element->name.c_str();
    if (ninstances)
        *ninstances = element->ninstances;
    return 1;
}

p_ply_property ply_get_next_property(p_ply_element element, p_ply_property last)
{
    return element ? Ply::nextEntry(element->properties, last) : nullptr;
}

int ply_get_property_info(p_ply_property property, const char** name, e_ply_type* type, e_ply_type* length_type,
                          e_ply_type* value_type)
{
    if (!property)
        return 0;
    if (name)
        *name = property->name.c_str();
    if (type)
        *type = property->type;
    if (length_type)
        *length_type = property->lengthType;
    if (value_type)
        *value_type = property->valueType;
    return 1;
}

// Returns the element's instance count, so 0 can mean that nothing matched or that the matching
// element has no instances; in the second case the callback is still set. If an element of that
// name lacks the property, the search goes on to later elements with the same name.
long ply_set_read_cb(p_ply ply, const char* element_name, const char* property_name, p_ply_read_cb read_cb, void* pdata,
                     long idata)
{
    if (!ply || !element_name || !property_name || ply->stage != t_ply_::Stage::HeaderRead)
        return 0;
    for (t_ply_element_& element : ply->elements) {
        if (element.name != element_name)
            continue;
        for (t_ply_property_& property : element.properties) {
            if (property.name == property_name) {
                property.readCb = read_cb;
                property.pdata = pdata;
                property.idata = idata;
                return element.ninstances;
            }
        }
    }
    return 0;
}

// Returns the size of one record in bytes, or 0 if the element cannot be read this way. Only the
// first element of that name is considered, and read callbacks set on its properties are left as
// they are.
long ply_set_records_cb(p_ply ply, const char* element_name, p_ply_records_cb records_cb, void* pdata, long idata)
{
    if (!ply || !element_name || ply->stage != t_ply_::Stage::HeaderRead)
        return 0;
    for (t_ply_element_& element : ply->elements) {
        if (element.name != element_name)
            continue;
        const std::size_t size = Ply::fixedRecordSize(*ply, element);
        // Passing a null callback therefore also removes one set earlier.
        if (size == 0 || !records_cb) {
            element.recordsCb = nullptr;
            return 0;
        }
        element.recordsCb = records_cb;
        element.recordsPdata = pdata;
        element.recordsIdata = idata;
        return static_cast<long>(size);
    }
    return 0;
}

int ply_read(p_ply ply)
{
    if (!ply)
        return 0;
    if (ply->stage != t_ply_::Stage::HeaderRead) {
        // After a failed header or body the second message is given too, as only Opened is told
        // apart.
        ply->error(ply->stage == t_ply_::Stage::Opened ? "the body is read before the header"
                                                       : "the body cannot be read again");
        return 0;
    }
    bool ok = Ply::readBody(*ply);
    ply->stage = ok ? t_ply_::Stage::BodyRead : t_ply_::Stage::Failed;
    return ok ? 1 : 0;
}

// Null is accepted, since deleting it does nothing, and gives 1 as well.
int ply_close(p_ply ply)
{
    delete ply;
    return 1;
}

// Works at any stage, even inside an error callback while a file is being opened, because the user
// data is stored as soon as the handle is created.
int ply_get_ply_user_data(p_ply ply, void** pdata, long* idata)
{
    if (!ply)
        return 0;
    if (pdata)
        *pdata = ply->pdata;
    if (idata)
        *idata = ply->idata;
    return 1;
}
