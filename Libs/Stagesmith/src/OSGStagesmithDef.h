// Symbol export of the stage library: its classes are used by the programs and plug-ins,
// which are built with hidden symbols, so the classes keep default visibility.
#pragma once

#include "OSGConfig.h"

#define OSG_STAGESMITH_DLLMAPPING OSG_DLLEXPORT
