// The interface between libwinhost and its desktop back end
// (libwinhost_display.so). The back end knows nothing of the layer but these
// calls, so that it can be built and loaded apart from it.
#pragma once

#include <stdint.h>

extern "C" {

struct WhDisplayHost {
  int width, height;  // the screen, from the machine profile
  // The composed screen, 0x00RRGGBB, `width` pixels a row.
  void (*compose)(uint32_t* pixels);
  void (*move)(int x, int y);
  void (*button)(int button, int down);  // WH_BUTTON_*
  void (*key)(unsigned virtualKey, int down);
  // The title of the program's top window ("" when it has none); answers
  // whether it has one.
  int (*topWindow)(char* title, int size);
  // The person closed the desktop window.
  void (*close)(void);
  // The wheel turned where the pointer is: WHEEL_DELTA (120) a notch,
  // positive away from the person.
  void (*wheel)(int delta);
};

// Exported by the back end. Open answers 0 when no desktop can be shown.
typedef int (*WhDisplayOpenFn)(const struct WhDisplayHost* host);
// Shows the screen, waits up to `ms` for the person and hands on what they
// did; answers 0 once the desktop window was closed and the program has no
// window left, so that its loop can end.
typedef int (*WhDisplayWaitFn)(unsigned ms);
}
