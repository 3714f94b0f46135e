/*
 * Passes a data type's name, parent name and namespace on to TypeBase.
 */
#include "OSGDataType.h"

namespace OSG
{

DataType::DataType(const Char8* szName, const Char8* szParentName, UInt32 uiNameSpace)
    : TypeBase(szName, szParentName, uiNameSpace)
{}

DataType::~DataType() = default;

} // namespace OSG
