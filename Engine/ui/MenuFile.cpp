/*
 * Reads menu files in two encodings behind one CmenuFile interface. Text input is made of
 * angle-bracketed tags and key=value fields split by blanks; binary input is made of little-endian
 * 4-byte tag codes and integers, raw float bits, one-byte flags, raw colour bytes and
 * length-prefixed strings. Loaders call ReadTag, ReadWord, ReadFloat and the rest in the order a
 * record's fields appear; binary input ignores the keys, so order alone identifies a field.
 * LoadRecord passes the stream to a nested object's loader, and Fail shows the error and returns 0
 * for the caller to pass up.
 */
#include "Engine/ui/MenuFile.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/ui/MenuObject.h"
#include "Platform/messagebox.h"

// Pins each tag constant at compile time, since binary files store the codes themselves.
static_assert(MenuTag::kChain == 0x6EF && MenuTag::kChainEnd == 0x96C && MenuTag::kActive == 0xA68);
static_assert(MenuTag::kInactive == 0x1298 && MenuTag::kMenu == 0x4D4 && MenuTag::kMenuEnd == 0x6F4);
static_assert(MenuTag::kDepth == 0x749 && MenuTag::kFocus == 0x780 && MenuTag::kButton == 0xB28);
static_assert(MenuTag::kButtonEnd == 0xE4D && MenuTag::kSlider == 0xA92 && MenuTag::kSliderEnd == 0xD9E);
static_assert(MenuTag::kListbox == 0xF03 && MenuTag::kListboxEnd == 0x12A0 && MenuTag::kTextbox == 0xF42);
static_assert(MenuTag::kTextboxEnd == 0x12E8 && MenuTag::kItem == 0x4BC && MenuTag::kString == 0xB0A);
static_assert(MenuTag::kPane == 0x490 && MenuTag::kCursor == 0xB34 && MenuTag::kSelection == 0x17D6);

namespace {

// The tag names of the text form; MenuTagFromName turns one into its code through MenuTagCode.
constexpr const char *kTagNames[] = {
    "CHAIN",   "/CHAIN",   "ACTIVE",  "INACTIVE", "MENU", "/MENU",  "DEPTH",
    "FOCUS",   "BUTTON",   "/BUTTON", "SLIDER",   "/SLIDER", "LISTBOX", "/LISTBOX",
    "TEXTBOX", "/TEXTBOX", "ITEM",    "STRING",   "PANE", "CURSOR", "SELECTION",
};

// EOF is never blank, and the cast keeps isspace within its valid input range.
bool IsBlank(int c) { return c != EOF && std::isspace(static_cast<unsigned char>(c)); }

void SkipBlanks(FILE *file) {
  int c;
  while (IsBlank(c = std::fgetc(file))) {
  }
  if (c != EOF) std::ungetc(c, file);
}

// Blanks, then the key's characters exactly.
int MatchKey(FILE *file, const char *key) {
  SkipBlanks(file);
  // A mismatch leaves the characters read so far consumed.
  for (const char *k = key; *k; ++k)
    if (std::fgetc(file) != static_cast<unsigned char>(*k)) return 0;
  return 1;
}

// A blank-delimited word of at most kMenuWordSize - 1 characters; the blank
// after it stays in the stream.
int ReadBareWord(FILE *file, MenuWord &word) {
  u32 n = 0;
  int c;
  while ((c = std::fgetc(file)) != EOF && !IsBlank(c)) {
    // Fails rather than truncate: at most kMenuWordSize - 1 characters fit before the terminator.
    if (n + 1 >= kMenuWordSize) return 0;
    word[n++] = static_cast<char>(c);
  }
  if (c != EOF) std::ungetc(c, file);
  word[n] = 0;
  return n > 0;
}

u32 LittleEndian(const u8 b[4]) {
  return static_cast<u32>(b[0]) | static_cast<u32>(b[1]) << 8 | static_cast<u32>(b[2]) << 16 |
         static_cast<u32>(b[3]) << 24;
}

}  // namespace

// ---- Text format -----------------------------------------------------------

int ReadTextTag(FILE *file, MenuWord &tag) {
  SkipBlanks(file);
  const int first = std::fgetc(file);
  if (first == EOF) return kTagEnd;
  MenuWord word;
  const int ok = ReadBareWord(file, word);
  // A tag such as <MENU> reads as '<' followed by the word MENU>; any other shape is malformed.
  if (first != '<' || !ok) {
    tag[0] = 0;
    return kTagMalformed;
  }
  char *close = std::strchr(word, '>');
  if (!close) {
    tag[0] = 0;
    return kTagMalformed;
  }
  *close = 0;
  // Text after '>' in the same word is dropped: <MENU>x gives MENU.
  std::memcpy(tag, word, static_cast<size_t>(close - word) + 1);
  return kTagRead;
}

u32 MenuTagFromName(const char *tag) {
  for (const char *name : kTagNames)
    if (std::strcmp(name, tag) == 0) return MenuTagCode(name);
  // Unknown names give 0, which matches no tag case, so loaders report them as unknown.
  return 0;
}

int ReadTextWord(FILE *file, const char *key, MenuWord &word) {
  if (!MatchKey(file, key)) return 0;
  SkipBlanks(file);
  return ReadBareWord(file, word);
}

int ReadTextFloat(FILE *file, const char *key, f32 *value) {
  if (!MatchKey(file, key)) return 0;
  SkipBlanks(file);
  // The characters a decimal float is written with; strtof decides the rest.
  char number[64];
  u32 n = 0;
  int c;
  while ((c = std::fgetc(file)) != EOF && (std::isdigit(c) || std::strchr("+-.eE", c))) {
    if (n + 1 >= sizeof number) return 0;
    number[n++] = static_cast<char>(c);
  }
  if (c != EOF) std::ungetc(c, file);
  number[n] = 0;
  if (n == 0) return 0;
  char *end = nullptr;
  const f32 v = std::strtof(number, &end);
  // The whole collected text must parse: 1.5e stops at the 'e' and fails; infinities and NaN fail
  // too.
  if (end != number + n || !std::isfinite(v)) return 0;
  *value = v;
  return 1;
}

int ReadTextUnsigned(FILE *file, const char *key, u32 *value) {
  if (!MatchKey(file, key)) return 0;
  SkipBlanks(file);
  u64 v = 0;
  u32 digits = 0;
  int c;
  while ((c = std::fgetc(file)) != EOF && std::isdigit(c)) {
    v = v * 10 + static_cast<u64>(c - '0');
    // Checked after each digit, so the u64 never overflows: 4294967296 fails on its last digit.
    if (v > 0xFFFFFFFFull) return 0;
    ++digits;
  }
  if (c != EOF) std::ungetc(c, file);
  if (digits == 0) return 0;
  *value = static_cast<u32>(v);
  return 1;
}

int ReadTextChar(FILE *file, const char *key, char *out) {
  if (!MatchKey(file, key)) return 0;
  // No blank skipping: the character right after the key is the value.
  const int c = std::fgetc(file);
  if (c == EOF) return 0;
  *out = static_cast<char>(c);
  return 1;
}

int ReadTextRect(FILE *file, f32 rect[4]) {
  f32 x, y, w, h;
  // Text order is X, Y, W, H; the array holds x, w, y, h.
  if (!ReadTextFloat(file, "X=", &x) || !ReadTextFloat(file, "Y=", &y) || !ReadTextFloat(file, "W=", &w) ||
      !ReadTextFloat(file, "H=", &h))
    return 0;
  rect[0] = x;
  rect[1] = w;
  rect[2] = y;
  rect[3] = h;
  return 1;
}

int ReadTextColor(FILE *file, u8 rgba[4]) {
  const char *keys[4] = {"r=", "g=", "b=", "a="};
  for (int i = 0; i < 4; ++i) {
    u32 v;
    // Each channel must be 0 to 255.
    if (!ReadTextUnsigned(file, keys[i], &v) || v > 255) return 0;
    rgba[i] = static_cast<u8>(v);
  }
  return 1;
}

int ReadQuotedString(FILE *file, MenuWord &text) {
  static constexpr char kKey[] = "string=";
  int c;
  // Skips anything up to the first 's', then needs the rest of the key string= and an opening
  // quote exactly.
  while ((c = std::fgetc(file)) != EOF && c != kKey[0]) {
  }
  if (c == EOF) return 0;
  for (const char *k = kKey + 1; *k; ++k)
    if (std::fgetc(file) != *k) return 0;
  if (std::fgetc(file) != '"') return 0;
  u32 n = 0;
  // Takes everything up to the closing quote, blanks included, with no escapes; no closing quote
  // fails.
  while ((c = std::fgetc(file)) != EOF && c != '"') {
    if (n + 1 >= kMenuWordSize) return 0;
    text[n++] = static_cast<char>(c);
  }
  if (c == EOF) return 0;
  text[n] = 0;
  return 1;
}

// ---- Binary format ---------------------------------------------------------

int ReadBinaryTag(FILE *file, u32 *code) {
  u8 b[4];
  const size_t got = std::fread(b, 1, 4, file);
  // Only a clean end, with no byte read, ends the stream; a partial tag is malformed.
  if (got == 0) return kTagEnd;
  if (got != 4) return kTagMalformed;
  *code = LittleEndian(b);
  return kTagRead;
}

int ReadBinaryU32(FILE *file, u32 *value) {
  u8 b[4];
  if (std::fread(b, 1, 4, file) != 4) return 0;
  *value = LittleEndian(b);
  return 1;
}

int ReadBinaryF32(FILE *file, f32 *value) {
  u32 bits;
  if (!ReadBinaryU32(file, &bits)) return 0;
  f32 v;
  // The stored bits are taken as the float; non-finite values fail.
  std::memcpy(&v, &bits, sizeof v);
  if (!std::isfinite(v)) return 0;
  *value = v;
  return 1;
}

int ReadBinaryU8(FILE *file, u8 *value) { return std::fread(value, 1, 1, file) == 1; }

int ReadBinaryString(FILE *file, MenuWord &text) {
  u32 n;
  // The length must leave room for the terminator.
  if (!ReadBinaryU32(file, &n) || n >= kMenuWordSize) return 0;
  if (n && std::fread(text, 1, n, file) != n) return 0;
  text[n] = 0;
  return 1;
}

int ReadBinaryRect(FILE *file, f32 rect[4]) {
  f32 v[4];
  for (f32 &f : v)
    if (!ReadBinaryF32(file, &f)) return 0;
  std::memcpy(rect, v, sizeof v);
  return 1;
}

// ---- CmenuFile -------------------------------------------------------------

int CmenuFile::ReadTag(u32 *code) {
  *code = 0;
  // The code was zeroed above, so an end or malformed tag leaves code 0.
  if (!isText) return ReadBinaryTag(file, code);
  MenuWord tag;
  const int r = ReadTextTag(file, tag);
  if (r == kTagRead) *code = MenuTagFromName(tag);
  return r;
}

int CmenuFile::ReadWord(const char *key, MenuWord &word) {
  return isText ? ReadTextWord(file, key, word) : ReadBinaryString(file, word);
}

int CmenuFile::ReadFloat(const char *key, f32 *value) {
  return isText ? ReadTextFloat(file, key, value) : ReadBinaryF32(file, value);
}

int CmenuFile::ReadUnsigned(const char *key, u32 *value) {
  return isText ? ReadTextUnsigned(file, key, value) : ReadBinaryU32(file, value);
}

int CmenuFile::ReadFlag(const char *key, u8 *value) {
  if (isText) {
    char c;
    // In text, any character but '0' means set.
    if (!ReadTextChar(file, key, &c)) return 0;
    *value = c != '0';
    return 1;
  }
  u8 b;
  if (!ReadBinaryU8(file, &b)) return 0;
  *value = b != 0;
  return 1;
}

int CmenuFile::ReadRect(f32 *x, f32 *w, f32 *y, f32 *h) {
  f32 rect[4];
  if (!(isText ? ReadTextRect(file, rect) : ReadBinaryRect(file, rect))) return 0;
  *x = rect[0];
  *w = rect[1];
  *y = rect[2];
  *h = rect[3];
  return 1;
}

int CmenuFile::ReadColor(u8 rgba[4]) {
  if (isText) return ReadTextColor(file, rgba);
  // A binary colour is four raw bytes in r, g, b, a order.
  return std::fread(rgba, 1, 4, file) == 4;
}

int CmenuFile::ReadString(MenuWord &text) {
  return isText ? ReadQuotedString(file, text) : ReadBinaryString(file, text);
}

int CmenuFile::Fail(const char *className, const char *text) const {
  std::string message;
  for (const char *t = text; *t; ++t) {
    // Each '#' becomes TagWord()'s text, so Unknown # names the tag that failed.
    if (*t == '#')
      message += TagWord();
    else
      message += *t;
  }
  // Caption example: Cmenu::LoadText error.
  const std::string caption = std::string(className) + (isText ? "::LoadText error" : "::LoadBinary error");
  ShowMessageBox(message.c_str(), caption.c_str());
  return 0;
}

// The nested object reads from the same stream position, in the same encoding.
int CmenuFile::LoadRecord(CmenuObject &object) { return isText ? object.LoadText(file) : object.LoadBinary(file); }
