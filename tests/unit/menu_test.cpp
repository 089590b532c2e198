// Menus and menu chains on the headless 2D layer: stacking and depths,
// activation with its events, routing a step's pointer and keys to the top
// menu and its widgets, focus, user data and placement checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuItem.h"
#include "support/menu_fixture.h"

namespace {

std::vector<std::string> g_events;

std::string NameOf(CmenuObject *o) {
  char name[CmenuObject::kNameSize];
  return o->GetName(name, sizeof name) ? name : "?";
}
int LogInput(CmenuObject *o, const char *what) {
  g_events.push_back(NameOf(o) + ":" + what);
  return 1;
}
int LogValue(CmenuObject *o, const char *what, i32 v) {
  g_events.push_back(NameOf(o) + ":" + what + ":" + std::to_string(v));
  return 1;
}
int OnPress(CmenuObject *o, MenuEventArg) { return LogInput(o, "press"); }
int OnRelease(CmenuObject *o, MenuEventArg) { return LogInput(o, "release"); }
int OnOver(CmenuObject *o, MenuEventArg) { return LogInput(o, "over"); }
int OnOut(CmenuObject *o, MenuEventArg) { return LogInput(o, "out"); }
int OnMove(CmenuObject *o, MenuEventArg) { return LogInput(o, "move"); }
int OnDrag(CmenuObject *o, MenuEventArg) { return LogInput(o, "drag"); }
int OnKey(CmenuObject *o, MenuEventArg a) { return LogValue(o, "key", a.value); }
int OnFocus(CmenuObject *o, MenuEventArg a) { return LogValue(o, "focus", a.value); }
int OnTop(CmenuObject *o, MenuEventArg a) { return LogValue(o, "top", a.value); }
int OnShow(CmenuObject *o, MenuEventArg a) { return LogValue(o, "shown", a.value); }

std::string MenuText(const std::string &name, f32 x, f32 y, f32 w, f32 h, const std::string &widgets = "") {
  return "<MENU> name=" + name + " texName=menu.png X=" + std::to_string(x) + " Y=" + std::to_string(y) +
         " W=" + std::to_string(w) + " H=" + std::to_string(h) + "\n" + widgets + "</MENU>\n";
}

std::string ButtonText(const std::string &name, f32 x, f32 y, f32 w, f32 h, int focusable = 1) {
  return "  <BUTTON> name=" + name + " texName=button.png X=" + std::to_string(x) + " Y=" + std::to_string(y) +
         " W=" + std::to_string(w) + " H=" + std::to_string(h) +
         " textWidthToHeight=0.5 r=255 g=255 b=255 a=255 focusable=" + std::to_string(focusable) +
         " </BUTTON>\n";
}

void BindItem(CmenuItem *item) {
  item->SetPressCallback(OnPress);
  item->SetReleaseCallback(OnRelease);
  item->SetMouseOverCallback(OnOver);
  item->SetMouseOutCallback(OnOut);
  item->SetMoveCallback(OnMove);
  item->SetDragCallback(OnDrag);
  item->SetKeyCallback(OnKey);
  item->SetFocusCallback(OnFocus);
}

void BindMenu(Cmenu *menu) {
  menu->SetPressCallback(OnPress);
  menu->SetReleaseCallback(OnRelease);
  menu->SetMoveCallback(OnMove);
  menu->SetDragCallback(OnDrag);
  menu->SetTopCallback(OnTop);
  menu->SetShowCallback(OnShow);
  for (u32 i = 0; i < menu->GetItemCount(); ++i) BindItem(menu->GetItemAt(i));
}

f32 DepthOf(const Cmenu *m) { return m->GetGraphic()->GetDepth(); }

class MenuTest : public fixture::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    g_events.clear();
  }
  // One step of input into the chain.
  void Step(f32 x, f32 y, u8 button, std::vector<i32> keys = {}) {
    MenuInput in;
    in.x = x;
    in.y = y;
    in.button = button;
    chain->ProcessInput(&in, static_cast<u32>(keys.size()), keys.data());
  }
};

TEST_F(MenuTest, ActiveMenusStackFiveApartWithTheTopMenuNearestAndWidgetsInFront) {
  ASSERT_EQ(LoadText("<CHAIN> <DEPTH> depth=100\n<INACTIVE>\n" + MenuText("D", 0, 0, 1, 1) + "<ACTIVE>\n" +
                     MenuText("A", 0, 0, 1, 1, ButtonText("Ok", 0.1f, 0.1f, 0.2f, 0.2f)) +
                     MenuText("B", 0, 0, 1, 1) + MenuText("C", 0, 0, 1, 1) + "</CHAIN>"),
            1);
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(chain->GetActiveCount(), 3u);
  Cmenu *a = chain->GetMenu("A"), *b = chain->GetMenu("B"), *c = chain->GetMenu("C"), *d = chain->GetMenu("D");
  ASSERT_TRUE(a && b && c && d);
  // The last menu of the active block is on top.
  EXPECT_EQ(chain->GetTopMenu(), c);
  EXPECT_FLOAT_EQ(DepthOf(c), 90);
  EXPECT_FLOAT_EQ(DepthOf(b), 95);
  EXPECT_FLOAT_EQ(DepthOf(a), 100);
  auto *ok = static_cast<Cbutton *>(a->GetItem("Ok"));
  ASSERT_NE(ok, nullptr);
  EXPECT_FLOAT_EQ(ok->GetGraphic()->GetDepth(), 99);
  EXPECT_FLOAT_EQ(ok->GetText()->GetDepth(), 98);
  // Layer 0 is sorted, so the top menu is drawn after (over) the others.
  auto indexOf = [&](const C2dObject *o) {
    for (u32 i = 0; i < layers.Count(0); ++i)
      if (layers.At(0, i) == o) return i;
    return ~0u;
  };
  for (u32 i = 1; i < layers.Count(0); ++i) EXPECT_LE(layers.At(0, i - 1)->GetDepth(), layers.At(0, i)->GetDepth());
  EXPECT_LT(indexOf(c->GetGraphic()), indexOf(b->GetGraphic()));
  EXPECT_LT(indexOf(b->GetGraphic()), indexOf(ok->GetText()));
  EXPECT_LT(indexOf(ok->GetText()), indexOf(a->GetGraphic()));
  // Hidden menus are hidden and keep the depth they had.
  EXPECT_FALSE(d->IsActive());
  EXPECT_FALSE(d->GetGraphic()->IsVisible());
  EXPECT_TRUE(a->GetGraphic()->IsVisible() && ok->GetText()->IsVisible());

  for (Cmenu *m : {a, b, c, d}) BindMenu(m);
  // Showing D puts it in front; the old top hears it lost the top, D hears nothing of it.
  d->SetActive(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"C:top:0", "D:shown:1"}));
  EXPECT_EQ(chain->GetTopMenu(), d);
  EXPECT_TRUE(d->GetGraphic()->IsVisible());
  EXPECT_FLOAT_EQ(DepthOf(d), 85);
  EXPECT_FLOAT_EQ(DepthOf(a), 100);

  // Hiding the top menu gives the one behind it the top.
  g_events.clear();
  d->SetActive(0);
  EXPECT_EQ(g_events, (std::vector<std::string>{"C:top:1", "D:shown:0"}));
  EXPECT_EQ(chain->GetTopMenu(), c);
  EXPECT_FALSE(d->GetGraphic()->IsVisible());
  EXPECT_FLOAT_EQ(DepthOf(d), 85);

  // Hiding a menu that is not in front, and showing what is shown: no top events.
  g_events.clear();
  a->SetActive(0);
  c->SetActive(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"A:shown:0"}));
  EXPECT_FALSE(ok->GetGraphic()->IsVisible() || ok->GetText()->IsVisible());
  EXPECT_EQ(chain->GetInactiveAt(0), a);  // to the front of the inactive list
  EXPECT_FLOAT_EQ(DepthOf(c), 95);        // two active menus left: 95 and 100
  EXPECT_FLOAT_EQ(DepthOf(b), 100);

  // Names the lists do not hold.
  EXPECT_EQ(chain->SetTopMenu("A"), 0);
  EXPECT_EQ(chain->Activate("B"), 0);
  EXPECT_EQ(chain->Deactivate("A"), 0);
  EXPECT_EQ(chain->GetMenu("Nope"), nullptr);
  EXPECT_EQ(chain->SetTopMenu("B"), 1);
  EXPECT_EQ(chain->GetTopMenu(), b);
}

TEST_F(MenuTest, APressRaisesTheMenuUnderItFirstButADisabledMenuIsNeitherRaisedNorFed) {
  ASSERT_EQ(LoadText("<CHAIN> <ACTIVE>\n" +
                     MenuText("Back", 0, 0, 0.5f, 0.5f, ButtonText("Go", 0.0f, 0.0f, 0.4f, 0.4f)) +
                     MenuText("Front", 0.25f, 0.25f, 0.5f, 0.5f, ButtonText("Stay", 0.5f, 0.5f, 0.4f, 0.4f)) +
                     "</CHAIN>"),
            1);
  Cmenu *back = chain->GetMenu("Back"), *front = chain->GetMenu("Front");
  ASSERT_EQ(chain->GetTopMenu(), front);
  BindMenu(back);
  BindMenu(front);

  // Go (0..0.2) lies outside Front (0.25..0.75): the press raises Back, then
  // reaches Go, which Back had never been told the pointer was over.
  Step(0.1f, 0.1f, 0);
  g_events.clear();
  Step(0.1f, 0.1f, 1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"Front:top:0", "Back:top:1", "Go:press", "Go:over", "Go:move"}));
  EXPECT_EQ(chain->GetTopMenu(), back);
  Step(0.1f, 0.1f, 0);

  // Where both overlap, the top menu is the first that contains the point: no change.
  g_events.clear();
  Step(0.3f, 0.3f, 1);
  EXPECT_EQ(chain->GetTopMenu(), back);
  Step(0.3f, 0.3f, 0);

  // Front disabled: a press on it neither raises it nor reaches it.
  front->SetDisabled(1);
  g_events.clear();
  Step(0.7f, 0.7f, 1);
  Step(0.7f, 0.7f, 0);
  EXPECT_EQ(chain->GetTopMenu(), back);
  for (const std::string &e : g_events) EXPECT_EQ(e.rfind("Front", 0), std::string::npos) << e;
  for (const std::string &e : g_events) EXPECT_EQ(e.rfind("Stay", 0), std::string::npos) << e;

  // Disabled in front: a press on it reaches nobody, not even the menu behind.
  ASSERT_EQ(chain->SetTopMenu("Front"), 1);
  g_events.clear();
  Step(0.3f, 0.3f, 1);
  Step(0.3f, 0.3f, 0);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(chain->GetTopMenu(), front);
  // Outside it, the menu behind is raised as ever.
  Step(0.1f, 0.1f, 1);
  EXPECT_EQ(chain->GetTopMenu(), back);
}

TEST_F(MenuTest, AChainWithNothingShownIgnoresInputAndRemembersNothingOfIt) {
  ASSERT_EQ(LoadText("<CHAIN> <INACTIVE>\n" + MenuText("M", 0, 0, 1, 1) + "</CHAIN>"), 1);
  Cmenu *m = chain->GetMenu("M");
  BindMenu(m);
  Step(0.5f, 0.5f, 1);
  EXPECT_TRUE(g_events.empty());
  m->SetActive(1);
  g_events.clear();
  // Had the held button been remembered, this would not be a fresh press.
  Step(0.5f, 0.5f, 1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"M:press", "M:move"}));

  // After a reset the held button counts as pressed again.
  g_events.clear();
  Step(0.5f, 0.5f, 1);
  EXPECT_TRUE(g_events.empty());
  chain->ResetInput();
  EXPECT_FALSE(m->IsPressed());
  Step(0.5f, 0.5f, 1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"M:press", "M:move"}));
}

TEST_F(MenuTest, EveryWidgetHearsThePointerMoveAndOnlyAnEmptySpotReachesTheMenu) {
  ASSERT_EQ(LoadText("<CHAIN> <ACTIVE>\n" +
                     MenuText("M", 0, 0, 1, 1,
                              ButtonText("A", 0.0f, 0.0f, 0.2f, 0.2f) + ButtonText("B", 0.8f, 0.8f, 0.2f, 0.2f)) +
                     "</CHAIN>"),
            1);
  BindMenu(chain->GetMenu("M"));
  const struct {
    f32 x, y;
    u8 button;
    std::vector<std::string> events;
  } steps[] = {
      // Onto A: A is entered; both widgets hear the move, wherever the pointer is.
      {0.1f, 0.1f, 0, {"A:over", "A:move", "B:move"}},
      // Pressed on A. The menu's own last point was never stored, so "moved" holds still.
      {0.1f, 0.1f, 1, {"A:press", "A:move", "B:move"}},
      // Dragged off A onto an empty spot: A is left and dragged, B moved, the menu moved.
      {0.5f, 0.5f, 1, {"A:out", "A:drag", "B:move", "M:move"}},
      // Released off A: A still hears its release; the menu was never pressed.
      {0.5f, 0.5f, 0, {"A:release"}},
      // Pressed on the empty spot: the menu's press, nobody else's.
      {0.5f, 0.5f, 1, {"M:press"}},
      // Moved while the menu is pressed: its drag.
      {0.6f, 0.5f, 1, {"A:move", "B:move", "M:drag"}},
      {0.6f, 0.5f, 0, {"M:release"}},
      // Onto B, then straight from B onto A within one step: B is left before
      // A is entered, though A stands first.
      {0.9f, 0.9f, 0, {"A:move", "B:over", "B:move"}},
      {0.1f, 0.1f, 0, {"B:out", "A:over", "A:move", "B:move"}},
  };
  for (const auto &s : steps) {
    g_events.clear();
    Step(s.x, s.y, s.button);
    EXPECT_EQ(g_events, s.events) << "at " << s.x << "," << s.y << " button " << int(s.button);
  }
}

TEST_F(MenuTest, AWidgetUnderThePointerIsLeftWhenItsMenuHides) {
  ASSERT_EQ(LoadText("<CHAIN> <ACTIVE>\n" + MenuText("M", 0, 0, 1, 1, ButtonText("A", 0.0f, 0.0f, 0.2f, 0.2f)) +
                     "</CHAIN>"),
            1);
  Cmenu *menu = chain->GetMenu("M");
  BindMenu(menu);
  Step(0.1f, 0.1f, 0);
  ASSERT_TRUE(menu->GetItem("A")->IsHovered());
  g_events.clear();
  menu->SetActive(0);
  EXPECT_EQ(g_events, (std::vector<std::string>{"A:out", "M:shown:0"}));
  EXPECT_FALSE(menu->GetItem("A")->IsHovered());
  // Shown again under the same pointer, it is entered afresh.
  menu->SetActive(1);
  g_events.clear();
  Step(0.1f, 0.1f, 0);
  EXPECT_EQ(g_events.front(), "A:over");
}

TEST_F(MenuTest, KeysGoToTheFocusedWidgetAndFocusWalksOnlyFocusableWidgets) {
  ASSERT_EQ(LoadText("<CHAIN> <ACTIVE>\n" +
                     MenuText("M", 0, 0, 1, 1,
                              ButtonText("A", 0.0f, 0.0f, 0.1f, 0.1f) + ButtonText("B", 0.2f, 0.0f, 0.1f, 0.1f, 0) +
                                  ButtonText("C", 0.4f, 0.0f, 0.1f, 0.1f)) +
                     "</CHAIN>"),
            1);
  Cmenu *m = chain->GetMenu("M");
  BindMenu(m);
  Step(0.9f, 0.9f, 0, {'x'});  // nobody has the focus: the key goes nowhere
  g_events.clear();
  EXPECT_EQ(m->FocusNext(1), 0);
  EXPECT_EQ(m->SetFocus("B"), 1);  // cannot take it: nothing changes
  EXPECT_EQ(m->GetFocusedItem(), nullptr);
  EXPECT_EQ(m->SetFocus("Z"), 0);
  EXPECT_EQ(m->SetFocus("A"), 1);
  EXPECT_TRUE(m->GetFlags() & CmenuObject::kFlagFocus);
  EXPECT_EQ(m->SetFocus("A"), 1);  // already: no second event
  EXPECT_EQ(g_events, (std::vector<std::string>{"A:focus:1"}));

  const struct {
    bool next;
    u8 wrap;
    int result;
    const char *focused;
    std::vector<std::string> events;
  } walk[] = {
      {true, 0, 1, "C", {"A:focus:0", "C:focus:1"}},  // B is skipped
      {true, 0, 0, "C", {}},                          // at the end without wrap
      {true, 1, 1, "A", {"C:focus:0", "A:focus:1"}},
      {false, 0, 0, "A", {}},
      {false, 1, 1, "C", {"A:focus:0", "C:focus:1"}},
      {false, 0, 1, "A", {"C:focus:0", "A:focus:1"}},
  };
  for (const auto &w : walk) {
    g_events.clear();
    EXPECT_EQ(w.next ? m->FocusNext(w.wrap) : m->FocusPrevious(w.wrap), w.result);
    EXPECT_EQ(NameOf(m->GetFocusedItem()), w.focused);
    EXPECT_EQ(g_events, w.events);
  }

  g_events.clear();
  Step(0.9f, 0.9f, 0, {'h', 1337});
  EXPECT_EQ(g_events, (std::vector<std::string>{"A:key:104", "A:key:1337"}));
}

TEST_F(MenuTest, UserDataIsClippedToItsBuffer) {
  ASSERT_EQ(LoadText("<CHAIN> <ACTIVE>\n" + MenuText("M", 0, 0, 1, 1) + "</CHAIN>"), 1);
  Cmenu *m = chain->GetMenu("M");
  void *p = &p;
  u32 size = 99;
  EXPECT_EQ(m->GetData(&p, &size), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(size, 0u);
  ASSERT_EQ(m->AllocData(8), 1);
  ASSERT_EQ(m->GetData(&p, &size), 1);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(static_cast<u8 *>(p)[7], 0);  // zeroed

  const char source[] = "abcdefghij";
  u32 length = 10;
  EXPECT_EQ(m->WriteData(source, 5, &length), 1);
  EXPECT_EQ(length, 3u);
  char out[16] = {};
  length = 10;
  EXPECT_EQ(m->ReadData(out, 4, &length), 1);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(std::string(out, 4), std::string("\0abc", 4));
  length = 1;
  EXPECT_EQ(m->ReadData(out, 8, &length), 0);
  EXPECT_EQ(m->WriteData(source, 8, &length), 0);

  ASSERT_EQ(m->AllocData(0), 1);
  EXPECT_EQ(m->GetDataSize(&size), 0);
  EXPECT_EQ(size, 0u);
}

TEST_F(MenuTest, PlacementChecksNamesAndTouchingRectsAndMovingCarriesTheWidgets) {
  ASSERT_EQ(LoadText("<CHAIN> <ACTIVE>\n" +
                     MenuText("M", 0.2f, 0.2f, 0.5f, 0.5f, ButtonText("A", 0.0f, 0.0f, 0.5f, 0.5f)) + "</CHAIN>"),
            1);
  Cmenu *m = chain->GetMenu("M");
  EXPECT_EQ(m->CheckItemPlacement("A", 0.6f, 0.1f, 0.6f, 0.1f), 0);
  EXPECT_EQ(m->CheckItemPlacement("B", 0.5f, 0.1f, 0.5f, 0.1f), 0);  // corner to corner
  EXPECT_EQ(m->CheckItemPlacement("B", 0.51f, 0.1f, 0.0f, 0.1f), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], (std::pair<std::string, std::string>{"Error", "Name conflict"}));
  EXPECT_EQ(boxes[1], (std::pair<std::string, std::string>{"Error", "Space conflict"}));

  CmenuItem *a = m->GetItem("A");
  m->SetPosition({0.3f, 0.1f});
  f32 x, y, mx, mw, my, mh;
  m->GetPosition(&x, &y);
  EXPECT_FLOAT_EQ(x, 0.3f);
  EXPECT_FLOAT_EQ(y, 0.1f);
  m->GetRect(&mx, &mw, &my, &mh);
  EXPECT_FLOAT_EQ(mx, 0.3f);
  EXPECT_FLOAT_EQ(my, 0.1f);
  a->GetGraphic()->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 0.3f);
  EXPECT_FLOAT_EQ(y, 0.1f);
  f32 tx, ty;
  static_cast<Cbutton *>(a)->GetText()->GetPosition(tx, ty);
  EXPECT_FLOAT_EQ(tx, 0.3f);
  // A widget added now is placed in the menu where it stands now, and restacked.
  ButtonDescription d;
  d.name = "New";
  d.textureName = "button.png";
  d.x = 0.5f;
  d.y = 0.5f;
  d.w = d.h = 0.2f;
  ASSERT_EQ(m->AddButton(d), 1);
  m->GetItem("New")->GetGraphic()->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 0.55f);
  EXPECT_FLOAT_EQ(y, 0.35f);
  EXPECT_TRUE(m->GetItem("New")->GetGraphic()->IsVisible());
  EXPECT_FLOAT_EQ(m->GetItem("New")->GetGraphic()->GetDepth(), -1);
  d.name = "Bad";
  d.textureName = "missing.png";
  EXPECT_EQ(m->AddButton(d), 0);
  EXPECT_EQ(m->GetItem("Bad"), nullptr);
  EXPECT_EQ(m->GetItemCount(), 2u);
}

}  // namespace
