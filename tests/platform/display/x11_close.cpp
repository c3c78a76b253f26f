// The close request a window manager sends when a person closes a window,
// sent to a window of the test's X server. Apart from the test itself, whose
// headers the X11 macros would break.
#include <X11/Xlib.h>

bool SendCloseRequest(const char* name, unsigned long window) {
  Display* d = XOpenDisplay(name);
  if (!d) return false;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = (Window)window;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  ev.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(d, ev.xclient.window, False, NoEventMask, &ev);
  XFlush(d);
  XCloseDisplay(d);
  return sent != 0;
}
