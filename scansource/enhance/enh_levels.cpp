// The levels page of the Enhancement dialog: the histogram of the framed
// prescan with five markers (input highlight, midtone, input shadow, output
// high, output low), their edits, Auto and Reset.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "enhance.h"
#include "window_seam.h"
#include "tabdialog.h"
#include "value_ids.h"

namespace {

// Ids of the five levels edits; kWaitMs is the pause after typing before a level is applied.
enum {
  kShadowEdit = 421,
  kGammaEdit = 422,
  kHighlightEdit = 423,
  kOutLowEdit = 425,
  kOutHighEdit = 426,
  kWaitMs = 1200
};
// Marker indices; kOutHigh and kOutLow sit on the output strip under the gradient bar, the others
// on the input strip under the pane.
enum Marker { kHigh, kMid, kShadow, kOutHigh, kOutLow, kMarkers };
// Drag modes are kDragHigh plus a marker index, so no marker maps to kDragNone.
enum { kDragNone = 0, kDragHigh = 4, kDragMid = 5, kDragShadow = 6, kDragOutHigh = 7, kDragOutLow = 8 };
// The integer edits in the order the timer applies them.
constexpr int kLevelEdits[4] = {kHighlightEdit, kShadowEdit, kOutHighEdit, kOutLowEdit};

// The page's working copy of one channel's levels, shared by the handlers below; as a global it
// persists between page openings, so channel carries over.
struct LevelsPageState {
  int initialised;
  int channel;
  int highlight, shadow;
  // A factor such as 1.50, while samples store gamma in hundredths.
  float gamma;
  // Derived from gamma, shadow and highlight by Enh_GammaToMidtone and never stored in the sample.
  int midtone;
  int outputHigh, outputLow;
  RECT inputStrip, outputStrip;
  // Press areas of the markers; only left and right follow the levels, top and bottom are set once
  // on WM_INITDIALOG.
  RECT hit[kMarkers];
  // Where each marker was last drawn; markers are XOR-drawn, so this is needed to erase them.
  POINT pos[kMarkers];
  int drag;
  int dragCursorShown;
  // Per edit in kLevelEdits order: pending marks a typed value waiting for the timer, applyNow
  // lets the reposted notification apply it.
  int applyNow[4], pending[4];
  UINT_PTR timer;
} g_lv;

// Position in kLevelEdits, or -1 for the gamma edit and any other id.
int EditIndex(int id) {
  for (int i = 0; i < 4; ++i)
    if (kLevelEdits[i] == id) return i;
  return -1;
}

const RECT& StripOf(int marker) { return marker >= kOutHigh ? g_lv.outputStrip : g_lv.inputStrip; }

int LevelOf(int marker) {
  switch (marker) {
    case kHigh: return g_lv.highlight;
    case kMid: return g_lv.midtone;
    case kShadow: return g_lv.shadow;
    case kOutHigh: return g_lv.outputHigh;
    default: return g_lv.outputLow;
  }
}

// Hit rect centred on the marker's current level.
void SetHit(int marker) { Enh_SetMarkerRect(&StripOf(marker), &g_lv.hit[marker], LevelOf(marker)); }
void SetAllHits() {
  for (int m = 0; m < kMarkers; ++m) SetHit(m);
}

// With keepSelection the edit's selection is read first and restored, so rewriting the text while
// the user types leaves the caret where it was.
void SetUnsigned(HWND dialog, int id, int v, bool keepSelection) {
  DWORD start = 0, end = 0;
  if (keepSelection)
    SendDlgItemMessageA(dialog, id, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  char text[16];
  snprintf(text, sizeof text, "%u", static_cast<unsigned>(v));
  SetDlgItemTextA(dialog, id, text);
  if (keepSelection) SendDlgItemMessageA(dialog, id, EM_SETSEL, start, end);
}

void SetGammaText(HWND dialog, float gamma, bool keepSelection) {
  DWORD start = 0, end = 0;
  if (keepSelection)
    SendDlgItemMessageA(dialog, kGammaEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end));
  char text[16];
  snprintf(text, sizeof text, "%.2f", gamma);
  SetDlgItemTextA(dialog, kGammaEdit, text);
  if (keepSelection) SendDlgItemMessageA(dialog, kGammaEdit, EM_SETSEL, start, end);
}

// Sample gamma is in hundredths: 150 becomes 1.5.
void LoadChannel() {
  const EnhSample& s = Enh_CurrentSample();
  const int c = g_lv.channel;
  g_lv.highlight = s.highlight[c], g_lv.shadow = s.shadow[c];
  g_lv.gamma = s.gamma[c] * 0.01f;
  g_lv.outputHigh = s.outputHigh[c], g_lv.outputLow = s.outputLow[c];
  g_lv.midtone = Enh_GammaToMidtone(g_lv.gamma, g_lv.shadow, g_lv.highlight);
}

void ShowTexts(HWND dialog) {
  SetUnsigned(dialog, kHighlightEdit, g_lv.highlight, false);
  SetUnsigned(dialog, kShadowEdit, g_lv.shadow, false);
  SetUnsigned(dialog, kOutHighEdit, g_lv.outputHigh, false);
  SetUnsigned(dialog, kOutLowEdit, g_lv.outputLow, false);
  SetGammaText(dialog, g_lv.gamma, false);
}

// Passes the marker's position as both old and new, so it is erased where it was, drawn at level
// and the value goes into the sample.
void Move(HWND dialog, int marker, int level, int channel, int valueId) {
  Enh_MoveLevelMarker(dialog, StripOf(marker), &g_lv.pos[marker], &g_lv.pos[marker], level, channel, valueId);
}

// Every marker to the working levels, each stored into the current sample.
void MoveAll(HWND dialog) {
  Move(dialog, kHigh, g_lv.highlight, g_lv.channel, kValHighlight);
  // 999 is no real channel, so the midtone marker moves but the sample's gamma stays as loaded
  // instead of being recomputed from the rounded midtone.
  Move(dialog, kMid, g_lv.midtone, 999, kValGamma);
  Move(dialog, kShadow, g_lv.shadow, g_lv.channel, kValShadow);
  Move(dialog, kOutHigh, g_lv.outputHigh, g_lv.channel, kValOutputHigh);
  Move(dialog, kOutLow, g_lv.outputLow, g_lv.channel, kValOutputLow);
}

void Reload(HWND dialog) {
  LoadChannel();
  SetAllHits();
  ShowTexts(dialog);
  MoveAll(dialog);
}

// A 7-pixel strip directly below the control, the height of a marker triangle.
RECT StripUnder(HWND dialog, int id) {
  RECT r = Enh_ControlRect(dialog, id);
  r.top = r.bottom;
  r.bottom = r.top + 7;
  return r;
}

// Redraws the bar, the markers and the pane; each marker is drawn with erasing at its level and
// pos is set to where it landed, so later XOR moves start from what is on screen.
void Paint(HWND dialog) {
  HDC dc = GetDC(dialog);
  const RECT bar = Enh_ControlRect(dialog, kEnhGradientBar);
  Enh_DrawGradientBar(dc, bar, g_lv.channel);
  const RECT pane = Enh_ControlRect(dialog, kEnhHistogramPane);
  const struct {
    int marker;
    const RECT* control;
    int brush;
  } marks[] = {{kHigh, &pane, LTGRAY_BRUSH},
               {kMid, &pane, WHITE_BRUSH},
               {kShadow, &pane, BLACK_BRUSH},
               {kOutHigh, &bar, LTGRAY_BRUSH},
               {kOutLow, &bar, BLACK_BRUSH}};
  for (const auto& m : marks) {
    const RECT& r = *m.control;
    // Same x formula Enh_MoveLevelMarker uses on the strip, which shares the control's left and
    // right.
    const POINT p{r.left + (r.right - r.left) * LevelOf(m.marker) / 256, r.bottom + 1};
    UI_DrawMarker(dc, p.x, p.y, GetStockObject(m.brush), true);
    g_lv.pos[m.marker] = p;
  }
  Enh_DrawHistogramPane(dc, pane, g_lv.channel);
  ReleaseDC(dialog, dc);
}

// Clips the pointer to a one-pixel line along the strip between the neighbouring markers' hit
// rects, 2 pixels inside them: the highlight from just right of the shadow marker to the strip's
// end, the midtone between shadow and highlight. ClipCursor takes screen coordinates, hence the
// conversion.
void ConfineDrag(HWND dialog, int mode) {
  const RECT& in = g_lv.inputStrip;
  const RECT& out = g_lv.outputStrip;
  RECT bounds{};
  switch (mode) {
    case kDragHigh: bounds = {g_lv.hit[kShadow].left + 2, in.top, in.right, in.top + 1}; break;
    case kDragMid: bounds = {g_lv.hit[kShadow].left + 2, in.top, g_lv.hit[kHigh].right - 2, in.top + 1}; break;
    case kDragShadow: bounds = {in.left, in.top, g_lv.hit[kHigh].right - 2, in.top + 1}; break;
    case kDragOutHigh: bounds = {g_lv.hit[kOutLow].left + 2, out.top, out.right, out.top + 1}; break;
    default: bounds = {out.left, out.top, g_lv.hit[kOutHigh].right - 2, out.top + 1}; break;
  }
  Win_RectClientToScreen(dialog, &bounds);
  ClipCursor(&bounds);
}

// A new input highlight or shadow: its text, and the midtone marker follows
// at the sample's gamma.
void SetInputLevel(HWND dialog, int marker, int level, bool writeText, bool keepSelection) {
  const bool high = marker == kHigh;
  (high ? g_lv.highlight : g_lv.shadow) = level;
  if (writeText) SetUnsigned(dialog, high ? kHighlightEdit : kShadowEdit, level, keepSelection);
  // Gamma is re-read from the sample so the midtone moves to keep the same gamma over the new
  // range; the midtone is then moved with 999 so that gamma is not rewritten.
  g_lv.gamma = Enh_CurrentSample().gamma[g_lv.channel] * 0.01f;
  g_lv.midtone = Enh_GammaToMidtone(g_lv.gamma, g_lv.shadow, g_lv.highlight);
  SetHit(marker), SetHit(kMid);
  Move(dialog, marker, level, g_lv.channel, high ? kValHighlight : kValShadow);
  Move(dialog, kMid, g_lv.midtone, 999, kValGamma);
}

// A marker dragged to x: the level under it, kept inside its neighbours.
void Drag(HWND dialog, int x, bool keepSelection) {
  const int c = g_lv.channel;
  // Called on every mouse move; with no drag it does nothing.
  switch (g_lv.drag) {
    case kDragHigh:
      // The highlight stays at least one above the shadow, as the shadow stays one below the
      // highlight further down.
      SetInputLevel(dialog, kHigh, std::clamp(Enh_LevelFromSliderPos(g_lv.inputStrip, x), g_lv.shadow + 1, 255), true,
                    keepSelection);
      break;
    case kDragMid:
      // Between shadow and highlight, with gamma following: midtone 64 with 0 and 255 gives log(64
      // / 256) / log(0.5) = 2, and the Move with the real channel stores 200 in the sample.
      g_lv.midtone = std::clamp(Enh_LevelFromSliderPos(g_lv.inputStrip, x), g_lv.shadow, g_lv.highlight);
      g_lv.gamma = static_cast<float>(Enh_MidtoneToGamma(g_lv.midtone, g_lv.shadow, g_lv.highlight));
      SetGammaText(dialog, g_lv.gamma, keepSelection);
      SetHit(kMid);
      Move(dialog, kMid, g_lv.midtone, c, kValGamma);
      break;
    case kDragShadow:
      SetInputLevel(dialog, kShadow, std::clamp(Enh_LevelFromSliderPos(g_lv.inputStrip, x), 0, g_lv.highlight - 1),
                    true, keepSelection);
      break;
    case kDragOutHigh:
      // The pointer confinement is not trusted alone: output levels stay in
      // 0-255 with the low one below the high one.
      g_lv.outputHigh = std::clamp(Enh_LevelFromSliderPos(g_lv.outputStrip, x), g_lv.outputLow + 1, 255);
      SetUnsigned(dialog, kOutHighEdit, g_lv.outputHigh, keepSelection);
      SetHit(kOutHigh);
      Move(dialog, kOutHigh, g_lv.outputHigh, c, kValOutputHigh);
      break;
    case kDragOutLow:
      g_lv.outputLow = std::clamp(Enh_LevelFromSliderPos(g_lv.outputStrip, x), 0, g_lv.outputHigh - 1);
      SetUnsigned(dialog, kOutLowEdit, g_lv.outputLow, keepSelection);
      SetHit(kOutLow);
      Move(dialog, kOutLow, g_lv.outputLow, c, kValOutputLow);
      break;
    default: break;
  }
}

// Applies the gamma edit at once. Empty text or a value equal to the current gamma does nothing
// and returns 1. Text the numeric filter rejects is replaced by the filtered text with a beep; a
// value outside 0.1-10 is clamped, beeped and shown clamped. The midtone then follows, and Move
// stores into the sample the gamma derived back from that midtone.
LRESULT TypedGamma(HWND dialog) {
  char text[17] = "";
  GetDlgItemTextA(dialog, kGammaEdit, text, 17);
  if (!text[0]) return 1;
  float v = static_cast<float>(atof(text));
  if (v == g_lv.gamma) return 1;
  char filtered[17];
  memcpy(filtered, text, sizeof filtered);
  if (!Txt_FilterNumeric(filtered, 0)) {
    MessageBeep(static_cast<UINT>(-1));
    SetDlgItemTextA(dialog, kGammaEdit, filtered);
    const int n = static_cast<int>(strlen(filtered));
    SendDlgItemMessageA(dialog, kGammaEdit, EM_SETSEL, n, n);
    return 0;
  }
  const float clamped = std::clamp(v, 0.1f, 10.0f);
  g_lv.gamma = clamped;
  if (clamped != v) {
    MessageBeep(static_cast<UINT>(-1));
    SetGammaText(dialog, clamped, true);
  }
  g_lv.midtone = Enh_GammaToMidtone(g_lv.gamma, g_lv.shadow, g_lv.highlight);
  SetHit(kMid);
  Move(dialog, kMid, g_lv.midtone, g_lv.channel, kValGamma);
  return 0;
}

// Typed levels are applied in two passes: the first change starts or restarts the kWaitMs timer
// and marks the edit pending; WM_TIMER then sets applyNow and reposts the notification, and that
// second pass applies the value.
LRESULT TypedLevel(HWND dialog, int id) {
  const int e = EditIndex(id);
  char text[17] = "";
  GetDlgItemTextA(dialog, id, text, 17);
  if (!text[0]) return 1;
  int* level = id == kHighlightEdit ? &g_lv.highlight
               : id == kShadowEdit  ? &g_lv.shadow
               : id == kOutHighEdit ? &g_lv.outputHigh
                                    : &g_lv.outputLow;
  const int v = Txt_ParseInt(text);
  if (v == *level) return 1;
  if (!g_lv.applyNow[e]) {
    Enh_SetLevelsTimer(dialog, kWaitMs);
    g_lv.pending[e] = 1;
    return 0;
  }
  g_lv.applyNow[e] = g_lv.pending[e] = 0;
  char filtered[17];
  memcpy(filtered, text, sizeof filtered);
  if (!Txt_FilterNumeric(filtered, 1)) {
    MessageBeep(static_cast<UINT>(-1));
    // Rejected text is replaced by the edit's end value, 0 for the low edits and 255 for the high
    // ones.
    const char* reset = id == kShadowEdit || id == kOutLowEdit ? "0" : "255";
    SetDlgItemTextA(dialog, id, reset);
    const int n = static_cast<int>(strlen(reset));
    SendDlgItemMessageA(dialog, id, EM_SETSEL, n, n);
    return 0;
  }
  int lo = 0, hi = 255;
  if (id == kShadowEdit) hi = g_lv.highlight - 1;
  if (id == kHighlightEdit) lo = g_lv.shadow + 1;
  if (id == kOutLowEdit) hi = g_lv.outputHigh - 1;
  if (id == kOutHighEdit) lo = g_lv.outputLow + 1;
  // Keeps the shadow below the highlight and output low below output high: shadow 200 typed with
  // highlight 150 becomes 149 with a beep. max(lo, hi) keeps the range valid when the neighbour
  // sits at an end, as highlight 0 giving hi -1.
  const int clamped = std::clamp(v, lo, std::max(lo, hi));
  if (clamped != v) MessageBeep(static_cast<UINT>(-1));
  const int c = g_lv.channel;
  if (id == kShadowEdit || id == kHighlightEdit) {
    // The text is rewritten only when clamped, so otherwise what the user typed stays untouched.
    SetInputLevel(dialog, id == kShadowEdit ? kShadow : kHigh, clamped, clamped != v, true);
  } else {
    *level = clamped;
    if (clamped != v) SetUnsigned(dialog, id, clamped, true);
    const int marker = id == kOutLowEdit ? kOutLow : kOutHigh;
    SetHit(marker);
    Move(dialog, marker, *level, c, id == kOutLowEdit ? kValOutputLow : kValOutputHigh);
  }
  return 0;
}

// Resets all four channels of the current sample. colour != (i == 0) picks the job's default
// highlight for the master in grey and for the colour channels in colour, 255 otherwise; only the
// master gets the job's default gamma.
void Reset(HWND dialog) {
  EnhSample& s = Enh_CurrentSample();
  const bool colour = Job_IsColorMode() != 0;
  for (int i = 0; i < 4; ++i) {
    s.outputHigh[i] = 255, s.outputLow[i] = 0;
    s.highlight[i] = colour != (i == 0) ? Job_GetDefaultHighlight() : 255;
    s.shadow[i] = 0;
    s.gamma[i] = i == 0 ? Job_GetDefaultGamma() : 100;
  }
  Reload(dialog);
}

// Auto for the shown channel. For the master in colour, the shared levels over red, green and blue
// and a gamma from luminance are stored into channels 1-3 through the markers, then the master
// itself is set to 255, 0 and 100 and shown. Otherwise the channel's own table gives its levels
// and gamma.
void Auto(HWND dialog) {
  EnhSample& s = Enh_CurrentSample();
  HistogramSet* set = &g_histogramSets[0];
  const int c = g_lv.channel;
  int hi = 255, sh = 0, ga = s.gamma[c];
  if (Job_IsColorMode() && c == 0) {
    // Seeded with red's gamma, which stays if Enh_AutoGamma computes none.
    ga = s.gamma[1];
    Enh_AutoLevelsAll(set, 256, &hi, &sh);
    Enh_AutoGamma(set->table[0], 256, hi, sh, &ga);
    for (int k = 1; k < 4; ++k) {
      // Gamma is written directly and the midtone moved with 999, so the sample keeps the exact
      // value instead of one derived back from the marker.
      s.gamma[k] = ga;
      Move(dialog, kHigh, hi, k, kValHighlight);
      Move(dialog, kMid, Enh_GammaToMidtone(ga * 0.01f, sh, hi), 999, kValGamma);
      Move(dialog, kShadow, sh, k, kValShadow);
    }
    s.highlight[0] = hi = 255, s.shadow[0] = sh = 0, s.gamma[0] = ga = 100;
  } else {
    Enh_AutoLevels(set->table[c], 256, &hi, &sh);
    Enh_AutoGamma(set->table[c], 256, hi, sh, &ga);
  }
  g_lv.highlight = hi, g_lv.shadow = sh;
  SetUnsigned(dialog, kHighlightEdit, hi, false);
  SetUnsigned(dialog, kShadowEdit, sh, false);
  g_lv.gamma = ga * 0.01f;
  SetGammaText(dialog, g_lv.gamma, false);
  g_lv.midtone = Enh_GammaToMidtone(g_lv.gamma, sh, hi);
  SetHit(kHigh), SetHit(kMid), SetHit(kShadow);
  Move(dialog, kHigh, hi, c, kValHighlight);
  // Stored before the 999 Move for the same reason: the computed gamma is kept exactly.
  s.gamma[c] = ga;
  Move(dialog, kMid, g_lv.midtone, 999, kValGamma);
  Move(dialog, kShadow, sh, c, kValShadow);
  Enh_ApplyParams(dialog, 7000);
}

}  // namespace

// An 8-pixel hit rect centred on the level's rounded x: a strip from 0 to 256 with level 128 gives
// 124 to 132. Only left and right are set.
void Enh_SetMarkerRect(const RECT* strip, RECT* marker, int level) {
  marker->left = strip->left + static_cast<int>((strip->right - strip->left) * level / 256.0 + 0.5) - 4;
  marker->right = marker->left + 8;
}

// The level at fraction 0.5^gamma of the way from shadow to highlight, rounded: gamma 1 with 0 and
// 255 gives 128.
int Enh_GammaToMidtone(float gamma, int shadow, int highlight) {
  const int m = static_cast<int>(shadow + (highlight - shadow) * pow(0.5, gamma) + 0.5);
  return std::clamp(m, std::min(shadow, highlight), std::max(shadow, highlight));
}

// Inverse of Enh_GammaToMidtone, but over highlight - shadow + 1 levels; a midtone at or below the
// shadow gives the largest gamma, 10.
double Enh_MidtoneToGamma(int midtone, int shadow, int highlight) {
  const int range = highlight - shadow + 1;
  // A range that is empty (or upside down) has no midtone between its ends.
  if (midtone <= shadow || range <= 0) return 10.0;
  const double g = log(static_cast<double>(midtone - shadow) / range) / log(0.5);
  return std::clamp(g, 0.1, 10.0);
}

// A running timer is stopped first, so each call restarts the wait; zero or less only stops it.
void Enh_SetLevelsTimer(HWND dialog, int milliseconds) {
  if (g_lv.timer) KillTimer(dialog, kEnhLevelsTimer);
  g_lv.timer = 0;
  if (milliseconds > 0) g_lv.timer = SetTimer(dialog, kEnhLevelsTimer, static_cast<UINT>(milliseconds), nullptr);
}

// Draws an upward triangle with its tip at (x, y) and its base 6 below. NOTXOR mixing means
// drawing the same triangle twice restores the pixels, which Enh_MoveLevelMarker uses to erase;
// erase first paints the light grey background for a fresh draw.
void UI_DrawMarker(HDC dc, int x, int y, HGDIOBJ brush, bool erase) {
  if (erase) {
    const RECT r{x - 4, y, x + 5, y + 7};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  }
  const int oldRop = SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  const POINT triangle[3] = {{x - 4, y + 6}, {x + 4, y + 6}, {x, y}};
  Polygon(dc, triangle, 3);
  SelectObject(dc, oldBrush);
  SetROP2(dc, oldRop);
}

// Clamps level, puts newPos at its x on the strip keeping the old y, stores the level into the
// current sample's field named by valueId for channels 0-3 only, XOR-erases the marker at the old
// place, draws it at the new one and calls Enh_ApplyParams.
void Enh_MoveLevelMarker(HWND dialog, RECT strip, POINT* newPos, POINT* oldPos, int level, int channel, int valueId) {
  EnhSample& s = Enh_CurrentSample();
  level = std::clamp(level, 0, 255);
  // Copied first because callers pass the same point as newPos and oldPos.
  const POINT old = *oldPos;
  newPos->y = old.y;
  newPos->x = strip.left + (strip.right - strip.left) * level / 256;
  const bool real = channel >= 0 && channel < 4;
  int brush = LTGRAY_BRUSH;
  switch (valueId) {
    case kValHighlight:
      if (real) s.highlight[channel] = level;
      break;
    case kValShadow:
      if (real) s.shadow[channel] = level;
      brush = BLACK_BRUSH;
      break;
    case kValGamma:
      brush = WHITE_BRUSH;
      // Gamma is derived from the channel's stored shadow and highlight, so those must be stored
      // before the midtone moves, as SetInputLevel and Auto do.
      if (real)
        s.gamma[channel] = static_cast<int>(Enh_MidtoneToGamma(level, s.shadow[channel], s.highlight[channel]) * 100);
      break;
    case kValOutputHigh:
      if (real) s.outputHigh[channel] = level;
      break;
    case kValOutputLow:
      if (real) s.outputLow[channel] = level;
      brush = BLACK_BRUSH;
      break;
    default: break;
  }
  HDC dc = GetDC(dialog);
  UI_DrawMarker(dc, old.x, old.y, GetStockObject(brush), false);
  UI_DrawMarker(dc, newPos->x, newPos->y, GetStockObject(brush), false);
  ReleaseDC(dialog, dc);
  *oldPos = *newPos;
  Enh_ApplyParams(dialog, valueId);
}

// Before WM_INITDIALOG, and again after WM_DESTROY, every message goes straight to
// Tab_DefPageProc; handled messages that break also reach it at the end.
LRESULT Enh_LevelsPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g_lv.initialised && message != WM_INITDIALOG) return Tab_DefPageProc(dialog, message, wParam, lParam);
  LRESULT brush = 0;
  if (Enh_GreyBackground(message, wParam, &brush)) return brush;
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_INITDIALOG: {
      g_lv.initialised = 1;
      g_lv.drag = kDragNone;
      g_lv.dragCursorShown = 0;
      for (int i = 0; i < 4; ++i) g_lv.applyNow[i] = g_lv.pending[i] = 0;
      g_lv.timer = 0;
      // The channel falls back to master in grey mode or when out of range.
      if (!Job_IsColorMode() || g_lv.channel < 0 || g_lv.channel > 3) g_lv.channel = 0;
      Enh_EnableChannelButtons(dialog, g_lv.channel);
      LoadChannel();
      ShowTexts(dialog);
      g_lv.outputStrip = StripUnder(dialog, kEnhGradientBar);
      g_lv.inputStrip = StripUnder(dialog, kEnhHistogramPane);
      // Hit rects take the strip's height; pos starts at the strip's left until Paint places the
      // markers.
      for (int m = 0; m < kMarkers; ++m) {
        g_lv.hit[m].top = StripOf(m).top;
        g_lv.hit[m].bottom = StripOf(m).bottom;
        g_lv.pos[m] = POINT{StripOf(m).left, StripOf(m).top + 1};
      }
      SetAllHits();
      // Three digits fit 0-255; four characters fit a gamma such as 1.50.
      for (int id : {kShadowEdit, kHighlightEdit, kOutLowEdit, kOutHighEdit})
        SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, 3, 0);
      SendDlgItemMessageA(dialog, kGammaEdit, EM_LIMITTEXT, 4, 0);
      break;
    }
    case WM_PAINT: Paint(dialog); break;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const HWND control = reinterpret_cast<HWND>(lParam);
      // Only edits whose modify flag is set are handled, which is why WM_TIMER sets the flag
      // before reposting.
      if (id == kGammaEdit && control) {
        if (SendMessageA(control, EM_GETMODIFY, 0, 0)) return TypedGamma(dialog);
      } else if (EditIndex(id) >= 0 && control) {
        if (SendMessageA(control, EM_GETMODIFY, 0, 0)) return TypedLevel(dialog, id);
      } else if (id >= kEnhMaster && id <= kEnhMaster + 3) {
        CheckRadioButton(dialog, kEnhMaster, kEnhMaster + 3, id);
        // Radio order matches channel index: kEnhMaster + 2 is channel 2.
        g_lv.channel = id - kEnhMaster;
        Reload(dialog);
        const RECT bar = Enh_ControlRect(dialog, kEnhGradientBar);
        const RECT pane = Enh_ControlRect(dialog, kEnhHistogramPane);
        InvalidateRect(dialog, &bar, FALSE);
        InvalidateRect(dialog, &pane, TRUE);
      } else if (id == kEnhReset) {
        Reset(dialog);
      } else if (id == kEnhAuto) {
        Auto(dialog);
      }
      break;
    }
    case WM_TIMER:
      if (wParam != kEnhLevelsTimer) return 0;
      // One-shot: the timer is stopped before the pending edits are reposted.
      Enh_SetLevelsTimer(dialog, -1);
      for (int e = 0; e < 4; ++e) {
        if (!g_lv.pending[e]) continue;
        g_lv.applyNow[e] = 1;
        HWND edit = GetDlgItem(dialog, kLevelEdits[e]);
        SendMessageA(edit, EM_SETMODIFY, 1, 0);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kLevelEdits[e], EN_CHANGE), reinterpret_cast<LPARAM>(edit));
      }
      return 0;
    case WM_LBUTTONDOWN:
      // If another sample became current since the page last loaded, the first press only reloads
      // it and starts no drag.
      if (g_enh.pageSample != g_enh.current) {
        Reload(dialog);
        g_enh.pageSample = g_enh.current;
        break;
      }
      g_lv.drag = kDragNone;
      // The first marker whose hit rect holds the point wins, in the order high, mid, shadow,
      // output high, output low.
      for (int m = 0; m < kMarkers; ++m)
        if (PtInRect(&g_lv.hit[m], p)) {
          g_lv.drag = kDragHigh + m;
          break;
        }
      if (g_lv.drag) {
        // The marker jumps to the press before the pointer is confined.
        Drag(dialog, p.x, false);
        ConfineDrag(dialog, g_lv.drag);
      }
      break;
    case WM_MOUSEMOVE: {
      bool over = g_lv.drag != kDragNone;
      // The drag cursor shows over any marker or during a drag; the class cursor changes only on a
      // transition.
      for (int m = 0; m < kMarkers && !over; ++m) over = PtInRect(&g_lv.hit[m], p) != 0;
      if (over && !g_lv.dragCursorShown && g_enh.dragCursor) {
        Win_SetClassCursor(dialog, g_enh.dragCursor);
        g_lv.dragCursorShown = 1;
      } else if (!over && g_lv.dragCursorShown) {
        Win_SetClassCursor(dialog, LoadCursorA(nullptr, IDC_ARROW));
        g_lv.dragCursorShown = 0;
      }
      Drag(dialog, p.x, true);
      break;
    }
    case WM_LBUTTONUP:
      if (g_lv.drag) {
        g_lv.drag = kDragNone;
        ClipCursor(nullptr);
      }
      break;
    // Re-reads the channel from the current sample and redraws its texts and markers.
    case WM_LBUTTONDBLCLK: Reload(dialog); break;
    case WM_DESTROY:
      // Cleared so later messages go straight to the default procedure; the timer and any pointer
      // clip are released.
      g_lv.initialised = 0;
      Enh_SetLevelsTimer(dialog, -1);
      if (g_lv.drag) ClipCursor(nullptr);
      g_lv.drag = kDragNone;
      break;
    default: break;
  }
  return Tab_DefPageProc(dialog, message, wParam, lParam);
}
