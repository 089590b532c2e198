/*
 * Keeps an editable character buffer with a pane (the first character shown), a cursor and one
 * selection, and redraws the text, cursor quad and selection quad through Refresh after each
 * change. Edits shift the selection, and deletions also shift the pane and cursor, so these stay
 * on the same characters. HitTest maps a point to a character by adding up glyph widths from the
 * pane.
 */
#include "Engine/ui/Textbox.h"

#include <algorithm>
#include <cstring>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dLayers.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/MenuFile.h"

// For a text box bit 2 means the cursor is shown, so a new box shows it until SetActive(0).
Ctextbox::Ctextbox(Cmenu *menu) : CmenuItem(menu) { flags |= kFlagActive; }

Ctextbox::~Ctextbox() {
  if (!layers) return;
  if (cursorGraphic) layers->Remove(cursorGraphic, 0);
  if (selectionGraphic) layers->Remove(selectionGraphic, 0);
  if (text) layers->Remove(text, 0);
}

int Ctextbox::Init(const TextboxDescription &d) {
  if (d.maxCharCount > kMaxCharCount) return 0;
  if (!InitBase(d.name, d.textureName, d.x, d.w, d.y, d.h, d.focusable)) return 0;
  textWidthToHeight = d.textWidthToHeight;
  maxCharCount = d.maxCharCount;
  // One byte more than the limit, all zero, so the text stays terminated even when the box is
  // full.
  buffer.assign(maxCharCount + 1, 0);
  length = pane = cursor = selectionStart = selectionLength = 0;
  cursorGraphic = layers->Create2dGraphic(0, 0, 0, 0, 0);
  if (!cursorGraphic || !cursorGraphic->SetTexture(d.cursorTextureName, 0, 0)) return 0;
  selectionGraphic = layers->Create2dGraphic(0, 0, 0, 0, 0);
  if (!selectionGraphic || !selectionGraphic->SetTexture(d.selectionTextureName, 0, 0)) return 0;
  f32 x, w, y, h;
  GetScreenRect(&x, &w, &y, &h);
  ScreenRect rect;
  rect.left = x;
  rect.right = x + w;
  rect.top = y;
  rect.bottom = y + h;
  text = layers->Create2dText(0, rect, textWidthToHeight, "", C2dText::kDrawNow);
  if (!text) return 0;
  text->SetColor(d.r, d.g, d.b);
  text->SetAlpha(d.a);
  SetVisible(MenuIsActive());
  return 1;
}

int Ctextbox::SetPane(u32 i) {
  // 0 is always allowed, even for an empty text; otherwise the pane must fall on a character: with
  // 5 characters, 0 to 4.
  if (i != 0 && i >= length) return 0;
  pane = i;
  Refresh();
  return 1;
}

int Ctextbox::SetCursor(u32 i) {
  // The cursor may sit just past the last character but never at maxCharCount: with a limit of 8
  // and 8 characters, 8 is refused.
  if (i > length || i == maxCharCount) return 0;
  cursor = i;
  Refresh();
  return 1;
}

int Ctextbox::GetChar(u32 i, char *c) const {
  if (i >= length || !c) return 0;
  *c = buffer[i];
  return 1;
}

int Ctextbox::GetString(u32 i, char *out, u32 *n) const {
  // i == length is allowed and gives an empty string; out needs room for *n characters and the
  // terminator.
  if (i > length || !out || !n) return 0;
  *n = std::min(*n, length - i);
  std::memcpy(out, buffer.data() + i, *n);
  out[*n] = 0;
  return 1;
}

int Ctextbox::InsertChar(u32 i, char c, u8 insert) {
  if (i > length) return 0;
  // Overwriting only applies inside the text; at i == length the character is appended like an
  // insert.
  if (!insert && i < length) {
    buffer[i] = c;
    Refresh();
    return 1;
  }
  if (length == maxCharCount) return 0;
  std::memmove(buffer.data() + i + 1, buffer.data() + i, length - i);
  buffer[i] = c;
  ++length;
  buffer[length] = 0;
  // A character inserted before the selection shifts it; one inserted at or inside it widens it.
  // Example: selection at 2 of length 3: an insert at 1 gives start 3, an insert at 3 gives length
  // 4.
  if (selectionLength) {
    if (selectionStart > i)
      ++selectionStart;
    else if (i < selectionStart + selectionLength)
      ++selectionLength;
  }
  Refresh();
  return 1;
}

// Needs i < length. Removes one character and keeps pane, cursor and selection on the characters
// they marked; a pane at 0 stays at 0.
void Ctextbox::FollowDeletion(u32 i) {
  std::memmove(buffer.data() + i, buffer.data() + i + 1, length - i - 1);
  --length;
  buffer[length] = 0;
  if (pane != 0 && pane >= i) --pane;
  if (cursor > i) --cursor;
  if (selectionLength) {
    if (selectionStart > i)
      --selectionStart;
    else if (i < selectionStart + selectionLength)
      --selectionLength;
  }
}

int Ctextbox::DeleteChar(u32 i) {
  if (i >= length) return 0;
  FollowDeletion(i);
  Refresh();
  return 1;
}

int Ctextbox::InsertString(u32 i, const char *source, u32 *n, u8 insert) {
  if (!source || !n || *n == 0 || i > length) return 0;
  // Clamped to *n and the source's length, to the room after i, and in insert mode to the free
  // space. Example: limit 10, length 8, i 3, "hello" with *n 5 gives 5, 5, then 2, so "he" goes in
  // and *n becomes 2.
  u32 count = std::min<u32>(*n, static_cast<u32>(std::strlen(source)));
  count = std::min(count, maxCharCount - i);
  if (insert) {
    count = std::min(count, maxCharCount - length);
    std::memmove(buffer.data() + i + count, buffer.data() + i, length - i);
    length += count;
    if (selectionLength && count) {
      if (selectionStart > i)
        selectionStart += count;
      else if (i < selectionStart + selectionLength)
        selectionLength += count;
    }
  }
  std::memcpy(buffer.data() + i, source, count);
  buffer[length] = 0;
  *n = count;
  Refresh();
  return 1;
}

int Ctextbox::DeleteString(u32 i, u32 *n) {
  if (!n || *n == 0 || i >= length) return 0;
  *n = std::min(*n, length - i);
  // Each pass removes the character now at i, so *n passes remove the run from i on and adjust the
  // marks once per character.
  for (u32 k = 0; k < *n; ++k) FollowDeletion(i);
  Refresh();
  return 1;
}

int Ctextbox::Select(u32 i, u32 *n) {
  if (!n || *n == 0 || i >= length) return 0;
  *n = std::min(*n, length - i);
  selectionStart = i;
  selectionLength = *n;
  Refresh();
  return 1;
}

int Ctextbox::SelectChar(u32 i) {
  u32 one = 1;
  return Select(i, &one);
}

void Ctextbox::ClearSelection() {
  selectionLength = 0;
  Refresh();
}

int Ctextbox::GetSelectionStart(u32 *i) const {
  if (!selectionLength) return 0;
  *i = selectionStart;
  return 1;
}

int Ctextbox::GetSelectedString(char *out, u32 *n) const {
  if (!selectionLength || !out || !n) return 0;
  *n = std::min(*n, selectionLength);
  std::memcpy(out, buffer.data() + selectionStart, *n);
  out[*n] = 0;
  return 1;
}

void Ctextbox::SetActive(u8 b) {
  if (b)
    flags |= kFlagActive;
  else
    flags &= ~kFlagActive;
  Refresh();
}

f32 Ctextbox::CharWidth(u32 i) const {
  f32 w = 0;
  if (text) text->GetCharWidth(static_cast<unsigned char>(buffer[i]), &w);
  return w;
}

void Ctextbox::Refresh() {
  if (!background || !text || !cursorGraphic || !selectionGraphic) return;
  // While the menu is inactive only the cursor and selection quads are hidden; the text is left as
  // it is.
  if (!MenuIsActive()) {
    cursorGraphic->SetVisible(0);
    selectionGraphic->SetVisible(0);
    return;
  }
  text->SetText(buffer.data() + std::min(pane, length));

  const ScreenRect box = background->GetRect();
  f32 bx, by, bw, bh;
  background->GetPosition(bx, by);
  background->GetSize(bw, bh);
  const f32 right = bx + bw;

  cursorGraphic->SetVisible(0);
  // The cursor is drawn only at or after the pane; its x is bx plus the widths from the pane up to
  // it. Example: pane 2, cursor 5, glyphs 0.01 wide: bx + 0.03.
  if (IsActive() && pane <= cursor) {
    f32 x = bx;
    for (u32 k = pane; k < cursor && k < length; ++k) x += CharWidth(k);
    // On a character the cursor takes that glyph's width; at the end of the text, the text's draw
    // width.
    const f32 w = cursor < length ? CharWidth(cursor) : text->GetDrawWidth();
    // A cursor starting at or past the right edge stays hidden; one starting inside is clipped to
    // the box.
    if (x < right) {
      cursorGraphic->SetPosition(x, by);
      cursorGraphic->SetSize(w, bh);
      cursorGraphic->Clip(box);
      cursorGraphic->SetVisible(1);
    }
  }

  selectionGraphic->SetVisible(0);
  const u32 selectionEnd = selectionStart + selectionLength;
  // Only the part of the selection from the pane on is drawn, and its width is cut at the box's
  // right edge with min instead of Clip.
  if (selectionLength && selectionEnd > pane) {
    const u32 first = std::max(selectionStart, pane);
    f32 x = bx;
    for (u32 k = pane; k < first; ++k) x += CharWidth(k);
    if (x < right) {
      f32 w = 0;
      for (u32 k = first; k < selectionEnd && k < length; ++k) w += CharWidth(k);
      w = std::min(w, right - x);
      selectionGraphic->SetPosition(x, by);
      selectionGraphic->SetSize(w, bh);
      selectionGraphic->SetVisible(1);
    }
  }
}

int Ctextbox::HitTest(const ScreenPoint &point, u32 *index) const {
  if (!background || !index || !background->Contains(point)) return 0;
  f32 bx, by;
  background->GetPosition(bx, by);
  f32 x = bx;
  for (u32 k = pane; k < length; ++k) {
    const f32 w = CharWidth(k);
    // Half-open spans, so a point on a boundary belongs to the right-hand character; a point
    // beyond the last character finds none.
    if (point.x >= x && point.x < x + w) {
      *index = k;
      return 1;
    }
    x += w;
  }
  return 0;
}

void Ctextbox::SetDepth(f32 d) {
  // Each part is one step nearer than the one before, so the cursor is drawn over the selection,
  // the selection over the text and the text over the background.
  if (background) background->SetDepth(d - 1.0f, 0);
  if (text) text->SetDepth(d - 2.0f, 0);
  if (selectionGraphic) selectionGraphic->SetDepth(d - 3.0f, 0);
  if (cursorGraphic) cursorGraphic->SetDepth(d - 4.0f, 0);
}

void Ctextbox::Move(f32 dx, f32 dy) {
  if (background) background->Move(dx, dy);
  if (text) text->Move(dx, dy);
  if (selectionGraphic) selectionGraphic->Move(dx, dy);
  if (cursorGraphic) cursorGraphic->Move(dx, dy);
}

void Ctextbox::SetVisible(u8 b) {
  if (background) background->SetVisible(b);
  if (text) text->SetVisible(b);
  Refresh();
}

int Ctextbox::LoadText(FILE *file) {
  CmenuFile in(file, 1);
  return Load(in);
}

int Ctextbox::LoadBinary(FILE *file) {
  CmenuFile in(file, 0);
  return Load(in);
}

int Ctextbox::Load(CmenuFile &file) {
  static constexpr const char *kClass = "Ctextbox";
  MenuWord itemName, textureName, selectionName, cursorName;
  TextboxDescription d;
  u8 rgba[4];
  // Fixed fields in order; highlightTexName is the selection quad's texture and ReadColor gives r,
  // g, b, a.
  if (!file.ReadWord("name=", itemName) || !file.ReadWord("texName=", textureName) ||
      !file.ReadWord("highlightTexName=", selectionName) || !file.ReadWord("cursorTexName=", cursorName) ||
      !file.ReadRect(&d.x, &d.w, &d.y, &d.h) || !file.ReadUnsigned("maxCharCount=", &d.maxCharCount) ||
      !file.ReadFloat("textWidthToHeight=", &d.textWidthToHeight) || !file.ReadColor(rgba) ||
      !file.ReadFlag("focusable=", &d.focusable))
    return file.Fail(kClass, "Format error");
  d.name = itemName;
  d.textureName = textureName;
  d.cursorTextureName = cursorName;
  d.selectionTextureName = selectionName;
  d.r = rgba[0];
  d.g = rgba[1];
  d.b = rgba[2];
  d.a = rgba[3];
  if (!Init(d)) return file.Fail(kClass, "Format error");

  // Each flag lets its sub-record appear once. PANE, CURSOR and SELECTION also need STRING before
  // them, and their values are checked against the text's length.
  bool stringRead = false, paneRead = false, cursorRead = false, selectionRead = false;
  for (;;) {
    u32 tag;
    const int r = file.ReadTag(&tag);
    if (r == kTagEnd) return file.Fail(kClass, "Error reading file");
    if (r == kTagMalformed) return file.Fail(kClass, "Unknown #");
    switch (tag) {
      case MenuTag::kTextboxEnd:
        return 1;
      case MenuTag::kString: {
        if (stringRead) return file.Fail(kClass, "Limit of one STRING # exceeded");
        stringRead = true;
        MenuWord value;
        if (!file.ReadString(value)) return file.Fail(kClass, "Format error");
        // Overwriting at 0: the box is filled by the front end after loading,
        // and a text put here as well would end up in the box twice.
        u32 n = static_cast<u32>(std::strlen(value));
        if (n) InsertString(0, value, &n, 0);
        break;
      }
      case MenuTag::kPane: {
        if (!stringRead) return file.Fail(kClass, "Missing STRING # before PANE #");
        if (paneRead) return file.Fail(kClass, "Limit of one PANE # exceeded");
        paneRead = true;
        u32 v;
        if (!file.ReadUnsigned("paneOffset=", &v) || !SetPane(v)) return file.Fail(kClass, "Format error");
        break;
      }
      case MenuTag::kCursor: {
        if (!stringRead) return file.Fail(kClass, "Missing STRING # before CURSOR #");
        if (cursorRead) return file.Fail(kClass, "Limit of one CURSOR # exceeded");
        cursorRead = true;
        u32 v;
        if (!file.ReadUnsigned("cursorOffset=", &v) || !SetCursor(v)) return file.Fail(kClass, "Format error");
        break;
      }
      case MenuTag::kSelection: {
        if (!stringRead) return file.Fail(kClass, "Missing STRING # before SELECTION #");
        if (selectionRead) return file.Fail(kClass, "Limit of one SELECTION # exceeded");
        selectionRead = true;
        u32 v, range;
        if (!file.ReadUnsigned("selectOffset=", &v) || !file.ReadUnsigned("selectRange=", &range) ||
            !Select(v, &range))
          return file.Fail(kClass, "Format error");
        break;
      }
      // A text tag that is none of the 21 arrives as code 0 and ends here, as do the closing tags
      // of other records.
      default:
        return file.Fail(kClass, "Unknown #");
    }
  }
}
