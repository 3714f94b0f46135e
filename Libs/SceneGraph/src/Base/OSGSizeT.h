// Size type of containers, fields and serialised data.
#pragma once

#include "OSGBaseTypes.h"

#include <cstddef>

namespace OSG
{

typedef std::size_t SizeT;
typedef const SizeT SizeTArg;

} // namespace OSG
