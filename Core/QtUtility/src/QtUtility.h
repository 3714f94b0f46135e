#pragma once
// The host's small Qt utilities in one include: Qt message redirection, drop notification and
// emptying a layout.

#include "ClearLayout.h"
#include "DropEventHelper.h"
#include "QtMessageHandler.h"
