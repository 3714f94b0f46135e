#pragma once
// The viewer program's window built in process (see ProgramWindowTest.h).

#include "ProgramWindowTest.h"

#include "Scenewright.h"

using ScenewrightTest = VyrTest::ProgramWindowTest<Scenewright>;
