// The interface between libwinhost and its desktop back end
// (libwinhost_display.so). The back end knows nothing of the layer but these
// calls, so that it can be built and loaded apart from it.
//
// The back end runs a thread of its own: it shows each visible top-level
// window of the layer as a desktop window and hands the desktop's input and
// window changes back through the calls below, which it makes on that thread
// (each answers at once: what needs a window's own thread is queued by the
// layer for that thread).
#pragma once

#include <stdint.h>

extern "C" {

// One top-level window of the layer, on the layer's screen.
struct WhDisplayWindow {
  uintptr_t id;
  uintptr_t owner;  // the window it stays above (0: none)
  int x, y, width, height;
  int visible;
  int iconic;       // minimised by the layer: iconified on the desktop
  int popup;        // no caption (a menu, a drop-down list): placed by the program alone
  int active;       // the layer's active window
  char title[256];  // UTF-8
};

struct WhDisplayHost {
  // The layer's top-level windows, top first; answers how many there are
  // (more than `max` when they did not all fit).
  int (*windows)(struct WhDisplayWindow* out, int max);
  // The window's pixels, 0x00RRGGBB, `width` a row; 0 once it is gone.
  int (*pixels)(uintptr_t id, uint32_t* out, int width, int height);
  // Whether the point (window coordinates) lies where the desktop drags the
  // window (its caption, not the caption's buttons).
  int (*caption)(uintptr_t id, int x, int y);
  void (*moved)(uintptr_t id, int x, int y);  // the desktop moved the window
  void (*focused)(uintptr_t id);              // the desktop gave it the focus
  void (*close)(uintptr_t id);                // the person closed it on the desktop
  void (*restored)(uintptr_t id);             // the desktop restored the iconified window
  void (*minimized)(uintptr_t id);            // the desktop iconified the window
  // The person's mouse (on the layer's screen) and keys.
  void (*move)(int x, int y);
  void (*button)(int button, int down);  // WH_BUTTON_*
  void (*key)(unsigned virtualKey, int down);
  // The wheel turned where the pointer is: WHEEL_DELTA (120) a notch,
  // positive away from the person.
  void (*wheel)(int delta);
};

// Exported by the back end. Open starts its thread and answers 0, with the
// reason in `why`, when no desktop can be shown; Close ends the thread and
// takes the desktop windows away.
typedef int (*WhDisplayOpenFn)(const struct WhDisplayHost* host, char* why, int size);
typedef void (*WhDisplayCloseFn)(void);
}
