// Full copies of containers: the container and, recursively, every container its
// pointer fields, child fields and attachments lead to. Containers of a shared type or
// group are kept by pointer, those of an ignored type or group are left out; weak
// pointers and parent links are never followed. A container reached twice is copied
// once, so the copy keeps the source's sharing (and cycles end).
#pragma once

#include "OSGFieldContainer.h"

#include <functional>
#include <vector>

namespace OSG
{

OSG_SYSTEM_DLLMAPPING FieldContainerTransitPtr deepClone(const FieldContainer*                         src,
                                                         const std::vector<const FieldContainerType*>& shareTypes  = {},
                                                         const std::vector<const FieldContainerType*>& ignoreTypes = {},
                                                         const std::vector<UInt16>& shareGroupIds                  = {},
                                                         const std::vector<UInt16>& ignoreGroupIds = {});

// The same with predicates: `share` keeps a container by pointer, `ignore` leaves it out.
typedef std::function<bool(const FieldContainer*)> DeepClonePredicate;
OSG_SYSTEM_DLLMAPPING FieldContainerTransitPtr     deepClone(const FieldContainer* src, const DeepClonePredicate& share,
                                                             const DeepClonePredicate& ignore);

} // namespace OSG
