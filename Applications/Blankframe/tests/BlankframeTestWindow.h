#pragma once
// The minimal viewer program's window built in process (see ProgramWindowTest.h).

#include "ProgramWindowTest.h"

#include "Blankframe.h"

using BlankframeTest = VyrTest::ProgramWindowTest<Blankframe>;
