// Win_StretchBitmap: a bitmap resource of the module drawn into a rectangle
// with its key colour (0x808000) left out.
#include "window_seam.h"
#include "ui_windows.h"

namespace {

constexpr COLORREF kKeyColour = 0x808000;
constexpr DWORD kDestAndNotSource = 0x00220326;

}  // namespace

int Win_StretchBitmap(HDC dc, int left, int top, int right, int bottom, int bitmapId, int naturalSize) {
  if (!g_resInstance || !bitmapId || !dc) return 0;
  HBITMAP bitmap = LoadBitmapA(g_resInstance, MAKEINTRESOURCEA(bitmapId));
  if (!bitmap) return 0;
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  const int bw = info.bmWidth, bh = info.bmHeight;
  int x = left, y = top, w = right - left, h = bottom - top;
  if (naturalSize) {
    x = left + (w - bw) / 2;
    y = top + (h - bh) / 2;
    w = bw;
    h = bh;
  }
  if (bw <= 0 || bh <= 0 || w <= 0 || h <= 0) {
    DeleteObject(bitmap);
    return 1;
  }

  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ oldSource = SelectObject(source, bitmap);
  // The mask: white where the key colour is, black elsewhere.
  HDC maskDc = CreateCompatibleDC(dc);
  HBITMAP mask = CreateBitmap(bw, bh, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  SetBkColor(source, kKeyColour);
  BitBlt(maskDc, 0, 0, bw, bh, source, 0, 0, SRCCOPY);
  // The picture with the key colour turned black, so that it can be ORed in.
  HDC imageDc = CreateCompatibleDC(dc);
  HBITMAP image = CreateCompatibleBitmap(dc, bw, bh);
  HGDIOBJ oldImage = SelectObject(imageDc, image);
  BitBlt(imageDc, 0, 0, bw, bh, source, 0, 0, SRCCOPY);
  SetTextColor(imageDc, 0x000000);
  SetBkColor(imageDc, 0xFFFFFF);
  BitBlt(imageDc, 0, 0, bw, bh, maskDc, 0, 0, kDestAndNotSource);
  // The destination through the mask, then the picture over it.
  HDC workDc = CreateCompatibleDC(dc);
  HBITMAP work = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ oldWork = SelectObject(workDc, work);
  BitBlt(workDc, 0, 0, w, h, dc, x, y, SRCCOPY);
  SetTextColor(workDc, 0x000000);
  SetBkColor(workDc, 0xFFFFFF);
  StretchBlt(workDc, 0, 0, w, h, maskDc, 0, 0, bw, bh, SRCAND);
  StretchBlt(workDc, 0, 0, w, h, imageDc, 0, 0, bw, bh, SRCPAINT);
  BitBlt(dc, x, y, w, h, workDc, 0, 0, SRCCOPY);

  SelectObject(workDc, oldWork);
  SelectObject(imageDc, oldImage);
  SelectObject(maskDc, oldMask);
  SelectObject(source, oldSource);
  DeleteDC(workDc);
  DeleteDC(imageDc);
  DeleteDC(maskDc);
  DeleteDC(source);
  DeleteObject(work);
  DeleteObject(image);
  DeleteObject(mask);
  DeleteObject(bitmap);
  return 1;
}
