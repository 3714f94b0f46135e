#pragma once
// Test helper: closes a top-level window of another process the way a window manager's close
// button does (WM_DELETE_WINDOW).

#include <string>

typedef struct _XDisplay Display;

// Asks the window to close, as a window manager's close button does.
void requestWindowClose(Display* display, unsigned long window);

// Waits for a window with exactly this title and asks it to close. False when none appeared in time.
bool closeWindowByTitle(const std::string& title, int timeoutMilliseconds);
