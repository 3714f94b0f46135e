// What the generated OSG<X>Base.cpp files need beyond their headers.
#pragma once

#include "OSGChangeList.h"
#include "OSGFieldContainer.h"
#include "OSGFieldContainerFactory.h"
#include "OSGFieldDescription.h"
#include "OSGFieldHandle.h"
#include "OSGLog.h"
#include "OSGThread.h"
