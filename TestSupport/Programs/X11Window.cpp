#include "X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace {

// The program's windows come and go while the tree is walked (its dialogs, a window being
// closed): a window that vanished between being listed and being asked gives an X error,
// which Xlib's default handler answers by ending the test process. Such a window is skipped.
int skipVanishedWindows(Display*, XErrorEvent*)
{
    return 0;
}

Window findByTitle(Display* display, Window window, const std::string& title)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool match = title == name;
        XFree(name);
        if (match)
            return window;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = findByTitle(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

} // namespace

void requestWindowClose(Display* display, unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

bool closeWindowByTitle(const std::string& title, int timeoutMilliseconds)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const auto previousHandler = XSetErrorHandler(skipVanishedWindows);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    Window window = 0;
    while (!(window = findByTitle(display, DefaultRootWindow(display), title))
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (window)
        requestWindowClose(display, window);
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    XCloseDisplay(display);
    return window != 0;
}
