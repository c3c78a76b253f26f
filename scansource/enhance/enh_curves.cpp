// The tone-curve page of the Enhancement dialog and the CRV curve files: a
// square graph of one channel's curve, knots added, dragged and removed with
// the mouse, and all four curves saved to and loaded from a file.
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "enhance.h"
#include "window_seam.h"
#include "tabdialog.h"
#include "value_ids.h"
#include "winhost/commdlg.h"

namespace {

// kCrvFileMax is the largest CRV file: a 4-byte header, then five rows, each a 2-byte knot count
// followed by up to kCrvMaxPoints knots of 4 bytes.
enum { kInputReadout = 435, kOutputReadout = 436, kCrvFileMax = 4 + 5 * (2 + kCrvMaxPoints * 4) };

// Page state shared by every message of the tone-curve page. knot is the row index being dragged,
// dragging is set while the mouse is captured, and removed marks a dragged knot that was deleted
// because the pointer left the graph. drawnTable, drawnKnots and drawnChannel keep a copy of the
// curve last drawn so that it can be erased.
struct CurvePageState {
  int initialised;
  int channel;
  int knot;
  int dragging;
  int removed;
  RECT graph;
  uint16_t drawnTable[256];
  KnotBlock drawnKnots;
  int drawnChannel;
  int drawn;  // a curve is on the graph and must be erased before the next
  OPENFILENAMEA ofn;
  char path[128];
  char title[128];
} g_crv;

KnotBlock& Knots() { return Enh_CurrentSample().knots; }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The graph position is clamped to 0..255 so the readouts never show values outside the curve's
// range.
void SetReadouts(HWND dialog, int x, int y) {
  const POINT v = Enh_PointToCurve(g_crv.graph, x, y);
  char text[16];
  snprintf(text, sizeof text, "%u", static_cast<unsigned>(std::clamp<long>(v.x, 0, 255)));
  SetDlgItemTextA(dialog, kInputReadout, text);
  snprintf(text, sizeof text, "%u", static_cast<unsigned>(std::clamp<long>(v.y, 0, 255)));
  SetDlgItemTextA(dialog, kOutputReadout, text);
}

// Fills a 256-entry table with the straight line, entry i being i; a null table, one not yet
// allocated, is skipped.
void Identity(uint16_t* table) {
  if (table)
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint16_t>(i);
}

// Re-evaluates and redraws the current channel's curve without moving any knot, because place is
// false.
void Redraw(HWND dialog) {
  POINT p{};
  Enh_MoveKnot(dialog, &p, g_crv.graph, 0, g_crv.channel, false);
}

// The graph is filled white and gets a dotted grid at each quarter, inset 2 pixels from the edge
// box. Filling wipes any curve already drawn, so the curve is drawn afresh and recorded as the one
// now on the graph.
void Paint(HWND dialog) {
  HDC dc = GetDC(dialog);
  RECT bar = Enh_ControlRect(dialog, kEnhGradientBar);
  bar.right = bar.left + Width(g_crv.graph);
  Enh_DrawGradientBar(dc, bar, g_crv.channel);
  const RECT& g = g_crv.graph;
  FillRect(dc, &g, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Win_DrawEdgeBox(dc, g.left, g.top, g.right, g.bottom);
  HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, dotted);
  for (int i = 1; i <= 3; ++i) {
    const int x = g.left + (Width(g) - 4) * i / 4 + 2;
    const int y = g.top + (Height(g) - 4) * i / 4 + 2;
    MoveToEx(dc, x, g.top + 2, nullptr);
    LineTo(dc, x, g.bottom - 2);
    MoveToEx(dc, g.left + 2, y, nullptr);
    LineTo(dc, g.right - 2, y);
  }
  SelectObject(dc, old);
  if (g_enhCurveTables[g_crv.channel]) {
    Crv_Draw(dc, g_enhCurveTables[g_crv.channel], &Knots(), g_crv.channel);
    Crv_SaveDrawnCurve(g_crv.channel);
  }
  ReleaseDC(dialog, dc);
  DeleteObject(dotted);
}

// The open and save dialogs share this structure and the path and title buffers. The structure is
// set up once in WM_INITDIALOG, so a chosen path is offered again the next time.
void PrepareFileDialog(HWND dialog) {
  OPENFILENAMEA& o = g_crv.ofn;
  memset(&o, 0, sizeof o);
  o.lStructSize = sizeof o;
  o.hwndOwner = dialog;
  o.lpstrFilter = "Curve Files (*.CRV)\0*.CRV\0";
  o.nFilterIndex = 1;
  o.lpstrFile = g_crv.path;
  o.nMaxFile = sizeof g_crv.path;
  o.lpstrFileTitle = g_crv.title;
  o.nMaxFileTitle = sizeof g_crv.title;
  o.lpstrDefExt = "CRV";
  o.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
}

// Crv_ReadFile decodes into a local block and copies it only on success. After a good load, a row
// with fewer than 3 knots becomes the straight line, and every other row is evaluated in full with
// flag 1.
void Load(HWND dialog) {
  if (!GetOpenFileNameA(&g_crv.ofn)) return;
  // A file that is not a curve set is refused whole: the curves stay.
  if (!Crv_ReadFile(g_crv.path)) {
    MessageBeep(static_cast<UINT>(-1));
    return;
  }
  for (int c = 0; c < 4; ++c) {
    if (!g_enhCurveTables[c]) continue;
    if (Knots().knotCount[c] < 3)
      Identity(g_enhCurveTables[c]);
    else
      Crv_Evaluate(g_enhCurveTables[c], Knots(), c, 1);
  }
  Enh_ApplyParams(dialog, kValKnots);
  Redraw(dialog);
}

}  // namespace

// Returns false and leaves the row alone when it is usable: 2 to kCrvMaxPoints knots whose inputs
// strictly rise. Any other row, including a count of 0, is reset to the two knots (0,0) and
// (255,255), and the function returns true.
bool Crv_MakeEditable(KnotBlock* k, int c) {
  const int n = k->knotCount[c];
  bool ok = n >= 2 && n <= kCrvMaxPoints;
  for (int i = 1; ok && i < n; ++i) ok = k->knotX[c][i] > k->knotX[c][i - 1];
  if (ok) return false;
  memset(k->knotX[c], 0, sizeof k->knotX[c]);
  memset(k->knotY[c], 0, sizeof k->knotY[c]);
  k->knotCount[c] = 2;
  k->knotX[c][1] = k->knotY[c][1] = 255;
  return true;
}

// Maps a client point to curve coordinates, with the output counted up from the bottom. For
// example, with a graph 256 pixels wide starting at 0, x = 128 gives 128 × 255 / 256 = 127. A
// graph without extent gives (0,0).
POINT Enh_PointToCurve(RECT g, int x, int y) {
  if (Width(g) <= 0 || Height(g) <= 0) return POINT{0, 0};
  return POINT{static_cast<LONG>((x - g.left) * 255.0 / Width(g)),
               static_cast<LONG>((g.bottom - y) * 255.0 / Height(g))};
}

// Closes the gap by shifting later knots down. An index outside the row changes nothing, and the
// function returns 1 either way.
int Crv_DeleteKnot(int knot, int c) {
  KnotBlock& k = Knots();
  const int n = k.knotCount[c];
  if (knot < 0 || knot >= n) return 1;
  for (int i = knot; i + 1 < n; ++i) k.knotX[c][i] = k.knotX[c][i + 1], k.knotY[c][i] = k.knotY[c][i + 1];
  k.knotCount[c] = static_cast<uint8_t>(n - 1);
  return 1;
}

// Opens slot knot by shifting that knot and the later ones up, so the slot keeps a copy of its old
// knot until Enh_MoveKnot places it. The function refuses when the row is full or the index is
// past its end.
int Crv_InsertKnotSlot(int knot, int c) {
  KnotBlock& k = Knots();
  const int n = k.knotCount[c];
  if (knot < 0 || knot > n || n >= kCrvMaxPoints) return 0;
  for (int i = n; i > knot; --i) k.knotX[c][i] = k.knotX[c][i - 1], k.knotY[c][i] = k.knotY[c][i - 1];
  k.knotCount[c] = static_cast<uint8_t>(n + 1);
  return 1;
}

// The y argument is unused; only the input axis decides a hit. Interior knots 1..n-2 are hit when
// x lies in the 8 pixels starting at the knot's screen x. The first knot whose hit zone reaches x,
// but which lies right of x, becomes the insertion point. With no such knot, the new knot goes
// just before the last knot, so for the row 0,255 it is inserted at 1.
int Crv_HitOrInsertKnot(int x, int, RECT g, int c) {
  KnotBlock& k = Knots();
  // A row that cannot be edited is first reset to the straight line.
  Crv_MakeEditable(&k, c);
  const int n = k.knotCount[c];
  int i = 1;
  for (; i <= n - 2; ++i) {
    const int xi = g.left + ((k.knotX[c][i] * (Width(g) - 1)) >> 8);
    if (xi + 7 >= x) {
      if (x >= xi) return i;
      break;
    }
  }
  if (i > n - 2) i = n - 1;
  // A new knot needs a free row slot and an input strictly between its
  // neighbours; equal inputs would turn the whole curve straight.
  if (n >= kCrvMaxPoints || k.knotX[c][i] - k.knotX[c][i - 1] < 2) return -1;
  Crv_InsertKnotSlot(i, c);
  return i;
}

// Records the curve now on screen, so that the next XOR draw of the same table and knots removes
// it.
void Crv_SaveDrawnCurve(int c) {
  if (g_enhCurveTables[c]) memcpy(g_crv.drawnTable, g_enhCurveTables[c], sizeof g_crv.drawnTable);
  g_crv.drawnKnots = Knots();
  g_crv.drawnChannel = c;
  g_crv.drawn = 1;
}

// Draws in XOR mode, so drawing the same curve twice leaves the graph as it was. The line follows
// every 4th table entry (0, 4, ... 252), with outputs capped at 255, and ends at the top-right
// corner. Only interior knots get a circle; the two end knots are never marked.
void Crv_Draw(HDC dc, const uint16_t* table, const KnotBlock* knots, int c) {
  const RECT& g = g_crv.graph;
  const int w = Width(g), h = Height(g);
  const int oldRop = SetROP2(dc, R2_XORPEN);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, g.left, g.bottom - 1, nullptr);
  for (int i = 0; i <= 252; i += 4) LineTo(dc, g.left + w * i / 256, g.bottom - h * std::min<int>(table[i], 255) / 256);
  LineTo(dc, g.right - 1, g.top);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
  SelectObject(dc, grey);
  const int n = std::min<int>(knots->knotCount[c], kCrvMaxPoints);
  for (int i = 1; i <= n - 2; ++i) {
    const int x = g.left + w * knots->knotX[c][i] / 256, y = g.bottom - h * knots->knotY[c][i] / 256;
    Ellipse(dc, x - 2, y - 2, x + 3, y + 3);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
  DeleteObject(grey);
}

// For an interior knot, place moves it to the point. Its input is clamped strictly between its
// neighbours so the inputs keep rising; with neighbours at 100 and 102 the input is forced to 101.
// The table is then evaluated with flag 0, the old curve erased, the new one drawn and recorded,
// and the knots stored, which restarts the repaint timer.
void Enh_MoveKnot(HWND dialog, const POINT* pt, RECT g, int k, int c, bool place) {
  KnotBlock& kb = Knots();
  if (place && k >= 1 && k + 1 < kb.knotCount[c] && Width(g) > 0 && Height(g) > 0) {
    int input = static_cast<int>((pt->x - g.left) * 255.0 / Width(g));
    if (input < kb.knotX[c][k - 1] + 1)
      input = kb.knotX[c][k - 1] + 1;
    else if (input > kb.knotX[c][k + 1] - 1)
      input = kb.knotX[c][k + 1] - 1;
    kb.knotX[c][k] = static_cast<uint8_t>(input);
    kb.knotY[c][k] = static_cast<uint8_t>(std::clamp(static_cast<int>((g.bottom - pt->y) * 255.0 / Height(g)), 0, 255));
  }
  if (kb.knotCount[c] < 2 || !g_enhCurveTables[c]) return;
  Crv_Evaluate(g_enhCurveTables[c], kb, c, 0);
  HDC dc = GetDC(dialog);
  if (g_crv.drawn) Crv_Draw(dc, g_crv.drawnTable, &g_crv.drawnKnots, g_crv.drawnChannel);
  Crv_Draw(dc, g_enhCurveTables[c], &kb, c);
  ReleaseDC(dialog, dc);
  Crv_SaveDrawnCurve(c);
  Enh_ApplyParams(dialog, kValKnots);
}

// Big-endian 16-bit words: version 1, a row count of 5, then each of the four rows as a count
// followed by output/input pairs. The fifth row is always the straight line. Writes that do not
// fit are skipped but still counted, and the function returns 0 when the total exceeds size.
size_t Crv_Encode(const KnotBlock& k, uint8_t* out, size_t size) {
  size_t at = 0;
  const auto word = [&](int v) {
    if (at + 2 <= size) out[at] = static_cast<uint8_t>(v >> 8), out[at + 1] = static_cast<uint8_t>(v);
    at += 2;
  };
  word(1);
  word(5);
  for (int c = 0; c < 4; ++c) {
    const int m = std::min<int>(k.knotCount[c], kCrvMaxPoints);
    word(m);
    for (int j = 0; j < m; ++j) word(k.knotY[c][j]), word(k.knotX[c][j]);
  }
  word(2);
  word(0), word(0), word(255), word(255);
  return at <= size ? at : 0;
}

// Accepts 4 or 5 rows. Each row needs 2 to kCrvMaxPoints knots within 0..255, and the first four
// rows need rising inputs. A fifth row is only range-checked and then dropped. Leftover bytes, or
// too few, reject the whole file, and out is written only on success.
int Crv_Decode(const uint8_t* d, size_t size, KnotBlock* out) {
  size_t at = 0;
  bool ok = true;
  const auto word = [&]() -> int {
    if (at + 2 > size) {
      ok = false;
      return 0;
    }
    const int v = d[at] << 8 | d[at + 1];
    at += 2;
    return v;
  };
  word();  // version
  const int n = word();
  if (!ok || (n != 4 && n != 5)) return 0;
  KnotBlock k{};
  for (int c = 0; c < n; ++c) {
    const int m = word();
    if (!ok || m < 2 || m > kCrvMaxPoints) return 0;
    for (int j = 0; j < m; ++j) {
      const int y = word(), x = word();
      if (!ok || x > 255 || y > 255 || (j && x <= (c < 4 ? k.knotX[c][j - 1] : -1))) return 0;
      if (c < 4) k.knotX[c][j] = static_cast<uint8_t>(x), k.knotY[c][j] = static_cast<uint8_t>(y);
    }
    if (c < 4) k.knotCount[c] = static_cast<uint8_t>(m);
  }
  if (at != size) return 0;
  *out = k;
  return 1;
}

int Crv_ReadFile(const char* path) {
  HFILE f = _lopen(path, OF_READ);
  if (f == HFILE_ERROR) return 0;
  // Reading one byte more than the largest file lets an oversized file be detected and refused.
  uint8_t data[kCrvFileMax + 1];
  const UINT got = _lread(f, data, sizeof data);
  _lclose(f);
  if (got == static_cast<UINT>(-1) || got > kCrvFileMax) return 0;
  return Crv_Decode(data, got, &Knots());
}

// An encoding that did not fit returns size 0, so nothing is written. An empty write then counts
// as success because put equals size.
int Crv_WriteFile(const char* path) {
  uint8_t data[kCrvFileMax];
  const size_t size = Crv_Encode(Knots(), data, sizeof data);
  HFILE f = _lcreat(path, 0);
  if (f == HFILE_ERROR) return 0;
  const UINT put = _lwrite(f, reinterpret_cast<LPCSTR>(data), static_cast<UINT>(size));
  _lclose(f);
  return put == size ? 1 : 0;
}

// Messages that arrive before WM_INITDIALOG, or after WM_DESTROY, go straight to the default page
// procedure. Every message that is not returned early also ends there.
LRESULT Enh_CurvePageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g_crv.initialised && message != WM_INITDIALOG) return Tab_DefPageProc(dialog, message, wParam, lParam);
  LRESULT brush = 0;
  if (Enh_GreyBackground(message, wParam, &brush)) return brush;
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_INITDIALOG: {
      g_crv.initialised = 1;
      g_crv.dragging = g_crv.removed = 0;
      g_crv.drawn = 0;
      // In colour mode the page always opens on channel 0. Otherwise it keeps the last channel if
      // that channel is valid.
      if (Job_IsColorMode()) g_crv.channel = 0;
      if (g_crv.channel < 0 || g_crv.channel > 3) g_crv.channel = 0;
      Enh_EnableChannelButtons(dialog, g_crv.channel);
      RECT g = Enh_ControlRect(dialog, kEnhCurveGraph);
      // The graph is made square from the smaller side of its control.
      const int side = std::min(Width(g), Height(g));
      g.right = g.left + std::max(side, 0);
      g.bottom = g.top + std::max(side, 0);
      g_crv.graph = g;
      for (int c = 0; c < 4; ++c)
        if (Crv_MakeEditable(&Knots(), c)) Identity(g_enhCurveTables[c]);
      Redraw(dialog);
      PrepareFileDialog(dialog);
      break;
    }
    case WM_PAINT:
      g_crv.drawn = 0;  // the graph is filled anew
      Paint(dialog);
      break;
    case WM_LBUTTONDOWN:
      // On the first click after another sample was chosen, the page only makes the new sample's
      // rows editable, redraws and records the sample; no drag starts.
      if (g_enh.pageSample != g_enh.current) {
        for (int c = 0; c < 4; ++c)
          if (Crv_MakeEditable(&Knots(), c)) Identity(g_enhCurveTables[c]);
        Redraw(dialog);
        g_enh.pageSample = g_enh.current;
      } else if (!g_crv.dragging && PtInRect(&g_crv.graph, p)) {
        const int knot = Crv_HitOrInsertKnot(p.x, p.y, g_crv.graph, g_crv.channel);
        if (knot < 0) {
          MessageBeep(static_cast<UINT>(-1));  // no room for a knot there
          break;
        }
        g_crv.dragging = 1;
        SetCapture(dialog);
        if (g_enh.dragCursor) Win_SetClassCursor(dialog, g_enh.dragCursor);
        SetReadouts(dialog, p.x, p.y);
        g_crv.knot = knot;
        Enh_MoveKnot(dialog, &p, g_crv.graph, knot, g_crv.channel, true);
        g_crv.removed = 0;
      }
      break;
    // The cursor is a cross over the graph, or the drag cursor while dragging, and an arrow
    // outside it.
    case WM_MOUSEMOVE:
      if (PtInRect(&g_crv.graph, p)) {
        if (!g_crv.dragging) Win_SetClassCursor(dialog, LoadCursorA(nullptr, IDC_CROSS));
        SetReadouts(dialog, p.x, p.y);
      } else {
        Win_SetClassCursor(dialog, LoadCursorA(nullptr, IDC_ARROW));
      }
      if (!g_crv.dragging) break;
      if (PtInRect(&g_crv.graph, p)) {
        if (g_enh.dragCursor) Win_SetClassCursor(dialog, g_enh.dragCursor);
        if (g_crv.removed) {
          const int knot = Crv_HitOrInsertKnot(p.x, p.y, g_crv.graph, g_crv.channel);
          if (knot < 0) break;  // stays removed until there is room
          g_crv.knot = knot;
          g_crv.removed = 0;
        }
        Enh_MoveKnot(dialog, &p, g_crv.graph, g_crv.knot, g_crv.channel, true);
      } else if (!g_crv.removed) {
        Crv_DeleteKnot(g_crv.knot, g_crv.channel);
        g_crv.removed = 1;
        // The curve without the knot is shown and stored at once.
        Redraw(dialog);
      }
      break;
    case WM_LBUTTONUP:
      if (g_crv.dragging) {
        Win_SetClassCursor(dialog, LoadCursorA(nullptr, IDC_CROSS));
        g_crv.dragging = g_crv.removed = 0;
        ReleaseCapture();
        // The whole table again, now that the knot rests.
        if (g_enhCurveTables[g_crv.channel]) Crv_Evaluate(g_enhCurveTables[g_crv.channel], Knots(), g_crv.channel, 1);
      }
      break;
    case WM_LBUTTONDBLCLK:
      for (int c = 0; c < 4; ++c)
        if (Crv_MakeEditable(&Knots(), c)) Identity(g_enhCurveTables[c]);
      Redraw(dialog);
      break;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= kEnhMaster && id <= kEnhMaster + 3) {
        g_crv.channel = id - kEnhMaster;
        RECT bar = Enh_ControlRect(dialog, kEnhGradientBar);
        InvalidateRect(dialog, &bar, FALSE);
        Redraw(dialog);
      } else if (id == kEnhReset) {
        for (int c = 0; c < 4; ++c) {
          Identity(g_enhCurveTables[c]);
          // A count of 0 makes Crv_MakeEditable rebuild each row as the two-knot straight line.
          Knots().knotCount[c] = 0;
          Crv_MakeEditable(&Knots(), c);
        }
        Redraw(dialog);
        Enh_ApplyParams(dialog, kValKnots);
      } else if (id == kEnhLoad) {
        Load(dialog);
        return 0;
      } else if (id == kEnhSave) {
        // The save dialog uses OFN_OVERWRITEPROMPT, so an existing file is replaced only after the
        // user confirms.
        if (!GetSaveFileNameA(&g_crv.ofn)) return 0;
        if (!Crv_WriteFile(g_crv.path)) MessageBeep(static_cast<UINT>(-1));
        return 0;
      }
      break;
    }
    case WM_DESTROY:
      g_crv.initialised = 0;
      if (g_crv.dragging) ReleaseCapture();
      g_crv.dragging = 0;
      break;
    default: break;
  }
  return Tab_DefPageProc(dialog, message, wParam, lParam);
}
