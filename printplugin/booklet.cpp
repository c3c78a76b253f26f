// Booklets: the booklet block's snippets, the imposition of two pages on each
// side, and the two replays (sheets turned by hand, or by the device).
#include "driver_env.h"
#include "job_features.h"
#include "local_alloc.h"
#include "replay_plan.h"

BookletInfo booklet_info = {};

namespace {

const char* const kSlotNames[kSnippetSlots] = {
    "AltBeginPage",     "BeginPage",        "EndPage",           "SetPageOrigin[0]",  "SetPageOrigin[1]",
    "SetPageOrigin[2]", "SetPageOrigin[3]", "SetPageRotation 1", "SetPageRotation 2", "SetPageScale",
    "SetClipMode",      "BorderData",       "ExecStream 1",      "ExecStream 2",
};

// The items of a block, each an index byte, a size byte and that many bytes,
// never read past the write.
class ItemReader {
 public:
  ItemReader(const BYTE* block, DWORD size) : block_(block), size_(size) {}
  bool Next(BYTE& index, BYTE& length, const BYTE*& data) {
    if (size_ - pos_ < 2) return false;
    index = block_[pos_];
    length = block_[pos_ + 1];
    if (size_ - pos_ - 2 < length) return false;
    data = block_ + pos_ + 2;
    pos_ += 2 + length;
    return true;
  }
  // The rotation selector: an index byte and the value, no size byte.
  bool Pair(BYTE& index, BYTE& value) {
    if (size_ - pos_ < 2) return false;
    index = block_[pos_];
    value = block_[pos_ + 1];
    pos_ += 2;
    return true;
  }

 private:
  const BYTE* block_;
  DWORD size_;
  DWORD pos_ = 4;
};

bool Refuse(SplJobData* pData, const char* reason) {
  FailJob(pData, ("the job stream is malformed: " + KvString(reason)).c_str());
  return false;
}

bool StoreItem(SplJobData* pData, ItemReader& items, BookletInfo& into, int slot) {
  BYTE index = 0, length = 0;
  const BYTE* data = nullptr;
  if (!items.Next(index, length, data)) return Refuse(pData, "a booklet block item runs past the write");
  if (length > kSnippetBytes) return Refuse(pData, "a booklet snippet longer than its slot");
  into.slot[slot].length = length;
  std::memcpy(into.slot[slot].data, data, length);
  KvTrace("%s : index = %d, size = %d \r\n", kSlotNames[slot], index, length);
  return true;
}

bool ParseBlock(SplJobData* pData, const BYTE* block, DWORD size, BookletInfo& into) {
  const PrivateDevMode& dm = GlobalDevMode;
  ItemReader items(block, size);
  if (dm.BookletKind() == 2) {
    if (!StoreItem(pData, items, into, kAltBeginPage) || !StoreItem(pData, items, into, kBeginPage)) return false;
  } else if (dm.ManualDuplex() == 2) {
    BYTE index = 0, length = 0;
    const BYTE* data = nullptr;
    if (!items.Next(index, length, data)) return Refuse(pData, "a booklet block item runs past the write");
    if (length < 8 || length - 8u > kSnippetBytes)
      return Refuse(pData, "a booklet prefix item that does not hold the prefixes and a snippet");
    std::memcpy(pData->PrefixA, data, 4);
    std::memcpy(pData->PrefixB, data + 4, 4);
    into.slot[kBeginPage].length = static_cast<BYTE>(length - 8);
    std::memcpy(into.slot[kBeginPage].data, data + 8, length - 8u);
    KvTrace("%s : index = %d, size = %d \r\n", kSlotNames[kBeginPage], index, length);
  } else if (!StoreItem(pData, items, into, kBeginPage)) {
    // A booklet of neither kind still prints its sides (DrvSplEndDoc): its
    // leading item is the BeginPage snippet they open with.
    return false;
  }
  for (int slot = kEndPage; slot <= kBorderData; ++slot)
    if (!StoreItem(pData, items, into, slot)) return false;
  BYTE index = 0, selector = 0;
  if (!items.Pair(index, selector)) return Refuse(pData, "a booklet block without its rotation selector");
  into.RotationSelector = selector;
  KvTrace("RotationSelector : index = %d, value = %d \r\n", index, selector);
  if (dm.OverlayMode() == 1)
    if (!StoreItem(pData, items, into, kExecStream1) || !StoreItem(pData, items, into, kExecStream2)) return false;
  return true;
}

void Snip(PlanBuilder& b, int slot) { b.Bytes(booklet_info.slot[slot].data, booklet_info.slot[slot].length); }

const BYTE kSetPageDefaultCTM = 0x74;

BYTE Orientation(INT page) {
  const BookletInfo& info = booklet_info;
  if (!info.OrientTable || page < 1 || static_cast<DWORD>(page) > info.OrientCapacity) return 0;
  return info.OrientTable[page - 1];
}

// The origin (and rotation) snippet of a page in one of a side's positions:
// `portrait` and `landscape` are the origin slots of that position.
void Origin(PlanBuilder& b, INT page, int portrait, int landscape) {
  switch (Orientation(page)) {
    case 1:
      Snip(b, portrait);
      if (booklet_info.RotationSelector == 2) Snip(b, kSetPageRotation2);
      break;
    case 2:
      Snip(b, landscape);
      if (booklet_info.RotationSelector == 1) Snip(b, kSetPageRotation1);
      break;
    default: break;
  }
}

// A page placed in one of a side's positions: its origin (and rotation),
// scale and clip mode, then, when the job prints with the overlay, the
// overlay's stream in that placement, so that each page of a sheet carries
// the overlay once, scaled and clipped with it. (Run once before both
// placements, the stream would land unscaled across the fold and scaled on
// the first half only.)
void Place(PlanBuilder& b, const ReplaySettings& s, INT page, int portrait, int landscape, int overlaySlot) {
  Origin(b, page, portrait, landscape);
  Snip(b, kSetPageScale);
  Snip(b, kSetClipMode);
  if (s.overlayMode == 1) Snip(b, overlaySlot);
}

}  // namespace

void ReleaseOrientTable() {
  LocalFree(booklet_info.OrientTable);
  booklet_info.OrientTable = nullptr;
  booklet_info.OrientCapacity = 0;
}

BOOL InitBooklet(SplJobData* pData, const BYTE* block, DWORD size) {
  pData->dwFlags |= JF_BOOKLET;
  KvTrace(".... Booklet Enabled ...\r\n");
  // The block is read into a copy: a block that does not fit leaves the
  // stored snippets as they were.
  BookletInfo parsed = booklet_info;
  if (!ParseBlock(pData, block, size, parsed)) return FALSE;
  std::memcpy(booklet_info.slot, parsed.slot, sizeof parsed.slot);
  booklet_info.RotationSelector = parsed.RotationSelector;
  return TRUE;
}

void SendBookletPageData(PlanBuilder& b, const FileInfo& info, const ReplaySettings& s, INT side, INT total) {
  const INT n = info.iTotalPage;
  // Bindings other than 1 bind as the default, 0.
  const bool odd = side % 2 == 1;
  const INT p1 = (s.bookletBinding == 1 ? odd : !odd) ? side : total + 1 - side;
  const INT p2 = total + 1 - p1;
  const bool real1 = p1 <= n, real2 = p2 <= n;
  Snip(b, s.bookletKind == 2 && s.firstSheetVariant != 0 && side <= 2 ? kAltBeginPage : kBeginPage);
  if (real1) {
    Place(b, s, p1, kSetPageOrigin0, kSetPageOrigin0 + 2, kExecStream1);
    b.Page(p1);
    b.Bytes(&kSetPageDefaultCTM, 1);
  }
  if (real2) {
    Place(b, s, p2, kSetPageOrigin0 + 1, kSetPageOrigin0 + 3, kExecStream2);
    b.Page(p2);
  }
  Snip(b, kEndPage);
}

ReplayPlan PlanBooklet(const FileInfo& info, const ReplaySettings& s) {
  ReplayPlan plan;
  if (Degenerate(info, false, plan)) return plan;
  const INT n = info.iTotalPage;
  const INT sheets = (n + 3) / 4, total = 4 * sheets, sides = 2 * sheets;
  PlanBuilder b(info);
  b.Header();
  if (s.instructionPage > 0) b.InstructionPage();
  if (n <= 1) {
    b.PrefixA();
    SendBookletPageData(b, info, s, 1, total);
    b.Trailer();
    return b.Take();
  }
  b.PrefixA();
  for (INT side = sides; side >= 2; side -= 2) SendBookletPageData(b, info, s, side, total);
  b.Trailer();
  b.Split();
  b.Header();
  if (s.secondPassOrder == 0) {
    b.PrefixB();
    for (INT side = 1; side <= sides - 1; side += 2) SendBookletPageData(b, info, s, side, total);
  } else if (s.secondPassOrder == 1) {
    b.PrefixB();
    for (INT side = sides - 1; side >= 1; side -= 2) SendBookletPageData(b, info, s, side, total);
  }
  b.Trailer();
  return b.Take();
}

ReplayPlan PlanDeviceBooklet(const FileInfo& info, const ReplaySettings& s) {
  ReplayPlan plan;
  if (Degenerate(info, false, plan)) return plan;
  const INT n = info.iTotalPage;
  const INT sheets = (n + 3) / 4, total = 4 * sheets, sides = 2 * sheets;
  // Copies the library makes by repeating the sides; any non-zero
  // DeviceCopies counts as copies made by the device.
  const int passes = s.collate == 1 && s.deviceCopies == 0 ? s.copies : 1;
  PlanBuilder b(info);
  b.Header();
  b.BeginPass();
  if (s.bookletOrder == 1) {
    for (INT side = sides; side >= 1; --side) SendBookletPageData(b, info, s, side, total);
  } else {
    for (INT side = 1; side <= sides - 1; ++side) SendBookletPageData(b, info, s, side, total);
    if (n > 1) {
      SendBookletPageData(b, info, s, sides, total);
      b.EmptyWrite();
    }
  }
  b.EndPass(passes);
  b.Trailer();
  return b.Take();
}

ReplayPlan PlanBookletAsCaptured(const FileInfo& pages, const ReplaySettings& s) {
  PlanBuilder b(pages);
  if (pages.iTotalPage == 0) {
    b.Range(0, pages.dwCount);
    return b.Take();
  }
  b.Header();
  for (INT k = 1; k <= pages.iTotalPage; ++k) {
    Snip(b, kBeginPage);
    Place(b, s, k, kSetPageOrigin0, kSetPageOrigin0 + 2, kExecStream1);
    b.Page(k);
    Snip(b, kEndPage);
  }
  b.Trailer();
  return b.Take();
}

void DoBooklet(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags) {
  if (SpoolFileReadable(pData))
    PlayPlan(pData, hPrinter, PlanBooklet(pData->file_info, ReplaySettingsOf(GlobalDevMode, dwFlags)));
  else
    PlayAsCaptured(pData, hPrinter, false);
  ReleaseOrientTable();
}

void Hardware_DoBooklet(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags) {
  if (!SpoolFileReadable(pData)) {
    PlayAsCaptured(pData, hPrinter, false);
  } else {
    ReplaySettings s = ReplaySettingsOf(GlobalDevMode, dwFlags);
    WCHAR ini[MAX_PATH] = {};
    GetMultiLangINIFile(hPrinter, ini);
    s.bookletOrder = static_cast<WORD>(GetModelFeature2(ModelFeature2, kFeatureBookletOrder, ini));
    PlayPlan(pData, hPrinter, PlanDeviceBooklet(pData->file_info, s));
  }
  ReleaseOrientTable();
}
