/*
 * Defines how a field type descriptor is built and the base descriptors for container pointer
 * fields. A descriptor hands its own name, its parent's name and the name space to DataType and
 * keeps content, cardinality and class itself. The bases share one content type and differ in
 * cardinality and class. Parents are given by name, not by object.
 */
#include "OSGFieldType.h"

namespace OSG
{

// Keeps only a reference to contentType, so that object must outlive the descriptor; a temporary
// would leave getContentType() dangling.
FieldType::FieldType(const Char8* szName, const Char8* szParentName, const DataType& contentType,
                     Cardinality cardinality, Class fieldClass, UInt32 uiNameSpace)
    : DataType(szName, szParentName, uiNameSpace), _contentType(contentType), _cardinality(cardinality),
      _class(fieldClass)
{}

FieldType::~FieldType() = default;

namespace
{
// Parents of every pointer field type.
DataType  FieldContainerPtrContent("FieldContainerPtrFieldContent", nullptr);
FieldType FieldContainerPtrSFieldBase("FieldContainerPtrSFieldBase", nullptr, FieldContainerPtrContent,
                                      FieldType::SingleField, FieldType::PtrField);
FieldType FieldContainerPtrMFieldBase("FieldContainerPtrMFieldBase", nullptr, FieldContainerPtrContent,
                                      FieldType::MultiField, FieldType::PtrField);
// Child bases name the plain pointer base of the same cardinality as parent.
FieldType FieldContainerChildPtrSFieldBase("FieldContainerChildPtrSFieldBase", "FieldContainerPtrSFieldBase",
                                           FieldContainerPtrContent, FieldType::SingleField, FieldType::ChildPtrField);
FieldType FieldContainerChildPtrMFieldBase("FieldContainerChildPtrMFieldBase", "FieldContainerPtrMFieldBase",
                                           FieldContainerPtrContent, FieldType::MultiField, FieldType::ChildPtrField);
// Back link bases name no parent, so they stand apart from the plain pointer bases.
FieldType FieldContainerParentPtrSFieldBase("FieldContainerParentPtrSFieldBase", nullptr, FieldContainerPtrContent,
                                            FieldType::SingleField, FieldType::ParentPtrField);
FieldType FieldContainerParentPtrMFieldBase("FieldContainerParentPtrMFieldBase", nullptr, FieldContainerPtrContent,
                                            FieldType::MultiField, FieldType::ParentPtrField);
} // namespace

} // namespace OSG
