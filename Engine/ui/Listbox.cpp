/*
 * Keeps a list of items and a fixed set of on-screen lines, each line being one highlight quad and
 * one text created by Init. Changes to item texts, selection, order or count, to the top item, and
 * to visibility all call Refresh. Refresh shows item topItem + i on line i and hides lines that
 * have no item. Load reads the header in a fixed order, builds the lines through Init, then
 * appends ITEM entries until the list-box end tag. A press on a shown line calls onClick with the
 * absolute item index; selection changes only through the Set calls.
 */
#include "Engine/ui/Listbox.h"

#include <algorithm>
#include <cstring>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dLayers.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/MenuFile.h"

Clistbox::Clistbox(Cmenu *menu) : CmenuItem(menu) {}

Clistbox::~Clistbox() {
  // Each part of a line is removed from the layers that created it.
  if (!layers) return;
  for (Line &line : lines) {
    if (line.highlight) layers->Remove(line.highlight, 0);
    if (line.text) layers->Remove(line.text, 0);
  }
}

int Clistbox::Init(const ListboxDescription &d) {
  // The line count is checked before InitBase, so a bad count creates nothing.
  if (d.maxItemsToDisplay == 0 || d.maxItemsToDisplay > kMaxLines) return 0;
  if (!InitBase(d.name, d.textureName, d.x, d.w, d.y, d.h, d.focusable)) return 0;
  maxItemsToDisplay = d.maxItemsToDisplay;
  textWidthToHeight = d.textWidthToHeight;
  color[0] = d.r;
  color[1] = d.g;
  color[2] = d.b;
  color[3] = d.a;
  f32 x, w, y, h;
  GetScreenRect(&x, &w, &y, &h);
  const f32 lineHeight = h / static_cast<f32>(maxItemsToDisplay);
  lines.reserve(maxItemsToDisplay);
  for (u32 i = 0; i < maxItemsToDisplay; ++i) {
    Line line;
    const f32 top = y + static_cast<f32>(i) * lineHeight;
    line.highlight = layers->Create2dGraphic(0, w, lineHeight, x, top);
    // A highlight whose texture fails is removed here; lines already pushed are left for the
    // destructor to remove.
    if (line.highlight && !line.highlight->SetTexture(d.highlightTextureName, 0, 0)) {
      layers->Remove(line.highlight, 0);
      return 0;
    }
    if (!line.highlight) return 0;
    ScreenRect rect;
    rect.left = x;
    rect.right = x + w;
    rect.top = top;
    rect.bottom = top + lineHeight;
    line.text = layers->Create2dText(0, rect, textWidthToHeight, "", C2dText::kDrawNow);
    if (!line.text) {
      layers->Remove(line.highlight, 0);
      return 0;
    }
    line.text->SetColor(color[0], color[1], color[2]);
    line.text->SetAlpha(color[3]);
    // A line is pushed only when both its parts exist, so Refresh, SetDepth and Move can use
    // highlight and text without checks.
    lines.push_back(line);
  }
  SetVisible(MenuIsActive());
  return 1;
}

void Clistbox::Refresh() {
  const u32 count = static_cast<u32>(items.size());
  // Counts the lines that have an item. For example, 12 items with top 8 on 5 lines shows min(5,
  // 4) = 4. An inactive menu, or a top at or past the end, shows none.
  const u32 shown = MenuIsActive() && topItem < count ? std::min(maxItemsToDisplay, count - topItem) : 0;
  for (u32 i = 0; i < lines.size(); ++i) {
    Line &line = lines[i];
    if (i < shown) {
      const ListboxItem &item = items[topItem + i];
      // The highlight follows the item's selection, so scrolling moves it with the item.
      line.highlight->SetVisible(item.selected);
      line.text->SetVisible(1);
      line.text->SetText(item.text.c_str());
      // A row is read to its end (a server's course comes last), so a long
      // one is narrowed rather than cut, and ends short of the box's rim.
      line.text->NarrowToFit(kRowShare);
    } else {
      line.highlight->SetVisible(0);
      line.text->SetVisible(0);
    }
  }
}

int Clistbox::IsItemSelected(u32 i, u8 *b) const {
  if (i >= items.size()) return 0;
  *b = items[i].selected;
  return 1;
}

int Clistbox::SetTopItem(u32 i) {
  if (i >= items.size()) return 0;
  topItem = i;
  Refresh();
  return 1;
}

int Clistbox::GetItemText(u32 i, char *buffer, u32 bufferSize) const {
  if (i >= items.size() || !buffer || bufferSize == 0) return 0;
  std::strncpy(buffer, items[i].text.c_str(), bufferSize - 1);
  buffer[bufferSize - 1] = 0;
  return 1;
}

int Clistbox::SetItemText(u32 i, const char *text) {
  if (i >= items.size() || !text) return 0;
  items[i].text = text;
  Refresh();
  return 1;
}

int Clistbox::GetItemValue(u32 i, u32 *v) const {
  if (i >= items.size()) return 0;
  *v = items[i].value;
  return 1;
}

int Clistbox::SetItemValue(u32 i, u32 v) {
  if (i >= items.size()) return 0;
  items[i].value = v;
  return 1;
}

C2dGraphic *Clistbox::GetLineGraphic(u32 line) const { return line < lines.size() ? lines[line].highlight : nullptr; }

C2dText *Clistbox::GetLineText(u32 line) const { return line < lines.size() ? lines[line].text : nullptr; }

int Clistbox::SetItemSelected(u32 i, u8 b) {
  if (i >= items.size()) return 0;
  items[i].selected = b ? 1 : 0;
  Refresh();
  return 1;
}

int Clistbox::SetItemsSelected(u32 i, u32 *n, u8 b) {
  if (i >= items.size() || !n) return 0;
  *n = std::min<u32>(*n, static_cast<u32>(items.size()) - i);
  for (u32 k = 0; k < *n; ++k) items[i + k].selected = b ? 1 : 0;
  Refresh();
  return 1;
}

int Clistbox::AddItem(u32 i, const char *text, u32 value) {
  // i may equal the count, which appends the item.
  if (i > items.size() || !text) return 0;
  ListboxItem item;
  item.text = text;
  item.value = value;
  items.insert(items.begin() + i, std::move(item));
  Refresh();
  return 1;
}

void Clistbox::TopAfterRemoving(u32 i) {
  // Called before the erase, so the size still includes item i.
  const u32 last = static_cast<u32>(items.size()) - 1;
  // The top moves up when an item above it goes. When the top item is itself the last one and not
  // the first, it moves back one so it stays on an item. For example, with items 0..4 and top 4,
  // removing item 4 gives top 3; with top 2, removing item 0 gives top 1.
  if (topItem > i || (topItem == i && topItem != 0 && i == last)) --topItem;
}

int Clistbox::RemoveItem(u32 i) {
  if (i >= items.size()) return 0;
  TopAfterRemoving(i);
  items.erase(items.begin() + i);
  Refresh();
  return 1;
}

int Clistbox::RemoveItems(u32 i, u32 *n) {
  if (i >= items.size() || !n) return 0;
  *n = std::min<u32>(*n, static_cast<u32>(items.size()) - i);
  for (u32 k = 0; k < *n; ++k) {
    // Every erase is at the same i because the following items shift down; the top is adjusted per
    // item against the shrinking list.
    TopAfterRemoving(i);
    items.erase(items.begin() + i);
  }
  Refresh();
  return 1;
}

void Clistbox::ProcessInput(const MenuInput *input) {
  if (!input->button || pressed) return;
  const ScreenPoint point{input->x, input->y};
  const u32 count = static_cast<u32>(items.size());
  // Only lines that show an item can be hit.
  const u32 shown = topItem < count ? std::min(maxItemsToDisplay, count - topItem) : 0;
  for (u32 i = 0; i < shown; ++i) {
    if (lines[i].highlight->Contains(point)) {
      RunMenuCallback(onClick, this, MenuValueArg(static_cast<i32>(topItem + i)));
      return;
    }
  }
}

void Clistbox::SetDepth(f32 d) {
  if (background) background->SetDepth(d - 1.0f, 0);
  for (Line &line : lines) {
    line.text->SetDepth(d - 2.0f, 0);
    line.highlight->SetDepth(d - 3.0f, 0);
  }
}

void Clistbox::Move(f32 dx, f32 dy) {
  if (background) background->Move(dx, dy);
  for (Line &line : lines) {
    line.highlight->Move(dx, dy);
    line.text->Move(dx, dy);
  }
}

void Clistbox::SetVisible(u8 b) {
  if (background) background->SetVisible(b);
  // Lines are shown or hidden by Refresh from the menu's active state and the items, not from b.
  Refresh();
}

int Clistbox::LoadText(FILE *file) {
  CmenuFile in(file, 1);
  return Load(in);
}

int Clistbox::LoadBinary(FILE *file) {
  CmenuFile in(file, 0);
  return Load(in);
}

int Clistbox::Load(CmenuFile &file) {
  static constexpr const char *kClass = "Clistbox";
  MenuWord itemName, textureName, highlightName;
  ListboxDescription d;
  u8 rgba[4];
  if (!file.ReadWord("name=", itemName) || !file.ReadWord("texName=", textureName) ||
      !file.ReadWord("highlightTexName=", highlightName) || !file.ReadRect(&d.x, &d.w, &d.y, &d.h) ||
      !file.ReadUnsigned("maxItemsToDisplay=", &d.maxItemsToDisplay) ||
      !file.ReadFloat("textWidthToHeight=", &d.textWidthToHeight) || !file.ReadColor(rgba) ||
      !file.ReadFlag("focusable=", &d.focusable))
    return file.Fail(kClass, "Format error");
  d.name = itemName;
  d.textureName = textureName;
  d.highlightTextureName = highlightName;
  d.r = rgba[0];
  d.g = rgba[1];
  d.b = rgba[2];
  d.a = rgba[3];
  if (!Init(d)) return file.Fail(kClass, "Format error");

  for (;;) {
    u32 tag;
    const int r = file.ReadTag(&tag);
    if (r == kTagEnd) return file.Fail(kClass, "Error reading file");
    if (r == kTagMalformed) return file.Fail(kClass, "Unknown #");
    if (tag == MenuTag::kListboxEnd) return 1;
    if (tag != MenuTag::kItem) return file.Fail(kClass, "Unknown #");
    MenuWord text;
    u32 value;
    u8 selected;
    // Each ITEM is appended at the end, so the items keep their file order.
    const u32 at = static_cast<u32>(items.size());
    // The item is added before its selected flag is read, then marked through SetItemSelected at
    // the same index.
    if (!file.ReadString(text) || !file.ReadUnsigned("value=", &value) || !AddItem(at, text, value) ||
        !file.ReadFlag("selected=", &selected) || !SetItemSelected(at, selected))
      return file.Fail(kClass, "Format error");
  }
}
