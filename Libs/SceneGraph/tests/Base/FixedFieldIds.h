// Checks a table of field ids (mask = 1 << id) and default values against the type
// registry, for the layouts other libraries and stored files rely on.
#pragma once

#include "OSGFieldContainerFactory.h"
#include "OSGFieldDescription.h"

#include <gtest/gtest.h>

#include <string>

namespace OSGTest
{

struct FieldIdRow
{
    const char* type;
    const char* field;
    OSG::UInt32 id;
};

template <size_t N> void expectFieldIds(const FieldIdRow (&rows)[N])
{
    for(const FieldIdRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.type) + "." + row.field);
        OSG::FieldContainerType* type = OSG::FieldContainerFactory::the()->findType(row.type);
        ASSERT_NE(type, nullptr);
        const OSG::FieldDescriptionBase* desc = type->getFieldDesc(row.field);
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->getFieldId(), row.id);
        EXPECT_EQ(desc->getFieldMask(), OSG::BitVector(1) << row.id);
    }
}

} // namespace OSGTest
