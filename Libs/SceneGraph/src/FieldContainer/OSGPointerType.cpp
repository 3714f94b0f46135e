/*
 * Builds the pointer type on DataType and keeps its content type by reference, so that object must
 * outlive this one.
 */
#include "OSGPointerType.h"

namespace OSG
{

PointerType::PointerType(const Char8* szName, const Char8* szParentName, const DataType& contentType,
                         UInt32 uiNameSpace)
    : DataType(szName, szParentName, uiNameSpace), _contentType(contentType)
{}

PointerType::~PointerType() = default;

} // namespace OSG
