// Cbutton: a push button: a textured quad with a one-line label over it.
//
// A button does nothing with the input itself; it acts through the menu's
// events and the callbacks the front end binds to them (a click is the
// release event; hover effects swap the face texture in the over/out
// callbacks).
#pragma once
#include <string>

#include "Engine/ui/MenuItem.h"
#include "Platform/types.h"

class C2dText;

struct ButtonDescription {
  const char *name = nullptr;
  const char *textureName = nullptr;
  f32 x = 0, w = 0, y = 0, h = 0;  // fractions of the menu's rect
  f32 textWidthToHeight = 0;
  u8 r = 0, g = 0, b = 0, a = 255;  // label colour
  u8 focusable = 0;
};

class Cbutton : public CmenuItem {
 public:
  explicit Cbutton(Cmenu *menu);
  ~Cbutton() override;

  // Background and an empty label in the description's colour; hidden
  // unless the menu is active. 0 on any failure.
  int Init(const ButtonDescription &description);

  // Replaces the label; null leaves it empty. The label is shown as it
  // stands (a "%" in it is a percent sign).
  void SetString(const char *newLabel);
  // Copies the label, cut to the buffer; 0 when there is none.
  int GetString(char *buffer, u32 bufferSize) const;
  C2dText *GetText() const { return text; }

  int LoadText(FILE *file) override;
  int LoadBinary(FILE *file) override;
  // Background at d - 1, label at d - 2.
  void SetDepth(f32 d) override;
  void ResetInput() override { ResetItemInput(); }
  void Move(f32 dx, f32 dy) override;
  void SetVisible(u8 b) override;
  void ProcessInput(const MenuInput *) override {}
  int GetType() const override { return kMenuButton; }

 private:
  int Load(CmenuFile &file);

  std::string label;
  u8 hasLabel = 0;
  f32 textWidthToHeight = 0;
  C2dText *text = nullptr;
};
