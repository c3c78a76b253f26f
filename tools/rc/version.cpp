// VERSIONINFO: VS_VERSIONINFO with its fixed part and the BLOCK and VALUE tree.
#include "parser.h"

namespace rc {

namespace {

// Starts a node: length (patched by EndNode), value length, type, key.
size_t BeginNode(Writer& w, uint32_t valueLength, uint32_t type, const std::u16string& key) {
  // Each node starts on a four-byte boundary; the returned offset is that of its length field,
  // left zero for EndNode to fill.
  w.align4();
  size_t at = w.size();
  w.u16(0);
  w.u16(valueLength);
  w.u16(type);
  w.wsz(key);
  // Pads after the key so the value, or the first child, starts aligned.
  w.align4();
  return at;
}

// The length spans header, key, value and every child written since `at`, but not the padding that
// the next node adds.
void EndNode(Writer& w, size_t at) { w.patch16(at, static_cast<uint32_t>(w.size() - at)); }

}  // namespace

void Parser::VersionInfo(ResId name) {
  uint16_t flags = MemoryOptions(kMoveable | kPure);
  Common c{language_};
  uint32_t fileMS = 0, fileLS = 0, productMS = 0, productLS = 0, mask = 0, fileFlags = 0, os = 0, type = 0, subtype = 0;
  // Reads up to four comma-separated parts, each cut to 16 bits, missing ones zero: 1,2,3 gives ms
  // 0x00010002 and ls 0x00030000.
  auto version = [&](uint32_t& ms, uint32_t& ls) {
    uint32_t v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      v[i] = Expr() & 0xFFFF;
      if (!Accept(",")) break;
    }
    ms = (v[0] << 16) | v[1];
    ls = (v[2] << 16) | v[3];
  };
  // Fixed-part statements come in any order until a word that is none of them; VersionBlock then
  // expects the BEGIN.
  for (;;) {
    if (CommonStatement(c)) continue;
    const Token& t = Peek();
    uint32_t* field = t.isWord("FILEFLAGSMASK") ? &mask
                      : t.isWord("FILEFLAGS")   ? &fileFlags
                      : t.isWord("FILEOS")      ? &os
                      : t.isWord("FILETYPE")    ? &type
                      : t.isWord("FILESUBTYPE") ? &subtype
                                                : nullptr;
    bool fileVersion = t.isWord("FILEVERSION");
    if (fileVersion || t.isWord("PRODUCTVERSION")) {
      Next();
      version(fileVersion ? fileMS : productMS, fileVersion ? fileLS : productLS);
    } else if (field) {
      Next();
      *field = Expr();
    } else {
      break;
    }
  }
  Writer w;
  // 52 is the fixed part's size in bytes: the thirteen DWORDs written just below.
  size_t root = BeginNode(w, 52, 0, u"VS_VERSION_INFO");
  for (uint32_t v :
       {0xFEEF04BDu, 0x00010000u, fileMS, fileLS, productMS, productLS, mask, fileFlags, os, type, subtype, 0u, 0u})
    w.u32(v);
  VersionBlock(w);
  EndNode(w, root);
  Add(ResId::Ord(kRtVersion), name, flags, c, w.take());
}

// BLOCK "key" BEGIN ... END, and VALUE "key", text or numbers.
void Parser::VersionBlock(Writer& w) {
  ExpectBegin();
  while (!AcceptEnd()) {
    const Token& kw = Next();
    if (kw.isWord("BLOCK")) {
      std::u16string key = StringText();
      size_t at = BeginNode(w, 0, 1, key);
      VersionBlock(w);
      EndNode(w, at);
    } else if (kw.isWord("VALUE")) {
      std::u16string key = StringText();
      if (Accept(",") && Peek().kind == Token::String) {
        std::u16string text = StringText();
        while (Accept(",") && Peek().kind == Token::String) text += StringText();
        // An explicit trailing NUL is dropped because wsz writes one; the value length counts
        // characters with that terminator.
        if (!text.empty() && text.back() == 0) text.pop_back();
        size_t at = BeginNode(w, static_cast<uint32_t>(text.size() + 1), 1, key);
        w.wsz(text);
        EndNode(w, at);
      } else {
        Writer values;
        // Numbers go to their own writer first, so the node's value length, here in bytes, is
        // known before its header is written.
        for (bool more = StartsExpr(); more; more = Accept(",")) SizedNumber(values);
        size_t at = BeginNode(w, static_cast<uint32_t>(values.size()), 0, key);
        w.bytes(values.data());
        EndNode(w, at);
      }
    } else {
      FailAt(kw, "expected BLOCK or VALUE");
    }
  }
}

}  // namespace rc
