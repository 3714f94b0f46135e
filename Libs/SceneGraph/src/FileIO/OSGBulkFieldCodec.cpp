/*
 * Converts whole multi-value fields of plain numbers and vectors to and from a file in one block,
 * rather than value by value. BulkFieldCodec::find() compares a field's type object with a list of
 * element types and returns the matching codec, or null. The binary form is a UInt32 count
 * followed by the bytes of the values as they lie in memory, which getBinSize(), write() and
 * read() must agree on. The text form is a run of separated numbers, grouped into values by
 * Components. Codecs hold no data of their own: each call reaches the field through a handle made
 * from its description.
 */
#include "OSGBulkFieldCodec.h"

#include "OSGBaseFields.h"
#include "OSGSceneFileStreams.h"

#include <cstring>
#include <type_traits>

namespace OSG
{

BulkFieldCodec::~BulkFieldCodec() = default;

namespace
{

// The numbers a value consists of: itself, or the components of a vector.
template <class ValueT, class = void> struct Components
{
    typedef ValueT      Type;
    static const UInt32 Count = 1;
    static Type*        of(ValueT& value) { return &value; }
};

// Chosen for types that declare a nested ValueType. For the others that name does not exist, so
// the primary template above applies and the value counts as one number.
template <class ValueT> struct Components<ValueT, std::void_t<typename ValueT::ValueType>>
{
    typedef typename ValueT::ValueType Type;
    static const UInt32                Count = ValueT::_uiSize;
    static Type*                       of(ValueT& value) { return value.getValues(); }
};

// A comma counts like white space, so "1, 2", "1 2" and "1,,2" give the same two numbers.
bool isSeparator(Char8 c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

template <class ValueT, Int32 NamespaceI> class TypedBulkFieldCodec : public BulkFieldCodec
{
    typedef MField<ValueT, NamespaceI> FieldT;

    static_assert(std::is_trivially_copyable<ValueT>::value, "block values are copied as bytes");

  public:
    // Must give exactly what write() puts out: ten Pnt3f take 4 + 10 * 12 = 124 bytes. A field
    // that cannot be reached counts as empty in both, which leaves the 4 bytes of the count.
    SizeT getBinSize(FieldContainer* container, const FieldDescriptionBase& desc) const override
    {
        GetFieldHandlePtr handle = desc.createGetHandler(container);
        const FieldT*     field  = getField(handle.get());
        return sizeof(UInt32) + (field != nullptr ? field->size() * sizeof(ValueT) : 0);
    }

    void write(FieldContainer* container, const FieldDescriptionBase& desc, BinaryDataHandler& out) const override
    {
        GetFieldHandlePtr handle = desc.createGetHandler(container);
        const FieldT*     field  = getField(handle.get());
        UInt32            count  = field != nullptr ? static_cast<UInt32>(field->size()) : 0;
        out.putValue(count);
        if(count > 0)
            out.put(field->getValues().data(), count * sizeof(ValueT));
    }

    // Fills the field from the rest of the reader's input, so the input has to end where this
    // field's data ends.
    bool read(FieldContainer* container, const FieldDescriptionBase& desc, SceneDataReader& in) const override
    {
        UInt32 count = 0;
        in.getValue(count);
        // The count must account for every byte left before anything is resized by it. For 12-byte
        // values and a count of 2, 24 bytes pass; 30 bytes also divide to 2, but the remainder of
        // 6 refuses them. Dividing avoids a product of count and size that could overflow.
        if(in.getRemaining() / sizeof(ValueT) != count || in.getRemaining() % sizeof(ValueT) != 0)
            return false;
        EditFieldHandlePtr handle = desc.createEditHandler(container);
        auto*              typed  = dynamic_cast<EditMFieldHandle<FieldT>*>(handle.get());
        if(typed == nullptr || typed->getField() == nullptr)
            return false;
        std::vector<ValueT>& values = typed->getField()->getValues();
        values.resize(count);
        in.get(values.data(), SizeT(count) * sizeof(ValueT));
        return true;
    }

    // Collects the values in a local vector and swaps it into the field at the end, so text that
    // is refused leaves the field as it was. Empty text is accepted and empties the field.
    bool readText(FieldContainer* container, const FieldDescriptionBase& desc, const Char8* begin,
                  const Char8* end) const override
    {
        typedef Components<ValueT> Parts;
        std::vector<ValueT>        values;
        ValueT                     value = ValueT();
        UInt32                     part  = 0;
        // Each number is parsed from a terminated copy: the text parser measures the
        // rest of its input, which over a whole field would take quadratic time.
        Char8 token[128];
        for(const Char8* p = begin; p < end;)
        {
            if(isSeparator(*p))
            {
                ++p;
                continue;
            }
            const Char8* q = p;
            while(q < end && !isSeparator(*q))
                ++q;
            // One byte is kept for the terminator, so a token may have at most 127 characters.
            if(SizeT(q - p) >= sizeof(token))
                return false;
            std::memcpy(token, p, q - p);
            token[q - p]           = '\0';
            const Char8*         t = token;
            typename Parts::Type number;
            // The parser moves t past what it reads; anything of the token left over makes the
            // whole field fail.
            if(!FieldText::parseNumber(t, number) || *t != '\0')
                return false;
            // The numbers fill one value component by component, and the value is stored when its
            // last one arrives. For Vec2f, "1 2 3 4" gives (1, 2) and (3, 4).
            Parts::of(value)[part++] = number;
            if(part == Parts::Count)
            {
                values.push_back(value);
                part = 0;
            }
            p = q;
        }
        // Numbers left over from an unfinished value are an error: "1 2 3" for Vec2f ends with
        // part at 1.
        if(part != 0)
            return false;
        EditFieldHandlePtr handle = desc.createEditHandler(container);
        auto*              typed  = dynamic_cast<EditMFieldHandle<FieldT>*>(handle.get());
        if(typed == nullptr || typed->getField() == nullptr)
            return false;
        typed->getField()->getValues().swap(values);
        return true;
    }

  private:
    // Null when the handle is missing or is for another field type, which the callers treat as an
    // empty field.
    static const FieldT* getField(GetFieldHandle* handle)
    {
        auto* typed = dynamic_cast<GetMFieldHandle<FieldT>*>(handle);
        return typed != nullptr ? typed->getField() : nullptr;
    }
};

// Gives the codec if the field type is that of MField<ValueT, NamespaceI>, else null. Types are
// told apart by the address of their type object. NamespaceI separates fields whose elements are
// the same C++ type, such as GLenum and UInt32.
template <class ValueT, Int32 NamespaceI = 0> const BulkFieldCodec* codecIf(const FieldType& fieldType)
{
    // One codec per instantiation, made on first use and kept until the program ends, so callers
    // hold the pointer without owning it.
    static const TypedBulkFieldCodec<ValueT, NamespaceI> codec;
    return &fieldType == &MField<ValueT, NamespaceI>::getClassType() ? &codec : nullptr;
}

// The vector types' binary form is their components in order, so their memory is it.
template <class VecT> constexpr bool packed()
{
    // For Vec3f this compares sizeof with 3 * 4 = 12 bytes; any padding would make the type larger
    // and end up in the file.
    return sizeof(VecT) == VecT::_uiSize * sizeof(typename VecT::ValueType);
}
// Each vector type in the list of find() is named here as well; a type added there needs its entry
// here.
static_assert(packed<Pnt3f>() && packed<Vec3f>() && packed<Vec2f>() && packed<Vec4f>() && packed<Color3f>() &&
                  packed<Color4f>() && packed<Color3ub>() && packed<Color4ub>() && packed<Pnt2f>() && packed<Pnt4f>() &&
                  packed<Pnt3d>() && packed<Vec3d>() && packed<Vec2u>() && packed<Vec2i>() && packed<Vec3i>(),
              "vector types are stored without padding");

} // namespace

// Null means that the field has no block form, and the caller has to store it another way. Builds
// for a machine that is not little-endian get null for every type, because the values are copied
// without swapping bytes.
const BulkFieldCodec* BulkFieldCodec::find(const FieldType& fieldType)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Single fields and pointer fields have no codec here.
    if(fieldType.getCardinality() != FieldType::MultiField || fieldType.isPtrField())
        return nullptr;
    const BulkFieldCodec* codecs[] = {codecIf<UInt8>(fieldType),
                                      codecIf<Int8>(fieldType),
                                      codecIf<UInt16>(fieldType),
                                      codecIf<Int16>(fieldType),
                                      codecIf<UInt32>(fieldType),
                                      codecIf<Int32>(fieldType),
                                      codecIf<UInt64>(fieldType),
                                      codecIf<Int64>(fieldType),
                                      codecIf<Real32>(fieldType),
                                      codecIf<Real64>(fieldType),
                                      codecIf<GLenum, GLenumNamespace>(fieldType),
                                      codecIf<Pnt2f>(fieldType),
                                      codecIf<Pnt3f>(fieldType),
                                      codecIf<Pnt4f>(fieldType),
                                      codecIf<Pnt3d>(fieldType),
                                      codecIf<Vec2f>(fieldType),
                                      codecIf<Vec3f>(fieldType),
                                      codecIf<Vec4f>(fieldType),
                                      codecIf<Vec3d>(fieldType),
                                      codecIf<Vec2u>(fieldType),
                                      codecIf<Vec2i>(fieldType),
                                      codecIf<Vec3i>(fieldType),
                                      codecIf<Color3f>(fieldType),
                                      codecIf<Color4f>(fieldType),
                                      codecIf<Color3ub>(fieldType),
                                      codecIf<Color4ub>(fieldType)};
    for(const BulkFieldCodec* codec : codecs)
    {
        if(codec != nullptr)
            return codec;
    }
#else
    (void)fieldType;
#endif
    return nullptr;
}

} // namespace OSG
