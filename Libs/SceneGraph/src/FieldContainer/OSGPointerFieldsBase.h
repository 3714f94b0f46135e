// Everything a generated OSG<X>Fields.h needs to declare the pointer traits and the
// pointer fields of its type.
#pragma once

#include "OSGFieldType.h"
#include "OSGPointerMField.h"
#include "OSGPointerSField.h"
#include "OSGPointerType.h"
#include "OSGRefCountPtr.h"
