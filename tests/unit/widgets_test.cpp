// The four widgets on the headless 2D layer: button labels, slider values and
// dragging, list box lines and removal, text box editing with its cursor,
// pane and selection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Listbox.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/Slider.h"
#include "Engine/ui/Textbox.h"
#include "support/menu_fixture.h"

namespace {

std::vector<i32> g_clicks;
int g_valueCalls = 0;

int OnListClick(CmenuObject *, MenuEventArg a) {
  g_clicks.push_back(a.value);
  return 1;
}

// What the front end's slider callbacks do: the value follows the pointer.
int FollowPointer(CmenuObject *o, MenuEventArg a) {
  auto *s = static_cast<Cslider *>(o);
  f32 v;
  s->ValueFromPoint(&v, {a.input->x, a.input->y});
  s->SetValue(v);
  ++g_valueCalls;
  return 1;
}

class WidgetTest : public fixture::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    g_clicks.clear();
    g_valueCalls = 0;
  }
  // One menu "M" at (0.2, 0.2), 0.5 x 0.5, with the given widget records.
  Cmenu *LoadMenu(const std::string &widgets, bool active = true) {
    const std::string text = std::string("<CHAIN> ") + (active ? "<ACTIVE>" : "<INACTIVE>") +
                             " <MENU> name=M texName=menu.png X=0.2 Y=0.2 W=0.5 H=0.5\n" + widgets +
                             "\n</MENU> </CHAIN>";
    EXPECT_EQ(LoadText(text), 1);
    for (const auto &b : boxes) ADD_FAILURE() << b.first << ": " << b.second;
    return chain->GetMenu("M");
  }
  void Step(f32 x, f32 y, u8 button) {
    MenuInput in;
    in.x = x;
    in.y = y;
    in.button = button;
    chain->ProcessInput(&in, 0, nullptr);
  }
};

TEST_F(WidgetTest, AButtonShowsItsLabelAsWrittenAndOnlyWhileItsMenuIsShown) {
  Cmenu *m = LoadMenu(
      "<BUTTON> name=B texName=button.png X=0 Y=0 W=1 H=0.2 textWidthToHeight=0.5 r=10 g=20 b=30 a=40 "
      "focusable=0 <STRING> string=\"100% %d %s %n\" </BUTTON>",
      false);
  auto *b = static_cast<Cbutton *>(m->GetItem("B"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetType(), kMenuButton);
  EXPECT_STREQ(b->GetText()->GetText(), "100% %d %s %n");
  char label[64];
  ASSERT_EQ(b->GetString(label, sizeof label), 1);
  EXPECT_STREQ(label, "100% %d %s %n");
  EXPECT_EQ(b->GetText()->GetArgb(), 0x280A141Eu);
  EXPECT_FALSE(b->GetGraphic()->IsVisible() || b->GetText()->IsVisible());
  m->SetActive(1);
  EXPECT_TRUE(b->GetGraphic()->IsVisible() && b->GetText()->IsVisible());

  b->SetString(nullptr);
  EXPECT_EQ(b->GetString(label, sizeof label), 0);
  EXPECT_STREQ(b->GetText()->GetText(), "");
  b->SetString("Play");
  ASSERT_EQ(b->GetString(label, 3), 1);  // cut to the buffer
  EXPECT_STREQ(label, "Pl");
}

class SliderTest : public WidgetTest {
 protected:
  // On screen the slider covers x 0.2..0.7, y 0.2..0.3; its track runs along
  // y 0.25 from x 0.25 to 0.65; the thumb is 0.05 x 0.1.
  void SetUp() override {
    WidgetTest::SetUp();
    m = LoadMenu(
        "<SLIDER> name=S texName=track.png thumbTexName=thumb.png X=0 Y=0 W=1 H=0.2 X=0.1 Y=1 "
        "X1=0.1 X2=0.9 Y1=0.5 Y2=0.5 offset=0.25 focusable=0 </SLIDER>");
    s = static_cast<Cslider *>(m->GetItem("S"));
    ASSERT_NE(s, nullptr);
    s->SetCallback(FollowPointer);
  }
  f32 ThumbX() const {
    f32 x, y;
    s->GetThumb()->GetPosition(x, y);
    return x;
  }
  f32 Value() const {
    f32 v;
    s->GetValue(&v);
    return v;
  }
  Cmenu *m = nullptr;
  Cslider *s = nullptr;
};

TEST_F(SliderTest, ValuesOutsideZeroToOneAreRefusedAndTheThumbStays) {
  EXPECT_FLOAT_EQ(ThumbX(), 0.35f);
  f32 thumbY, w, h;
  s->GetThumb()->GetPosition(w, thumbY);
  EXPECT_FLOAT_EQ(thumbY, 0.25f);
  s->GetThumb()->GetSize(w, h);
  EXPECT_FLOAT_EQ(w, 0.05f);
  EXPECT_FLOAT_EQ(h, 0.1f);
  const struct {
    f32 v;
    int accepted;
    f32 thumbX;
  } cases[] = {
      {0.0f, 1, 0.25f}, {1.0f, 1, 0.65f}, {1.0001f, 0, 0.65f}, {-0.0001f, 0, 0.65f},
      {std::numeric_limits<f32>::quiet_NaN(), 0, 0.65f}, {0.5f, 1, 0.45f},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(s->SetValue(c.v), c.accepted) << c.v;
    EXPECT_NEAR(ThumbX(), c.thumbX, 1e-6) << c.v;
  }
  EXPECT_FLOAT_EQ(Value(), 0.5f);

  const struct {
    f32 x, y, v;
  } points[] = {{0.1f, 0.25f, 0}, {0.25f, 0.9f, 0}, {0.45f, 0.0f, 0.5f}, {0.55f, 0.25f, 0.75f}, {0.9f, 0.25f, 1}};
  for (const auto &p : points) {
    f32 v = -1;
    ASSERT_EQ(s->ValueFromPoint(&v, {p.x, p.y}), 1);
    EXPECT_NEAR(v, p.v, 1e-5) << p.x;
  }
}

TEST_F(SliderTest, ATrackTooShortToTellGivesZero) {
  ASSERT_EQ(LoadText("<CHAIN> <ACTIVE> <MENU> name=M texName=menu.png X=0 Y=0 W=1 H=1 <SLIDER> name=S "
                     "texName=track.png thumbTexName=thumb.png X=0 Y=0 W=1 H=1 X=0.1 Y=0.1 X1=0.5 X2=0.5 "
                     "Y1=0.5 Y2=0.5 offset=1 focusable=0 </SLIDER> </MENU> </CHAIN>"),
            1);
  auto *point = static_cast<Cslider *>(chain->GetMenu("M")->GetItem("S"));
  f32 v = -1;
  ASSERT_EQ(point->ValueFromPoint(&v, {0.9f, 0.9f}), 1);
  EXPECT_EQ(v, 0.0f);
}

TEST_F(SliderTest, ADragStartsOnTheThumbAndHoldsUntilTheButtonComesUpAnywhere) {
  // A press beside the thumb does not drag.
  Step(0.6f, 0.25f, 0);
  Step(0.6f, 0.25f, 1);
  Step(0.62f, 0.25f, 1);
  EXPECT_EQ(g_valueCalls, 0);
  EXPECT_FALSE(s->IsDragging());
  Step(0.62f, 0.25f, 0);

  // Grab the thumb (0.35..0.4) and pull it off the slider and the menu.
  Step(0.37f, 0.27f, 0);
  Step(0.37f, 0.27f, 1);
  EXPECT_TRUE(s->IsDragging());
  EXPECT_EQ(g_valueCalls, 0);  // the pointer has not moved yet
  Step(0.45f, 0.9f, 1);
  EXPECT_EQ(g_valueCalls, 1);
  EXPECT_NEAR(Value(), 0.5f, 1e-5);
  Step(0.95f, 0.95f, 1);
  EXPECT_FLOAT_EQ(Value(), 1.0f);
  EXPECT_FLOAT_EQ(ThumbX(), 0.65f);
  Step(0.95f, 0.95f, 1);  // no movement, no call
  EXPECT_EQ(g_valueCalls, 2);

  // Released far away: no more dragging.
  Step(0.95f, 0.95f, 0);
  EXPECT_FALSE(s->IsDragging());
  Step(0.3f, 0.25f, 0);
  EXPECT_EQ(g_valueCalls, 2);

  // A reset forgets a drag under way.
  Step(0.65f, 0.25f, 1);
  EXPECT_TRUE(s->IsDragging());
  chain->ResetInput();
  EXPECT_FALSE(s->IsDragging());
}

class ListboxTest : public WidgetTest {
 protected:
  // Three lines of 0.1 each, at y 0.2, 0.3, 0.4 over x 0.2..0.7.
  void SetUp() override {
    WidgetTest::SetUp();
    m = LoadMenu(
        "<LISTBOX> name=L texName=box.png highlightTexName=highlight.png X=0 Y=0 W=1 H=0.6 "
        "maxItemsToDisplay=3 textWidthToHeight=0.3 r=255 g=255 b=255 a=255 focusable=0 "
        "<ITEM> string=\"%s first\" value=10 selected=0 <ITEM> string=\"second\" value=20 selected=1 </LISTBOX>");
    l = static_cast<Clistbox *>(m->GetItem("L"));
    ASSERT_NE(l, nullptr);
    l->SetCallback(OnListClick);
  }
  void Fill(u32 count) {
    u32 n;
    l->GetItemCount(&n);
    u32 pick = 1;
    l->SetItemsSelected(0, &pick, 0);
    for (; n < count; ++n) ASSERT_EQ(l->AddItem(n, ("item" + std::to_string(n)).c_str(), n), 1);
  }
  Cmenu *m = nullptr;
  Clistbox *l = nullptr;
};

TEST_F(ListboxTest, LinesShowTheItemsFromTheTopAndHideWhatIsBeyondThem) {
  u32 n;
  l->GetItemCount(&n);
  ASSERT_EQ(n, 2u);
  u32 v;
  ASSERT_EQ(l->GetItemValue(1, &v), 1);
  EXPECT_EQ(v, 20u);
  EXPECT_STREQ(l->GetLineText(0)->GetText(), "%s first");
  EXPECT_TRUE(l->GetLineText(0)->IsVisible());
  EXPECT_FALSE(l->GetLineGraphic(0)->IsVisible());
  EXPECT_TRUE(l->GetLineGraphic(1)->IsVisible());  // selected
  EXPECT_FALSE(l->GetLineText(2)->IsVisible() || l->GetLineGraphic(2)->IsVisible());
  EXPECT_EQ(l->GetLineText(3), nullptr);
  f32 x, y, w, h;
  l->GetLineGraphic(2)->GetPosition(x, y);
  l->GetLineGraphic(2)->GetSize(w, h);
  EXPECT_FLOAT_EQ(y, 0.4f);
  EXPECT_FLOAT_EQ(h, 0.1f);

  Fill(5);
  ASSERT_EQ(l->SetTopItem(2), 1);
  EXPECT_STREQ(l->GetLineText(0)->GetText(), "item2");
  EXPECT_STREQ(l->GetLineText(2)->GetText(), "item4");
  EXPECT_EQ(l->SetTopItem(5), 0);
  EXPECT_EQ(l->GetTopItem(), 2u);

  // Index checks: reading and writing refuse past the items, adding one past the end.
  char text[8];
  u8 b;
  EXPECT_EQ(l->GetItemText(5, text, sizeof text), 0);
  EXPECT_EQ(l->SetItemText(5, "x"), 0);
  EXPECT_EQ(l->IsItemSelected(5, &b), 0);
  EXPECT_EQ(l->SetItemSelected(5, 1), 0);
  EXPECT_EQ(l->AddItem(6, "x", 0), 0);
  EXPECT_EQ(l->RemoveItem(5), 0);
  u32 many = 10;
  ASSERT_EQ(l->SetItemsSelected(3, &many, 1), 1);
  EXPECT_EQ(many, 2u);
  EXPECT_TRUE(l->GetLineGraphic(1)->IsVisible() && l->GetLineGraphic(2)->IsVisible());

  // Hidden with its menu, whatever is selected.
  m->SetActive(0);
  for (u32 i = 0; i < 3; ++i) EXPECT_FALSE(l->GetLineGraphic(i)->IsVisible() || l->GetLineText(i)->IsVisible());
}

TEST_F(ListboxTest, RemovingKeepsTheTopItemOnTheSameItemAndInRange) {
  const struct {
    u32 count, top, remove, newTop;
  } cases[] = {
      {5, 3, 1, 2},  // above the top: the top follows its item
      {5, 3, 3, 3},  // the top item itself, not the last: the next takes its place
      {5, 4, 4, 3},  // the last item while on top: one up
      {5, 2, 4, 2},  // below the top
      {1, 0, 0, 0},
  };
  for (const auto &c : cases) {
    u32 n, all = 100;
    l->GetItemCount(&n);
    ASSERT_EQ(l->RemoveItems(0, &all), 1);
    Fill(c.count);
    ASSERT_EQ(l->SetTopItem(c.top), 1);
    ASSERT_EQ(l->RemoveItem(c.remove), 1);
    EXPECT_EQ(l->GetTopItem(), c.newTop) << c.count << " " << c.top << " " << c.remove;
  }
  // Several at once move the top as that many single removals would.
  Fill(5);
  ASSERT_EQ(l->SetTopItem(4), 1);
  u32 n = 10;
  ASSERT_EQ(l->RemoveItems(1, &n), 1);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(l->GetTopItem(), 0u);
  EXPECT_STREQ(l->GetLineText(0)->GetText(), "item0");
  EXPECT_FALSE(l->GetLineText(1)->IsVisible());
}

TEST_F(ListboxTest, AClickOnALineReportsItsItemOnce) {
  Fill(5);
  ASSERT_EQ(l->SetTopItem(1), 1);
  Step(0.4f, 0.35f, 0);
  Step(0.4f, 0.35f, 1);  // line 1
  Step(0.4f, 0.36f, 1);  // still held: the list box is pressed now
  Step(0.4f, 0.36f, 0);
  EXPECT_EQ(g_clicks, (std::vector<i32>{2}));
  // Below the lines (the box is 0.6 high, the lines 0.3): nothing.
  Step(0.4f, 0.55f, 1);
  Step(0.4f, 0.55f, 0);
  EXPECT_EQ(g_clicks, (std::vector<i32>{2}));
}

class TextboxTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    ASSERT_EQ(layers.CreateFont("arial", 30), 1);
  }
  Ctextbox *Make(u32 capacity, bool active = true) {
    Cmenu *m = LoadMenu(
        "<TEXTBOX> name=T texName=box.png highlightTexName=select.png cursorTexName=cursor.png X=0 Y=0 W=1 "
        "H=0.1 maxCharCount=" +
            std::to_string(capacity) + " textWidthToHeight=0.1 r=0 g=0 b=0 a=255 focusable=1 </TEXTBOX>",
        active);
    return static_cast<Ctextbox *>(m->GetItem("T"));
  }
  static std::string Text(const Ctextbox *t) { return std::string(t->GetBuffer(), t->GetLength()); }
  static void Put(Ctextbox *t, const char *s) {
    u32 n = static_cast<u32>(std::strlen(s));
    ASSERT_EQ(t->InsertString(t->GetLength(), s, &n, 1), 1);
  }
  static f32 Width(const Ctextbox *t, const char *s) {
    f32 sum = 0;
    for (; *s; ++s) {
      f32 w;
      t->GetText()->GetCharWidth(*s, &w);
      sum += w;
    }
    return sum;
  }
};

TEST_F(TextboxTest, ItHoldsAtMostItsCapacityAndTheCursorNeverRestsThere) {
  Ctextbox *t = Make(4);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->IsActive());  // the cursor is shown from the start
  for (char c : std::string("abcd")) ASSERT_EQ(t->InsertChar(t->GetLength(), c, 1), 1);
  EXPECT_EQ(t->InsertChar(4, 'e', 1), 0);
  EXPECT_EQ(t->InsertChar(0, 'e', 1), 0);
  EXPECT_EQ(t->InsertChar(4, 'e', 0), 0);  // overwriting at the end appends
  EXPECT_EQ(t->InsertChar(5, 'e', 0), 0);
  ASSERT_EQ(t->InsertChar(1, 'B', 0), 1);
  EXPECT_EQ(Text(t), "aBcd");
  EXPECT_EQ(t->SetCursor(4), 0);
  EXPECT_EQ(t->SetCursor(3), 1);
  char c = 0;
  EXPECT_EQ(t->GetChar(4, &c), 0);
  ASSERT_EQ(t->GetChar(3, &c), 1);
  EXPECT_EQ(c, 'd');
  char part[8];
  u32 n = 7;
  ASSERT_EQ(t->GetString(1, part, &n), 1);
  EXPECT_EQ(n, 3u);
  EXPECT_STREQ(part, "Bcd");
  EXPECT_STREQ(t->GetText()->GetText(), "aBcd");

  // The front end fills a box after loading by inserting at 0: exactly its text.
  ASSERT_EQ(Make(20) != nullptr, true);
  Ctextbox *u = static_cast<Ctextbox *>(chain->GetMenu("M")->GetItem("T"));
  n = 100;
  ASSERT_EQ(u->InsertString(0, "127.0.0.1", &n, 1), 1);
  EXPECT_EQ(n, 9u);
  EXPECT_EQ(Text(u), "127.0.0.1");
  // Overwriting never lengthens: into an empty box it puts nothing.
  ASSERT_EQ(Make(20) != nullptr, true);
  u = static_cast<Ctextbox *>(chain->GetMenu("M")->GetItem("T"));
  n = 3;
  ASSERT_EQ(u->InsertString(0, "abc", &n, 0), 1);
  EXPECT_EQ(u->GetLength(), 0u);
}

TEST_F(TextboxTest, InsertingAndDeletingKeepPaneCursorAndSelectionOnTheirCharacters) {
  Ctextbox *t = Make(8);
  Put(t, "abcdef");
  ASSERT_EQ(t->SetPane(3), 1);
  ASSERT_EQ(t->SetCursor(5), 1);
  u32 n = 2;
  ASSERT_EQ(t->Select(2, &n), 1);  // "cd"

  ASSERT_EQ(t->DeleteChar(1), 1);  // before the pane: it scrolls back
  EXPECT_EQ(Text(t), "acdef");
  EXPECT_EQ(t->GetPane(), 2u);
  EXPECT_EQ(t->GetCursor(), 4u);
  u32 start = 0, length = 0;
  ASSERT_EQ(t->GetSelectionStart(&start), 1);
  EXPECT_EQ(start, 1u);

  ASSERT_EQ(t->InsertChar(2, 'X', 1), 1);  // inside the selection: it grows
  t->GetSelectionLength(&length);
  EXPECT_EQ(length, 3u);
  char sel[8];
  n = 7;
  ASSERT_EQ(t->GetSelectedString(sel, &n), 1);
  EXPECT_STREQ(sel, "cXd");
  EXPECT_EQ(t->GetCursor(), 4u);  // inserting leaves the cursor to the caller

  // A string into insert mode is cut to the room left: 8 - 6 = 2.
  n = 50;
  ASSERT_EQ(t->InsertString(0, "1234", &n, 1), 1);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(Text(t), "12acXdef");
  t->GetSelectionStart(&start);
  EXPECT_EQ(start, 3u);

  n = 100;
  ASSERT_EQ(t->DeleteString(2, &n), 1);  // everything from 2: as 6 single deletions
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(Text(t), "12");
  EXPECT_EQ(t->GetSelectionStart(&start), 0);
  EXPECT_EQ(t->GetCursor(), 2u);
  EXPECT_EQ(t->GetPane(), 1u);

  // Refusals change nothing.
  n = 0;
  EXPECT_EQ(t->InsertString(0, "x", &n, 1), 0);
  n = 1;
  EXPECT_EQ(t->InsertString(3, "x", &n, 1), 0);
  EXPECT_EQ(t->DeleteChar(2), 0);
  EXPECT_EQ(t->DeleteString(2, &n), 0);
  EXPECT_EQ(t->Select(2, &n), 0);
  EXPECT_EQ(t->SetPane(2), 0);
  EXPECT_EQ(t->SetPane(0), 1);
  EXPECT_EQ(Text(t), "12");
}

TEST_F(TextboxTest, CursorAndSelectionSitOnTheirCharactersInsideTheBox) {
  Ctextbox *t = Make(60);
  Put(t, "Hello");
  ASSERT_EQ(t->SetCursor(2), 1);
  u32 n = 2;
  ASSERT_EQ(t->Select(1, &n), 1);  // "el"
  f32 bx, by;
  t->GetGraphic()->GetPosition(bx, by);
  C2dGraphic *cursor = t->GetCursorGraphic(), *selection = t->GetSelectionGraphic();
  f32 x, y, w, h;
  ASSERT_TRUE(cursor->IsVisible());
  cursor->GetPosition(x, y);
  cursor->GetSize(w, h);
  EXPECT_NEAR(x, bx + Width(t, "He"), 1e-6);
  EXPECT_GT(w, 0);
  EXPECT_NEAR(w, Width(t, "l"), 1e-6);
  EXPECT_FLOAT_EQ(h, 0.05f);
  ASSERT_TRUE(selection->IsVisible());
  selection->GetPosition(x, y);
  selection->GetSize(w, h);
  EXPECT_NEAR(x, bx + Width(t, "H"), 1e-6);
  EXPECT_NEAR(w, Width(t, "el"), 1e-6);

  // From the pane on: "llo" is shown; the selection starting before the pane
  // begins at the box's left edge.
  ASSERT_EQ(t->SetPane(2), 1);
  EXPECT_STREQ(t->GetText()->GetText(), "llo");
  selection->GetPosition(x, y);
  selection->GetSize(w, h);
  EXPECT_FLOAT_EQ(x, bx);
  EXPECT_NEAR(w, Width(t, "l"), 1e-6);
  ASSERT_EQ(t->SetPane(3), 1);  // the selection ends before the pane
  EXPECT_FALSE(selection->IsVisible());
  EXPECT_FALSE(cursor->IsVisible());  // the cursor lies before the pane too

  // Hit tests walk from the pane.
  u32 index = 99;
  ASSERT_EQ(t->HitTest({bx + Width(t, "l") * 1.5f, by + 0.01f}, &index), 1);
  EXPECT_EQ(index, 4u);
  EXPECT_EQ(t->HitTest({bx + Width(t, "lo") + 0.001f, by + 0.01f}, &index), 0);
  EXPECT_EQ(t->HitTest({bx - 0.01f, by + 0.01f}, &index), 0);

  // Far past the right edge: the cursor is hidden, a long selection is cut at the edge.
  ASSERT_EQ(t->SetPane(0), 1);
  Put(t, std::string(50, 'W').c_str());
  ASSERT_EQ(t->SetCursor(55), 1);
  EXPECT_FALSE(cursor->IsVisible());
  n = 55;
  ASSERT_EQ(t->Select(0, &n), 1);
  selection->GetSize(w, h);
  EXPECT_NEAR(bx + w, 0.7f, 1e-6);

  // Cursor off: hidden however it stands. Menu hidden: both hidden.
  ASSERT_EQ(t->SetCursor(1), 1);
  EXPECT_TRUE(cursor->IsVisible());
  t->SetActive(0);
  EXPECT_FALSE(cursor->IsVisible());
  t->SetActive(1);
  chain->GetMenu("M")->SetActive(0);
  EXPECT_FALSE(cursor->IsVisible() || selection->IsVisible() || t->GetText()->IsVisible());
}

}  // namespace
