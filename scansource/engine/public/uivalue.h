// The value store: every setting of the data source read and written by its
// value id. Both functions answer 0, or -1 for an id they do not hold (the
// buffer, or the state, is then left untouched).
//
// Kinds: int, short, float and rect as their C types; a quad is four ints;
// a block is the record's bytes. A handle (window, instance, global block,
// GDI object or record pointer) is pointer-sized on this platform: the
// caller passes the address of a variable of the handle's own type.
#pragma once

#include "records.h"
#include "winhost/win32.h"

int UIValue_Get(int id, void* out);
int UIValue_Set(int id, const void* in);

// The orientation the user chose: the rotation state (0-3) and the two
// mirrors (0/1). The window's rotation commands, its flip buttons and the
// rotation dialog all set it here, and the current job's stored code follows
// at once, so that what the transfers apply is what the window shows.
void UIValue_SetOrientation(int rotation, int flipHorizontal, int flipVertical);
// The same from an orientation code 0-7 (value 7212); -1 for any other code,
// which changes nothing.
int UIValue_SetOrientationCode(int code);
// Makes the rotation state and mirrors show the current job's stored code,
// after the current job changed or settings were loaded. A state that gives
// that code already is kept (the two forms of a code, such as the half turn
// and both mirrors, look alike in the image but not in the window).
void UIValue_FollowJobOrientation(void);

// The rotation state (0-3) and the two mirrors (0/1) as the window shows
// them; they change only through UIValue_SetOrientation and its kin.
struct OrientationState {
  int rotation;
  int flipHorizontal;
  int flipVertical;
};
OrientationState UIValue_GetOrientation(void);

// Whether value 7212 gives the orientation the user chose (1) or none (0):
// the window's prescan clears it, so that the preview shows the bed as it
// lies, and its scan sets it again.
void UIValue_SetApplyRotation(int apply);
