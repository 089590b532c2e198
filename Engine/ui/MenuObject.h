// CmenuObject: what menus (Cmenu) and their widgets (CmenuItem) share.
//
// A name to be found by, a rectangle, a background quad in 2D layer 0, a word
// of flags and a buffer of user data. For a menu the rectangle is in screen
// fractions; for a widget it is in fractions of its menu's rectangle. The
// background is owned: it leaves layer 0 with the object.
//
// User data is a plain byte buffer the front end keeps its own records in
// (the main menu's state lives in the user data of "MainMenu"). It starts
// zeroed.
//
// Every class reads its own record of a menu file through LoadText and
// LoadBinary, so a file is a nesting of a chain, its menus and their widgets.
#pragma once
#include <cstdio>
#include <memory>

#include "Engine/ui/2dObject.h"
#include "Platform/types.h"

class C2dGraphic;
class C2dLayers;

class CmenuObject {
 public:
  // Flag bits. Bit 1: a widget can take the focus / a menu has a focused
  // widget. Bit 2: a menu is active / a text box shows its cursor.
  static constexpr u32 kFlagFocus = 1;
  static constexpr u32 kFlagActive = 2;
  static constexpr u32 kFlagDisabled = 4;
  // Names hold at most 63 characters.
  static constexpr u32 kNameSize = 64;

  explicit CmenuObject(C2dLayers *layers);
  virtual ~CmenuObject();
  CmenuObject(const CmenuObject &) = delete;
  CmenuObject &operator=(const CmenuObject &) = delete;

  // Read the object's record, after its opening tag, up to and including its
  // closing tag. 1 on success; a failure has already been shown to the user.
  virtual int LoadText(FILE *file) = 0;
  virtual int LoadBinary(FILE *file) = 0;
  // Smaller depths are drawn over larger ones.
  virtual void SetDepth(f32 d) = 0;
  // Forgets the pointer and button state seen so far.
  virtual void ResetInput() = 0;

  // A copy is kept; refused (0) for null or more than 63 characters.
  int SetName(const char *name);
  // Copies the name, cut to the buffer; 0 while unnamed.
  int GetName(char *buffer, u32 bufferSize) const;
  // Exact comparison; never true while unnamed.
  int IsNamed(const char *name) const;
  void GetRect(f32 *x, f32 *w, f32 *y, f32 *h) const;
  C2dGraphic *GetGraphic() const { return background; }
  // The background's hit test, edges inclusive; 0 without a background.
  int ContainsPoint(const ScreenPoint &point) const;

  int IsActive() const { return (flags & kFlagActive) != 0; }
  int IsDisabled() const { return (flags & kFlagDisabled) != 0; }
  void SetDisabled(u8 b);
  int IsFocusable() const { return (flags & kFlagFocus) != 0; }
  u32 GetFlags() const { return flags; }

  // Replaces the buffer by n zeroed bytes; n = 0 leaves none. 0 when it
  // cannot be allocated (the old buffer is gone either way).
  int AllocData(u32 n);
  // 0 (and null, 0) when there is no buffer.
  int GetData(void **data, u32 *size) const;
  int GetDataSize(u32 *size) const;
  // Copy into / out of the buffer at `offset`; 0 when offset >= size. The
  // length is cut to what is left of the buffer and written back.
  int WriteData(const void *source, u32 offset, u32 *length);
  int ReadData(void *destination, u32 offset, u32 *length) const;

  C2dLayers *GetLayers() const { return layers; }

 protected:
  char name[kNameSize] = {};
  u8 named = 0;
  u32 flags = 0;
  f32 X = 0, W = 0, Y = 0, H = 0;
  C2dGraphic *background = nullptr;
  C2dLayers *layers = nullptr;
  std::unique_ptr<u8[]> data;
  u32 dataSize = 0;
};
