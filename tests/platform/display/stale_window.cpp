// Requests about windows that are no longer there, as a program meets them
// when the desktop takes a window away between the program's last news of
// it and its next request. Apart from the demo itself, whose headers the
// X11 macros would break.
#include <X11/Xlib.h>

#include <cstdlib>

namespace {
// A window of the connection `d` that the X server has already destroyed.
Window GoneWindow(Display* d) {
  const Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(d, gone);
  XSync(d, False);
  return gone;
}
}  // namespace

// Sends an event to a window already destroyed and maps it (BadWindow),
// then gives the keyboard to a window that is not mapped (BadMatch), on a
// connection of this process's own; the X library reports each error to
// the handler of the whole process. Whether the connection was made.
bool RequestOnGoneWindows(const char* name) {
  Display* d = XOpenDisplay(name);
  if (!d) return false;
  const Window gone = GoneWindow(d);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = gone;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  XSendEvent(d, gone, False, NoEventMask, &ev);
  XMapWindow(d, gone);
  const Window unmapped = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  XSetInputFocus(d, unmapped, RevertToParent, CurrentTime);
  XSync(d, False);
  XDestroyWindow(d, unmapped);
  XCloseDisplay(d);
  return true;
}

namespace {
Display* g_late = nullptr;
void CloseLate() {
  if (g_late) XCloseDisplay(g_late);
}
}  // namespace

// Leaves a request about a window already destroyed waiting for its answer
// on a connection that closes when the program ends, after the layer has
// closed the desktop: the refusal comes in then. Call before any window is
// shown (the close must come after the desktop's own).
void CloseAtTheEnd() { atexit(CloseLate); }

bool RequestOnAGoneWindowAnsweredAtTheEnd(const char* name) {
  g_late = XOpenDisplay(name);
  if (!g_late) return false;
  XMapWindow(g_late, GoneWindow(g_late));
  XFlush(g_late);
  return true;
}
