// Reading the TABBEDDIALOG resource: a header of five words, two texts and
// one record per page, little-endian, without padding.
#include <string.h>

#include "tab_internal.h"

namespace {

class ResourceReader {
 public:
  ResourceReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Word(uint16_t* out) {
    if (size_ - at_ < 2) return false;
    *out = static_cast<uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  // A text that must end with a NUL inside the resource.
  bool Text(const char** out) {
    const void* end = memchr(data_ + at_, 0, size_ - at_);
    if (!end) return false;
    *out = reinterpret_cast<const char*>(data_ + at_);
    at_ = static_cast<size_t>(static_cast<const uint8_t*>(end) - data_) + 1;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

bool Tab_ReadResource(const uint8_t* data, size_t size, TabResource* out) {
  if (!data || !out) return false;
  *out = TabResource{};
  ResourceReader in(data, size);
  if (!in.Word(&out->pageCount) || !in.Word(&out->defaultPage) || !in.Word(&out->rows) || !in.Word(&out->tabsPerRow) ||
      !in.Word(&out->layoutFlags))
    return false;
  // The slot count sizes the per-page tables and divides the tab strip.
  const uint32_t capacity = static_cast<uint32_t>(out->rows) * out->tabsPerRow;
  if (capacity == 0 || capacity > kTabSlots || out->pageCount > capacity) return false;
  if (!in.Text(&out->iniFile) || !in.Text(&out->iniSection)) return false;
  for (int i = 0; i < out->pageCount; ++i) {
    TabResource::Page& page = out->pages[i];
    if (!in.Text(&page.name) || !in.Word(&page.flags) || !in.Word(&page.templateId) || !in.Word(&page.bitmapId))
      return false;
  }
  return true;
}
