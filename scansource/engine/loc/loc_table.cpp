/*
 * Loads a localisation file of "key text" lines into a table of texts by id, and answers text
 * look-ups from that table or from the module's string resources. Loc_LoadFile first frees any
 * earlier table, then builds an index of key names, sorted by name, from the string resources of
 * the given ids. It then reads the file, splits each line, looks its key up and chains a copy of
 * the text into one of kLocBuckets buckets by id, and finally builds the UI font. Loc_GetString
 * serves ids below kLocFirstTextId from the resources and the rest from the buckets. Loc_Free
 * releases every node, the bucket array and the font.
 */
#include "loc_table.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "ds/ds_state.h"
#include "loc/loc_state.h"
#include "window_seam.h"

LocString** g_locBuckets;
int g_locBucketCount;
static HGLOBAL g_locBucketBlock;

static const char kNotFound[] = "String not found!";

// Copies at most size-1 bytes and always terminates; does nothing when size is 0 or less. For
// example, length 50 into size 40 copies 39 bytes, then '\0'.
static void CopyCut(char* buffer, int size, const char* text, size_t length) {
  if (size <= 0) return;
  const size_t n = length < static_cast<size_t>(size) ? length : static_cast<size_t>(size) - 1;
  memcpy(buffer, text, n);
  buffer[n] = '\0';
}

int Loc_LoadModuleString(int id, char* buffer, int size) { return LoadStringA(g_instance, id, buffer, size); }

static int CompareKeys(const void* a, const void* b) {
  return lstrcmpA(static_cast<const LocKeyIndex*>(a)->name, static_cast<const LocKeyIndex*>(b)->name);
}

namespace {

// The module's string table read a block of sixteen counted UTF-16 strings
// at a time: the key names of one open are hundreds of neighbouring ids, and
// a look-up per block instead of one per string keeps the open quick. A
// name that is not plain ASCII goes through LoadStringA, which knows the
// code page.
class StringBlocks {
 public:
  explicit StringBlocks(HINSTANCE module) : module_(module) {}

  int Load(int id, char* buffer, int size) {
    // Each RT_STRING resource holds sixteen strings, so the block is id/16+1 and the entry is
    // id%16; id 20005 is entry 5 of block 1251.
    const int number = (id >> 4) + 1;
    // The located block is kept, so the next id in the same block skips the resource look-up.
    if (number != number_) {
      number_ = number;
      data_ = nullptr;
      size_ = 0;
      if (HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(number), RT_STRING)) {
        HGLOBAL loaded = LoadResource(module_, found);
        data_ = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
        size_ = data_ ? SizeofResource(module_, found) : 0;
      }
    }
    const BYTE* p = data_;
    const BYTE* end = data_ + size_;
    if (!p) return 0;
    // Skips the earlier entries, each a little-endian 16-bit count followed by that many UTF-16
    // units; truncated data gives 0.
    for (int i = 0; i < (id & 15); ++i) {
      if (end - p < 2) return 0;
      p += 2 + 2 * static_cast<size_t>(p[0] | (p[1] << 8));
      if (p > end) return 0;
    }
    if (end - p < 2) return 0;
    const size_t length = p[0] | (p[1] << 8);
    const BYTE* text = p + 2;
    // An empty string counts as absent, so BuildKeyIndex leaves that id out.
    if (length == 0 || static_cast<size_t>(end - text) < 2 * length || size <= 0) return 0;
    const size_t n = length < static_cast<size_t>(size) ? length : static_cast<size_t>(size) - 1;
    for (size_t i = 0; i < n; ++i) {
      // A non-zero high byte or a code of 0x80 or above is not ASCII.
      if (text[2 * i + 1] != 0 || text[2 * i] >= 0x80) return LoadStringA(module_, id, buffer, size);
      buffer[i] = static_cast<char>(text[2 * i]);
    }
    buffer[n] = '\0';
    return static_cast<int>(n);
  }

 private:
  HINSTANCE module_;
  int number_ = -1;
  const BYTE* data_ = nullptr;
  DWORD size_ = 0;
};

}  // namespace

// The key names of the ids whose string resource exists, sorted by name.
static LocKeyIndex* BuildKeyIndex(const int* keyIds, int* count) {
  int n = 0;
  while (keyIds[n] != -1) ++n;
  // One slot more than the ids, for the -1 after the last used entry.
  LocKeyIndex* index = static_cast<LocKeyIndex*>(calloc(n + 1, sizeof(LocKeyIndex)));
  if (!index) return nullptr;
  StringBlocks strings(g_resInstance);
  int used = 0;
  for (int i = 0; i < n; ++i) {
    char name[1025];
    // Ids with no or an empty resource get no entry; names longer than 39 characters are cut by
    // CopyCut.
    if (strings.Load(keyIds[i], name, sizeof name) <= 0) continue;
    index[used].id = keyIds[i];
    CopyCut(index[used].name, sizeof index[used].name, name, strlen(name));
    ++used;
  }
  index[used].id = -1;
  // Sorted with the same lstrcmpA comparator that FindKey's bsearch uses.
  qsort(index, used, sizeof(LocKeyIndex), CompareKeys);
  *count = used;
  return index;
}

static int FindKey(const LocKeyIndex* index, int count, const char* key) {
  LocKeyIndex probe{};
  CopyCut(probe.name, sizeof probe.name, key, strlen(key));
  // A key longer than any stored name matches none.
  if (strlen(key) >= sizeof probe.name) return 0;
  const void* hit = bsearch(&probe, index, count, sizeof(LocKeyIndex), CompareKeys);
  return hit ? static_cast<const LocKeyIndex*>(hit)->id : 0;
}

// Example: "  Title   Scan  now" gives key "Title" and text "Scan  now"; spaces at the end of the
// text stay.
int Loc_SplitLine(char* line, char** key, char** text) {
  char* at = line;
  while (*at == ' ') ++at;
  if (!*at) return 0;
  *key = at;
  while (*at && *at != ' ') ++at;
  if (!*at) return 0;
  *at++ = '\0';
  while (*at == ' ') ++at;
  if (!*at) return 0;
  *text = at;
  // "\n" in a text becomes a line feed and a carriage return, in place.
  for (char* p = at; p[0]; ++p)
    if (p[0] == '\\' && p[1] == 'n') {
      p[0] = '\n';
      p[1] = '\r';
      ++p;
    }
  return 1;
}

static int AddString(int id, const char* text) {
  const size_t length = strlen(text);
  // Node and text share one block; GHND zero-fills it, which supplies the text's terminator after
  // the memcpy.
  HGLOBAL block = GlobalAlloc(GHND, sizeof(LocString) + length + 1);
  if (!block) return 0;
  LocString* node = static_cast<LocString*>(GlobalLock(block));
  if (!node) {
    GlobalFree(block);
    return 0;
  }
  // The node stays locked while it is in the table; the handle lets Loc_Free unlock and free it.
  node->selfHandle = block;
  node->id = id;
  node->length = static_cast<int32_t>(length);
  node->text = reinterpret_cast<char*>(node + 1);
  memcpy(node->text, text, length);
  // New nodes go to the head of the chain, so a key repeated later in the file is the one
  // Loc_GetString finds.
  node->next = g_locBuckets[id % kLocBuckets];
  g_locBuckets[id % kLocBuckets] = node;
  return 1;
}

int Loc_LoadFile(const char* path, const int* keyIds) {
  Loc_Free();
  int keyCount = 0;
  LocKeyIndex* index = BuildKeyIndex(keyIds, &keyCount);
  if (!index) return 0;
  OFSTRUCT info;
  HFILE file = OpenFile(path, &info, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) {
    free(index);
    return 0;
  }
  g_locBucketBlock = GlobalAlloc(GHND, kLocBuckets * sizeof(LocString*));
  g_locBuckets = g_locBucketBlock ? static_cast<LocString**>(GlobalLock(g_locBucketBlock)) : nullptr;
  if (!g_locBuckets) {
    if (g_locBucketBlock) GlobalFree(g_locBucketBlock);
    g_locBucketBlock = nullptr;
    _lclose(file);
    free(index);
    return 0;
  }
  g_locBucketCount = kLocBuckets;

  int result = 1;
  // The file is read whole and cut into lines of at most 1023 characters.
  std::string content;
  char chunk[4096];
  // Reading stops at end of file or on an error.
  for (UINT got; (got = _lread(file, chunk, sizeof chunk)) > 0 && got != static_cast<UINT>(HFILE_ERROR);)
    content.append(chunk, got);
  _lclose(file);
  size_t at = 0;
  while (at < content.size()) {
    size_t end = content.find('\n', at);
    const size_t stop = end == std::string::npos ? content.size() : end + 1;
    // A line longer than 1023 characters is split: for a 1500-character line the remaining 477
    // characters are parsed as the next line.
    const size_t take = stop - at > 1023 ? 1023 : stop - at;
    std::string line = content.substr(at, take);
    at += take;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(' ');
    // Blank lines and lines whose first non-space characters are "//" are skipped.
    if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
    char* key;
    char* text;
    if (!Loc_SplitLine(line.data(), &key, &text)) continue;
    const int id = FindKey(index, keyCount, key);
    // Unknown keys are ignored; a failed allocation makes the result 0, but loading goes on.
    if (id > 0 && !AddString(id, text)) result = 0;
  }
  // The font is built even when some texts failed, from the font-size and character-set texts just
  // loaded.
  Loc_BuildUIFont();
  free(index);
  return result;
}

void Loc_Free(void) {
  if (g_locBuckets) {
    for (int b = 0; b < g_locBucketCount; ++b)
      for (LocString* node = g_locBuckets[b]; node;) {
        LocString* next = node->next;
        HGLOBAL block = node->selfHandle;
        GlobalUnlock(block);
        GlobalFree(block);
        node = next;
      }
    // The bucket array is released only after every chain has been walked.
    GlobalUnlock(g_locBucketBlock);
    GlobalFree(g_locBucketBlock);
  }
  g_locBuckets = nullptr;
  g_locBucketBlock = nullptr;
  g_locBucketCount = 0;
  Loc_FreeUIFont();
}

int Loc_GetString(int id, char* buffer, int size) {
  // Resource ids do not use the table, so they work before any file is loaded.
  if (id < kLocFirstTextId) return LoadStringA(g_resInstance, id, buffer, size);
  // g_locBucketCount is zero while no table is loaded, which keeps g_locBuckets from being read.
  if (g_locBucketCount && id >= 0)
    for (const LocString* node = g_locBuckets[id % kLocBuckets]; node; node = node->next)
      if (node->id == id) {
        CopyCut(buffer, size, node->text, static_cast<size_t>(node->length));
        // Returns 1 rather than the length; the text may have been cut to size-1.
        return 1;
      }
  CopyCut(buffer, size, kNotFound, sizeof kNotFound - 1);
  return 0;
}
