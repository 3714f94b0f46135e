#pragma once
// Test helper: closes a top-level window of another process the way a window manager's close
// button does (WM_DELETE_WINDOW).

#include <string>

// Waits for a window with exactly this title and asks it to close. False when none appeared in time.
bool closeWindowByTitle(const std::string& title, int timeoutMilliseconds);
