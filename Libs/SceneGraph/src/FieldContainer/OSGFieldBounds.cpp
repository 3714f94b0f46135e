/*
 * Reports field values that lie outside their bounds and gives back the value to use instead. The
 * checks return a good value untouched and otherwise go through warnFieldBound, which words the
 * message and leaves repeats to warnOncePer.
 */
#include "OSGFieldBounds.h"

#include "OSGAttachmentContainer.h"
#include "OSGFieldContainerType.h"
#include "OSGLog.h"
#include "OSGName.h"
#include "OSGTargetFormats.h"

#include <cstdio>

namespace OSG
{

std::string describeContainerForLog(const FieldContainer* container)
{
    if(container == nullptr)
        return "(none)";
    if(auto* attachments = dynamic_cast<const AttachmentContainer*>(container))
        return describeForLog(attachments);
    return container->getType().getName() + " #" + std::to_string(container->getId());
}

void warnFieldBound(const FieldContainer* container, const Char8* field, const std::string& value,
                    const std::string& bound, const std::string& used)
{
    const std::string type = container != nullptr ? container->getType().getName() : std::string("(none)");
    // Type and field name form the key, so two fields of one container warn separately.
    warnOncePer(container, type + "." + field,
                describeContainerForLog(container) + ": the field \"" + field + "\" is " + cutForLog(value) +
                    ", outside its bound " + bound + "; " + used + " is used.");
}

UInt32 boundFieldCount(const FieldContainer* container, const Char8* field, std::size_t size, UInt32 high)
{
    // Compared at full width before the cast: a size of 4294967297 would narrow to 1 and pass as
    // in range.
    if(size <= high)
        return static_cast<UInt32>(size);
    warnFieldBound(container, field, std::to_string(size) + " entries", "0.." + std::to_string(high) + " entries",
                   "the first " + std::to_string(high));
    return high;
}

GLenum boundTargetFormat(const FieldContainer* container, const Char8* field, GLenum value, GLenum fallback)
{
    if(isColorRenderableFormat(value))
        return value;
    char hex[16];
    // The longest text, "0x" with eight digits and the terminator, takes 11 of the 16 bytes.
    std::snprintf(hex, sizeof(hex), "0x%X", static_cast<unsigned>(value));
    char used[16];
    std::snprintf(used, sizeof(used), "0x%X", static_cast<unsigned>(fallback));
    warnFieldBound(container, field, hex, "a colour-renderable internal format", used);
    return fallback;
}

} // namespace OSG
