/*
 * Builds a menu button from a description or from a menu file, and keeps its label text in step
 * with the background quad. Load reads the header fields in a fixed order and hands them to Init.
 * It then accepts at most one STRING tag before the button's end tag. SetString always stores the
 * label, but it only reaches the screen through the text object that Init creates. Depth, movement
 * and visibility are passed on to both the background and the text.
 */
#include "Engine/ui/Button.h"

#include <cstring>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dLayers.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/MenuFile.h"

Cbutton::Cbutton(Cmenu *menu) : CmenuItem(menu) {}

Cbutton::~Cbutton() {
  // The label text is created in layers by Init, so it is removed there; if InitBase failed, text
  // stays null and nothing is removed.
  if (text && layers) layers->Remove(text, 0);
}

int Cbutton::Init(const ButtonDescription &d) {
  if (!InitBase(d.name, d.textureName, d.x, d.w, d.y, d.h, d.focusable)) return 0;
  textWidthToHeight = d.textWidthToHeight;
  f32 x, w, y, h;
  // The text's rect is the button's own screen rect, so the label covers the same area as the
  // background.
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
  // A button built while its menu is inactive starts hidden.
  SetVisible(MenuIsActive());
  return 1;
}

void Cbutton::SetString(const char *newLabel) {
  // The label is cleared first, so a null label leaves the button with no label and an empty text
  // rather than the old one.
  label.clear();
  hasLabel = 0;
  if (text) text->SetText("");
  if (!newLabel) return;
  label = newLabel;
  hasLabel = 1;
  if (text) text->SetText(label.c_str());
}

int Cbutton::GetString(char *buffer, u32 bufferSize) const {
  if (!hasLabel || !buffer || bufferSize == 0) return 0;
  // Copies at most bufferSize - 1 characters, and the next line terminates the copy, so a 1-byte
  // buffer gets an empty string and the call still returns 1.
  std::strncpy(buffer, label.c_str(), bufferSize - 1);
  buffer[bufferSize - 1] = 0;
  return 1;
}

void Cbutton::SetDepth(f32 d) {
  if (background) background->SetDepth(d - 1.0f, 0);
  if (text) text->SetDepth(d - 2.0f, 0);
}

void Cbutton::Move(f32 dx, f32 dy) {
  if (background) background->Move(dx, dy);
  if (text) text->Move(dx, dy);
}

void Cbutton::SetVisible(u8 b) {
  if (background) background->SetVisible(b);
  if (text) text->SetVisible(b);
}

int Cbutton::LoadText(FILE *file) {
  CmenuFile in(file, 1);
  return Load(in);
}

int Cbutton::LoadBinary(FILE *file) {
  CmenuFile in(file, 0);
  return Load(in);
}

int Cbutton::Load(CmenuFile &file) {
  static constexpr const char *kClass = "Cbutton";
  MenuWord itemName, textureName;
  ButtonDescription d;
  u8 rgba[4];
  // A field that is missing, malformed or out of order fails the whole load.
  if (!file.ReadWord("name=", itemName) || !file.ReadWord("texName=", textureName) ||
      !file.ReadRect(&d.x, &d.w, &d.y, &d.h) || !file.ReadFloat("textWidthToHeight=", &d.textWidthToHeight) ||
      !file.ReadColor(rgba) || !file.ReadFlag("focusable=", &d.focusable))
    return file.Fail(kClass, "Format error");
  d.name = itemName;
  d.textureName = textureName;
  d.r = rgba[0];
  d.g = rgba[1];
  d.b = rgba[2];
  d.a = rgba[3];
  // Init can fail after a well-formed header, for instance when InitBase or the text creation
  // fails; this is reported as a format error too.
  if (!Init(d)) return file.Fail(kClass, "Format error");

  bool stringRead = false;
  for (;;) {
    u32 tag;
    const int r = file.ReadTag(&tag);
    // Reaching the end of the file before the end tag is an error, so a button must be closed.
    if (r == kTagEnd) return file.Fail(kClass, "Error reading file");
    if (r == kTagMalformed) return file.Fail(kClass, "Unknown #");
    if (tag == MenuTag::kButtonEnd) return 1;
    if (tag != MenuTag::kString) return file.Fail(kClass, "Unknown #");
    // A second STRING tag is refused rather than replacing the first label.
    if (stringRead) return file.Fail(kClass, "Limit of one STRING # exceeded");
    stringRead = true;
    MenuWord value;
    if (!file.ReadString(value)) return file.Fail(kClass, "Format error");
    SetString(value);
  }
}
