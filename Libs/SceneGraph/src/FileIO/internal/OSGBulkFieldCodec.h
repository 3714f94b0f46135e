// Multi fields of plain numbers, vectors, points and colours (the bulk data of
// geometry) in the native scene formats. Binary: the same bytes as their copyToBin (a
// UInt32 count, then the values little-endian), moved as one block instead of value by
// value. Text: the same numbers as the field's text form, read in time linear in the
// length of the text.
#pragma once

#include "OSGFieldContainer.h"

namespace OSG
{

class SceneDataReader;

class OSG_SYSTEM_DLLMAPPING BulkFieldCodec
{
  public:
    virtual ~BulkFieldCodec();

    // The codec of a field type; null when its values have no block form (or the
    // machine is not little-endian).
    static const BulkFieldCodec* find(const FieldType& fieldType);

    virtual SizeT getBinSize(FieldContainer* container, const FieldDescriptionBase& desc) const                    = 0;
    virtual void  write(FieldContainer* container, const FieldDescriptionBase& desc, BinaryDataHandler& out) const = 0;
    // Reads the field from all that is left of `in`; false when the count does not
    // match the number of bytes.
    virtual bool read(FieldContainer* container, const FieldDescriptionBase& desc, SceneDataReader& in) const = 0;
    // Reads the field from its text form in [begin, end): numbers separated by blanks
    // or commas, the components of each value in order. False (the field unchanged) on
    // anything else.
    virtual bool readText(FieldContainer* container, const FieldDescriptionBase& desc, const Char8* begin,
                          const Char8* end) const = 0;
};

} // namespace OSG
