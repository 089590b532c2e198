// Clistbox: a list of texts shown a few lines at a time.
//
// The box is cut into `maxItemsToDisplay` lines of equal height; line i shows
// item (top item + i) with its highlight quad visible while that item is
// selected; a text too long for its line is drawn narrower so that it ends
// inside the box, short of its rim. Lines past the last item are hidden, and
// so is everything while the menu is not active. Pressing on a shown line
// calls the click callback with the item's index; selecting is left to that
// callback.
#pragma once
#include <string>
#include <vector>

#include "Engine/ui/MenuItem.h"
#include "Platform/types.h"

class C2dGraphic;
class C2dText;

struct ListboxItem {
  std::string text;
  u32 value = 0;
  u8 selected = 0;
};

struct ListboxDescription {
  const char *name = nullptr;
  const char *textureName = nullptr;
  const char *highlightTextureName = nullptr;
  f32 x = 0, w = 0, y = 0, h = 0;  // fractions of the menu's rect
  u32 maxItemsToDisplay = 0;       // 1 to kMaxLines
  f32 textWidthToHeight = 0;
  u8 r = 0, g = 0, b = 0, a = 255;  // text colour
  u8 focusable = 0;
};

class Clistbox : public CmenuItem {
 public:
  // Each line is a quad and a text of its own; no screen needs more.
  static constexpr u32 kMaxLines = 64;
  // The most of its line's width a text may take.
  static constexpr f32 kRowShare = 0.96f;

  explicit Clistbox(Cmenu *menu);
  ~Clistbox() override;

  // Background and the lines; refused for 0 lines or more than kMaxLines.
  int Init(const ListboxDescription &description);

  // Every index-taking operation refuses (0, no change) an index that is not
  // below the item count; AddItem one above it.
  void GetItemCount(u32 *n) const { *n = static_cast<u32>(items.size()); }
  int IsItemSelected(u32 i, u8 *b) const;
  u32 GetTopItem() const { return topItem; }
  int SetTopItem(u32 i);
  // Copies the item's text, cut to the buffer.
  int GetItemText(u32 i, char *buffer, u32 bufferSize) const;
  int SetItemText(u32 i, const char *text);
  int GetItemValue(u32 i, u32 *v) const;
  int SetItemValue(u32 i, u32 v);
  // Null for a line at or past maxItemsToDisplay.
  C2dGraphic *GetLineGraphic(u32 line) const;
  C2dText *GetLineText(u32 line) const;
  int SetItemSelected(u32 i, u8 b);
  // n items from i, n cut to those there are and written back.
  int SetItemsSelected(u32 i, u32 *n, u8 b);
  // Inserts at i (0..count), not selected.
  int AddItem(u32 i, const char *text, u32 value);
  // The top item follows the items above it and never stays past the last one.
  int RemoveItem(u32 i);
  int RemoveItems(u32 i, u32 *n);
  void SetCallback(MenuItemCallback cb) { onClick = cb; }
  u32 GetMaxItemsToDisplay() const { return maxItemsToDisplay; }

  int LoadText(FILE *file) override;
  int LoadBinary(FILE *file) override;
  // Background at d - 1, line texts at d - 2, highlights at d - 3.
  void SetDepth(f32 d) override;
  void ResetInput() override { ResetItemInput(); }
  void Move(f32 dx, f32 dy) override;
  void SetVisible(u8 b) override;
  // The button down over a shown line, while the box is not pressed, clicks
  // that line's item.
  void ProcessInput(const MenuInput *input) override;
  int GetType() const override { return kMenuListbox; }

 private:
  struct Line {
    C2dGraphic *highlight = nullptr;
    C2dText *text = nullptr;
  };

  int Load(CmenuFile &file);
  // Brings the lines up to date with the items.
  void Refresh();
  // The top item's share of removing item i.
  void TopAfterRemoving(u32 i);

  std::vector<ListboxItem> items;
  u32 topItem = 0;
  u32 maxItemsToDisplay = 0;
  f32 textWidthToHeight = 0;
  u8 color[4] = {0, 0, 0, 255};
  std::vector<Line> lines;
  MenuItemCallback onClick = nullptr;
};
