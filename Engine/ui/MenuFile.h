// CmenuFile: reading the two menu file formats.
//
// A menu chain comes from one file, in either of two formats that say the same
// thing:
//   - text: tags such as <MENU> and fields such as " name=MainMenu", in a fixed
//     order per record; line breaks and indentation mean nothing;
//   - binary (little-endian): each tag a u32 code, each field its raw bytes,
//     each text a u32 length and that many bytes.
// The record readers (CmenuChain, Cmenu and the widgets) go through one
// CmenuFile, so each of them is written once for both formats.
//
// Nothing in a file is trusted: every text is bounded (259 characters and the
// terminator), every number is checked before use, floats must be finite and
// a binary length is checked before its bytes are read, so a short or lying
// file fails its record instead of reading past its end.
#pragma once
#include <cstdio>

#include "Platform/types.h"

// A tag's binary code: the sum of its characters times their count.
constexpr u32 MenuTagCode(const char *tag) {
  u32 sum = 0, length = 0;
  for (; tag[length]; ++length) sum += static_cast<u8>(tag[length]);
  return sum * length;
}

namespace MenuTag {
constexpr u32 kChain = MenuTagCode("CHAIN"), kChainEnd = MenuTagCode("/CHAIN");
constexpr u32 kActive = MenuTagCode("ACTIVE"), kInactive = MenuTagCode("INACTIVE");
constexpr u32 kMenu = MenuTagCode("MENU"), kMenuEnd = MenuTagCode("/MENU");
constexpr u32 kDepth = MenuTagCode("DEPTH"), kFocus = MenuTagCode("FOCUS");
constexpr u32 kButton = MenuTagCode("BUTTON"), kButtonEnd = MenuTagCode("/BUTTON");
constexpr u32 kSlider = MenuTagCode("SLIDER"), kSliderEnd = MenuTagCode("/SLIDER");
constexpr u32 kListbox = MenuTagCode("LISTBOX"), kListboxEnd = MenuTagCode("/LISTBOX");
constexpr u32 kTextbox = MenuTagCode("TEXTBOX"), kTextboxEnd = MenuTagCode("/TEXTBOX");
constexpr u32 kItem = MenuTagCode("ITEM"), kString = MenuTagCode("STRING");
constexpr u32 kPane = MenuTagCode("PANE"), kCursor = MenuTagCode("CURSOR");
constexpr u32 kSelection = MenuTagCode("SELECTION");
}  // namespace MenuTag

// Words, names and quoted texts: 259 characters and the terminator.
constexpr u32 kMenuWordSize = 260;
using MenuWord = char[kMenuWordSize];

// What a tag read gives.
enum MenuTagRead : int {
  kTagMalformed = -1,  // something that is not a tag
  kTagEnd = 0,         // the file ended before another tag began
  kTagRead = 1,
};

// ---- Text format -----------------------------------------------------------
// A tag is a blank-delimited word that begins with "<" and holds a ">"; it is
// cut at the first ">" (so "<MENU>" gives "MENU" and "<MENU>x" too).
int ReadTextTag(FILE *file, MenuWord &tag);
// The code of a tag name; 0 for a name that is not one of the 21 tags
// (names compare exactly, letter case included).
u32 MenuTagFromName(const char *tag);
// " key%s": the key (for instance "name=") exactly, then one word.
int ReadTextWord(FILE *file, const char *key, MenuWord &word);
// " key%f", finite only.
int ReadTextFloat(FILE *file, const char *key, f32 *value);
// " key%u", decimal digits that fit 32 bits.
int ReadTextUnsigned(FILE *file, const char *key, u32 *value);
// " key%c": the one character right after the key.
int ReadTextChar(FILE *file, const char *key, char *c);
// " X=%f Y=%f W=%f H=%f"; out in the order X, W, Y, H.
int ReadTextRect(FILE *file, f32 rect[4]);
// " r=%u g=%u b=%u a=%u", each at most 255.
int ReadTextColor(FILE *file, u8 rgba[4]);
// Skips to the next "s", which must begin "string=" and a double quote; the
// text runs to the next double quote (no escapes).
int ReadQuotedString(FILE *file, MenuWord &text);

// ---- Binary format ---------------------------------------------------------
int ReadBinaryTag(FILE *file, u32 *code);
int ReadBinaryU32(FILE *file, u32 *value);
int ReadBinaryF32(FILE *file, f32 *value);
int ReadBinaryU8(FILE *file, u8 *value);
// u32 length, then that many bytes; longer than 259 is refused unread.
int ReadBinaryString(FILE *file, MenuWord &text);
// Four f32: X, W, Y, H.
int ReadBinaryRect(FILE *file, f32 rect[4]);

class CmenuObject;

class CmenuFile {
 public:
  CmenuFile(FILE *file, u8 isText) : file(file), isText(isText) {}

  u8 IsText() const { return isText; }
  // "tag" or "bytecode", as the format's messages name them.
  const char *TagWord() const { return isText ? "tag" : "bytecode"; }

  // MenuTagRead; `code` is 0 for a text tag that is none of the 21.
  int ReadTag(u32 *code);
  // Fixed fields: `key` is the text format's key word (for instance "name=");
  // the binary format has the value alone.
  int ReadWord(const char *key, MenuWord &word);
  int ReadFloat(const char *key, f32 *value);
  int ReadUnsigned(const char *key, u32 *value);
  // True unless the text character is '0' / the binary byte is 0.
  int ReadFlag(const char *key, u8 *value);
  int ReadRect(f32 *x, f32 *w, f32 *y, f32 *h);
  int ReadColor(u8 rgba[4]);
  // A text of a sub-record: quoted after "string=", or a binary string.
  int ReadString(MenuWord &text);

  // Runs the object's reader for this format on the rest of the file.
  int LoadRecord(CmenuObject &object);

  // Shows `text` in a box captioned "<className>::LoadText error" (or
  // "::LoadBinary error") and returns 0, so a loader can `return Fail(...)`.
  // Every "#" in the text becomes the format's tag word: "Unknown #" reads
  // "Unknown tag" or "Unknown bytecode".
  int Fail(const char *className, const char *text) const;

 private:
  FILE *file;
  u8 isText;
};
