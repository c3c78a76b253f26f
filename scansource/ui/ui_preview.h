// The preview: its rendering of the prescan image, its sampling of image
// pixels, the zoom and scroll arithmetic, the frame drawing and editing, and
// the readouts the magnifier drives.
#pragma once

#include <stdint.h>

#include "window_seam.h"
#include "winhost/win32.h"

// Tool modes of value 7114 as the preview uses them.
enum {
  kToolFrame = 0,
  kToolNewFrame = 1,
  kToolHand = 2,
  kToolZoomIn = 3,
  kToolHighlight = 4,
  kToolShadow = 5,
  kToolZoomOut = 8,
};

enum { kMarqueeTimerId = 1989, kMarqueePeriod = 500 };

// Fills `n` entries whose sum is `a`: entry i is the number of source pixels
// to advance after destination pixel i when `a` source pixels make `n`
// destination pixels. Answers 0 (and fills nothing) unless both are positive.
int Pvw_BuildStepTable(uint8_t* table, int n, int a);
void Pvw_FillCubeQuads(RGBQUAD* quads);
void Pvw_FillGrayQuads(RGBQUAD* quads);
void Pvw_FillMonoQuads(RGBQUAD* quads);

// The paint path's choice of rendering for a scan mode on a display depth.
struct PvwOutput {
  int mode;   // the mode the rows are rendered in
  int depth;  // 24, 8 or 1
};
PvwOutput Pvw_OutputFor(int scanMode, int imageBits, int displayBits);

// Fills the rows of a display DIB (top row first in memory order of a
// bottom-up DIB: its last row) from the bottom-up source pixels; startX and
// startY are the top-left of the painted part in scaled-image pixels.
void Pvw_RenderRows(const uint8_t* srcBits, int d, int srcStride, int srcWidth, int srcHeight, int srcBitsPerPixel,
                    uint8_t* dstBits, int t, int dstStride, int dstWidth, int dstHeight, int dstDepth, int startX,
                    int startY, int mode);

// One pixel of a packed DIB: B in the low byte, then G, R, and 255 in the
// top byte when (x, y) lies in an image of 8 or 24 bits per pixel (else 0
// there and the colour bytes 255).
DWORD Pvw_SampleDibPixel(int x, int y, HGLOBAL dib, int scanMode);
void Pvw_SampleDibBlock(DWORD out[15], int x, int y, HGLOBAL dib);
inline bool Pvw_SampleValid(DWORD sample) { return (sample >> 24) == 255; }

// The magnifier's colour of a sample (0x00BBGGRR) through the tone tables.
COLORREF Pvw_MagnifiedColor(DWORD sample, int scanMode);
// Shows the magnifier, above the preview it lies on, while there is a
// prescan image to look into, and hides it while there is none.
void Pvw_UpdateMagnifier(void);

void UI_UpdateCursorPosText(POINT point);
void UI_UpdatePixelValueText(DWORD color);

// Centres the prescan-image point (x, y) at `zoom` percent; returns 0.
int Pvw_ZoomAt(HWND wnd, int x, int y, int zoom, int rulersShown);
// One zoom step at the client point; answers the new zoom.
int Pvw_ZoomStep(HWND wnd, int x, int y, bool in);
void Pvw_ScrollContent(HWND wnd, int dx, int dy);
// Whether the paint of the current mode depends on the position (dithered).
bool Pvw_PaintsFromOrigin(void);

void Pvw_DrawFrame(HDC dc, const RECT* frame);
void Pvw_DrawOtherFrames(HDC dc);
void Pvw_DrawPreviewArea(HDC dc, const RECT* area);
void Pvw_DrawHighLensArea(HDC dc);
void Pvw_DrawMarquee(HWND wnd);
void Pvw_EraseMarquee(HWND wnd);

// Frame editing with the frame and new-frame tools.
enum { kTrackDown, kTrackMove, kTrackUp };
int Pvw_HitTest(HWND wnd, POINT p);
void Pvw_TrackFrame(HWND wnd, int phase, POINT p, WPARAM keys);
void Pvw_UpdateHoverCursor(HWND wnd, POINT p);
void Pvw_ResetTracking(void);

// The preview's state the frame editing shares.
int Pvw_CurrentZoom(void);
int Pvw_IsDragging(void);
void Pvw_SetDragging(int on);
RECT Pvw_FrameToClient(const RECT& frame);
