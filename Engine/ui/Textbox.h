// Ctextbox: a one-line text field with a cursor and a selection.
//
// The box holds at most `maxCharCount` characters. It shows them from the
// pane (the first visible character) on; the cursor quad sits on the
// character at the cursor (or just past the text) and the selection quad
// covers the visible selected characters, both cut at the box's right edge.
// Flag 2 of the base is "cursor shown", on from the start.
//
// Indexes: the cursor may be anywhere from 0 to the length, but never at
// maxCharCount; the pane is 0 or below the length. Inserting and deleting
// keep the pane, the cursor and the selection on the same characters.
// Typing reaches the box through the front end's key callback, not through
// ProcessInput. Every change redraws (Refresh).
#pragma once
#include <vector>

#include "Engine/ui/MenuItem.h"
#include "Platform/types.h"

class C2dGraphic;
class C2dText;

struct TextboxDescription {
  const char *name = nullptr;
  const char *textureName = nullptr;
  const char *cursorTextureName = nullptr;
  const char *selectionTextureName = nullptr;
  f32 x = 0, w = 0, y = 0, h = 0;  // fractions of the menu's rect
  u32 maxCharCount = 0;            // at most kMaxCharCount
  f32 textWidthToHeight = 0;
  u8 r = 0, g = 0, b = 0, a = 255;  // text colour
  u8 focusable = 0;
};

class Ctextbox : public CmenuItem {
 public:
  // A one-line field; anything longer would not be a text box any more.
  static constexpr u32 kMaxCharCount = 1024;

  explicit Ctextbox(Cmenu *menu);
  ~Ctextbox() override;

  int Init(const TextboxDescription &description);

  // Refused when i is not 0 and not below the length.
  int SetPane(u32 i);
  u32 GetPane() const { return pane; }
  u32 GetCursor() const { return cursor; }
  // Refused past the length and at maxCharCount.
  int SetCursor(u32 i);
  u32 GetLength() const { return length; }
  u32 GetMaxCharCount() const { return maxCharCount; }
  int GetChar(u32 i, char *c) const;
  // Copies up to *n characters from i into buffer (which holds *n + 1) and
  // terminates it; *n becomes the count copied. i may be the length (nothing).
  int GetString(u32 i, char *buffer, u32 *n) const;
  // insert = 1 pushes the rest right (refused when full); insert = 0
  // replaces the character at i, or appends at the end.
  int InsertChar(u32 i, char c, u8 insert);
  int DeleteChar(u32 i);
  // Up to *n characters of text at i (cut to the text, the room from i, and
  // in insert mode the free room); *n becomes the count. Overwriting never
  // makes the text longer.
  int InsertString(u32 i, const char *text, u32 *n, u8 insert);
  // *n characters from i (cut to the text), as *n single deletions.
  int DeleteString(u32 i, u32 *n);
  int SelectChar(u32 i);
  int Select(u32 i, u32 *n);
  void ClearSelection();
  // 0 while nothing is selected.
  int GetSelectionStart(u32 *i) const;
  void GetSelectionLength(u32 *n) const { *n = selectionLength; }
  // Like GetString for the selection.
  int GetSelectedString(char *buffer, u32 *n) const;
  // Cursor shown.
  void SetActive(u8 b);
  // The character under the point, walking from the pane; 0 outside the box
  // or past the last character.
  int HitTest(const ScreenPoint &point, u32 *index) const;

  C2dGraphic *GetCursorGraphic() const { return cursorGraphic; }
  C2dGraphic *GetSelectionGraphic() const { return selectionGraphic; }
  C2dText *GetText() const { return text; }
  const char *GetBuffer() const { return buffer.data(); }

  int LoadText(FILE *file) override;
  int LoadBinary(FILE *file) override;
  // Background d - 1, text d - 2, selection d - 3, cursor d - 4.
  void SetDepth(f32 d) override;
  void ResetInput() override { ResetItemInput(); }
  void Move(f32 dx, f32 dy) override;
  void SetVisible(u8 b) override;
  void ProcessInput(const MenuInput *) override {}
  int GetType() const override { return kMenuTextbox; }

  // Places the text, the cursor and the selection for the current state.
  void Refresh();

 private:
  int Load(CmenuFile &file);
  f32 CharWidth(u32 i) const;
  // The pane, cursor and selection after deleting the character at i.
  void FollowDeletion(u32 i);

  std::vector<char> buffer;  // maxCharCount + 1
  u32 pane = 0;
  u32 cursor = 0;
  f32 textWidthToHeight = 0;
  u32 length = 0;
  u32 maxCharCount = 0;
  u32 selectionStart = 0;
  u32 selectionLength = 0;
  C2dGraphic *cursorGraphic = nullptr;
  C2dGraphic *selectionGraphic = nullptr;
  C2dText *text = nullptr;
};
