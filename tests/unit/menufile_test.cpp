// Menu files in both formats: a chain that uses every record loads to the
// same menus from text and from bytes, every refusal names its fault in the
// boxes of each level and leaves the chain empty, and no count or length in a
// file is trusted.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Listbox.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/Slider.h"
#include "Engine/ui/Textbox.h"
#include "support/content_fixture.h"
#include "support/menu_fixture.h"

namespace {

using fixture::MenuBytes;

// The chain that both loads are compared on. Its first lines end in CRLF and the rest in LF, so
// both line endings are read in one file. Help is the last menu of the active block and loads on
// top at depth 45, one step of five in front of Main, which sits at the chain's depth of 50. The
// slider's second X and Y pair follows its rect and matches the two F32 values after Rect in
// ChainBytes.
const char kChainText[] =
    "<CHAIN>\r\n"
    "<DEPTH> depth=50\r\n"
    "<INACTIVE>\n"
    "<MENU> name=Options texName=menu.png X=0.1 Y=0.2 W=0.5 H=0.6\n"
    "  <LISTBOX> name=List texName=box.png highlightTexName=highlight.png X=0 Y=0 W=1 H=0.5\n"
    "     maxItemsToDisplay=4 textWidthToHeight=0.25 r=200 g=100 b=50 a=255 focusable=1\n"
    "    <ITEM> string=\"Low detail\" value=7 selected=0\n"
    "    <ITEM> string=\"High detail\" value=9 selected=1\n"
    "  </LISTBOX>\n"
    "  <TEXTBOX> name=Name texName=box.png highlightTexName=select.png cursorTexName=cursor.png\n"
    "     X=0 Y=0.6 W=1 H=0.1 maxCharCount=20 textWidthToHeight=0.2 r=0 g=0 b=0 a=255 focusable=1\n"
    "    <STRING> string=\"Player\" <PANE> paneOffset=0 <CURSOR> cursorOffset=0\n"
    "  </TEXTBOX>\n"
    "  <FOCUS> focus=Name\n"
    "</MENU>\n"
    "<ACTIVE>\n"
    "<MENU> name=Main texName=menu.png X=0 Y=0 W=1 H=1\n"
    "  <BUTTON> name=Play texName=button.png X=0.4 Y=0.4 W=0.2 H=0.1 textWidthToHeight=0.5\n"
    "     r=255 g=255 b=0 a=255 focusable=1 <STRING> string=\"Play\" </BUTTON>\n"
    "  <SLIDER> name=Volume texName=track.png thumbTexName=thumb.png X=0.1 Y=0.8 W=0.8 H=0.1 X=0.05 Y=1\n"
    "     X1=0 X2=0.95 Y1=0 Y2=0 offset=0.75 focusable=0 </SLIDER>\n"
    "</MENU>\n"
    "<MENU> name=Help texName=menu.png X=0.6 Y=0.1 W=0.3 H=0.2 </MENU>\n"
    "</CHAIN>\n";

// The same chain as kChainText, record for record, in the byte format. The fields follow each tag
// in the order the text gives its keys, and closing tags are tags of their own. Rect takes x, w,
// y, h, the order GetRect returns, so X=0.1 Y=0.2 W=0.5 H=0.6 becomes Rect(0.1f, 0.5f, 0.2f,
// 0.6f).
MenuBytes ChainBytes() {
  MenuBytes b;
  b.Tag("CHAIN").Tag("DEPTH").F32(50).Tag("INACTIVE");
  b.Tag("MENU").Str("Options").Str("menu.png").Rect(0.1f, 0.5f, 0.2f, 0.6f);
  b.Tag("LISTBOX").Str("List").Str("box.png").Str("highlight.png").Rect(0, 1, 0, 0.5f).U32(4).F32(0.25f);
  b.Color(200, 100, 50, 255).U8(1);
  b.Tag("ITEM").Str("Low detail").U32(7).U8(0).Tag("ITEM").Str("High detail").U32(9).U8(1).Tag("/LISTBOX");
  b.Tag("TEXTBOX").Str("Name").Str("box.png").Str("select.png").Str("cursor.png").Rect(0, 1, 0.6f, 0.1f);
  b.U32(20).F32(0.2f).Color(0, 0, 0, 255).U8(1);
  b.Tag("STRING").Str("Player").Tag("PANE").U32(0).Tag("CURSOR").U32(0).Tag("/TEXTBOX");
  b.Tag("FOCUS").Str("Name").Tag("/MENU");
  b.Tag("ACTIVE");
  b.Tag("MENU").Str("Main").Str("menu.png").Rect(0, 1, 0, 1);
  b.Tag("BUTTON").Str("Play").Str("button.png").Rect(0.4f, 0.2f, 0.4f, 0.1f).F32(0.5f).Color(255, 255, 0, 255);
  b.U8(1).Tag("STRING").Str("Play").Tag("/BUTTON");
  b.Tag("SLIDER").Str("Volume").Str("track.png").Str("thumb.png").Rect(0.1f, 0.8f, 0.8f, 0.1f).F32(0.05f).F32(1);
  b.F32(0).F32(0.95f).F32(0).F32(0).F32(0.75f).U8(0).Tag("/SLIDER");
  b.Tag("/MENU");
  b.Tag("MENU").Str("Help").Str("menu.png").Rect(0.6f, 0.3f, 0.1f, 0.2f).Tag("/MENU");
  b.Tag("/CHAIN");
  return b;
}

// Everything a load decides, as one comparable text.
std::string Describe(const CmenuChain &chain) {
  // Lists the active menus and then the inactive ones, each in list order. For each menu it gives
  // the rect, depth, visibility and focus, and under the menu each widget's type, rect, flags and
  // depth, plus what only that type holds. Two loads that give the same string agree on all of
  // these.
  std::ostringstream out;
  auto menu = [&](const Cmenu *m) {
    char name[64];
    m->GetName(name, sizeof name);
    f32 x, w, y, h;
    m->GetRect(&x, &w, &y, &h);
    // The rect prints as x,w,y,h, the order GetRect fills it.
    out << "menu " << name << " " << x << "," << w << "," << y << "," << h << " depth "
        << m->GetGraphic()->GetDepth() << (m->GetGraphic()->IsVisible() ? " shown" : " hidden");
    if (m->GetFocusedItem()) {
      m->GetFocusedItem()->GetName(name, sizeof name);
      out << " focus " << name;
    }
    out << "\n";
    for (u32 i = 0; i < m->GetItemCount(); ++i) {
      const CmenuItem *item = m->GetItemAt(i);
      item->GetName(name, sizeof name);
      item->GetRect(&x, &w, &y, &h);
      out << "  " << item->GetType() << " " << name << " " << x << "," << w << "," << y << "," << h << " flags "
          << item->GetFlags() << " depth " << item->GetGraphic()->GetDepth();
      switch (item->GetType()) {
        case kMenuButton: {
          const auto *b = static_cast<const Cbutton *>(item);
          // std::dec is restored because the stream keeps hex for every later integer. Without it,
          // the following widgets' types and flags and the list values would print in hex and no
          // longer match.
          out << " label " << b->GetText()->GetText() << " argb " << std::hex << b->GetText()->GetArgb()
              << std::dec;
          break;
        }
        case kMenuSlider: {
          const auto *s = static_cast<const Cslider *>(item);
          f32 v, tx, ty;
          // The slider's value after loading, and where its thumb was put for that value;
          // offset=0.75 in the file gives the value 0.75.
          s->GetValue(&v);
          s->GetThumb()->GetPosition(tx, ty);
          out << " value " << v << " thumb " << tx << "," << ty;
          break;
        }
        case kMenuListbox: {
          const auto *l = static_cast<const Clistbox *>(item);
          u32 n;
          l->GetItemCount(&n);
          // Each list entry prints as [text|value|selected], so the second entry of kChainText
          // reads [High detail|9|1].
          for (u32 k = 0; k < n; ++k) {
            char text[64];
            u32 v;
            u8 sel;
            l->GetItemText(k, text, sizeof text);
            l->GetItemValue(k, &v);
            l->IsItemSelected(k, &sel);
            out << " [" << text << "|" << v << "|" << int(sel) << "]";
          }
          // The number of lines shown at once, from maxItemsToDisplay.
          out << " lines " << l->GetMaxItemsToDisplay();
          break;
        }
        case kMenuTextbox: {
          const auto *t = static_cast<const Ctextbox *>(item);
          out << " length " << t->GetLength() << " max " << t->GetMaxCharCount() << " cursor " << t->GetCursor();
          break;
        }
      }
      out << "\n";
    }
  };
  out << "active\n";
  for (u32 i = 0; i < chain.GetActiveCount(); ++i) menu(chain.GetActiveAt(i));
  out << "inactive\n";
  for (u32 i = 0; i < chain.GetInactiveCount(); ++i) menu(chain.GetInactiveAt(i));
  // The chain's own depth ends the description, so a DEPTH record read differently also shows as a
  // mismatch.
  f32 d;
  chain.GetDepth(&d);
  out << "depth " << d << "\n";
  return out.str();
}

// The fixture supplies the chain, the layer list, the captured message boxes and the LoadText and
// LoadBinary helpers that every test here uses.
class MenuFileTest : public fixture::MenuFixture {};

TEST_F(MenuFileTest, TextAndBinaryFilesOfOneChainLoadTheSameMenus) {
  ASSERT_EQ(LoadText(kChainText), 1);
  EXPECT_TRUE(boxes.empty());
  const std::string fromText = Describe(*chain);

  // What the text says, checked once by hand.
  Cmenu *help = chain->GetTopMenu();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->IsNamed("Help"));  // the last of the active block is on top
  // Help, one step in front, is at 45.
  EXPECT_FLOAT_EQ(help->GetGraphic()->GetDepth(), 45);
  // Main takes the chain's depth of 50 exactly.
  EXPECT_FLOAT_EQ(chain->GetMenu("Main")->GetGraphic()->GetDepth(), 50);
  Cmenu *options = chain->GetMenu("Options");
  EXPECT_FALSE(options->IsActive());
  // FOCUS focus=Name sets the focus of a menu that is loaded hidden.
  EXPECT_TRUE(options->GetFocusedItem()->IsNamed("Name"));
  // A text box's STRING leaves it for the front end to fill.
  EXPECT_EQ(static_cast<Ctextbox *>(options->GetItem("Name"))->GetLength(), 0u);
  auto *list = static_cast<Clistbox *>(options->GetItem("List"));
  u8 selected = 0;
  // Index 1 is the second ITEM, "High detail", marked selected=1 in the file.
  ASSERT_EQ(list->IsItemSelected(1, &selected), 1);
  EXPECT_EQ(selected, 1);
  auto *volume = static_cast<Cslider *>(chain->GetMenu("Main")->GetItem("Volume"));
  f32 v;
  volume->GetValue(&v);
  EXPECT_FLOAT_EQ(v, 0.75f);
  // focusable=0 in the file makes the slider unable to take focus.
  EXPECT_FALSE(volume->IsFocusable());
  EXPECT_STREQ(static_cast<Cbutton *>(chain->GetMenu("Main")->GetItem("Play"))->GetText()->GetText(), "Play");

  // The binary load replaces the text load in the same chain, and its description must match the
  // text one line for line.
  ASSERT_EQ(LoadBinary(ChainBytes().bytes), 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Describe(*chain), fromText);
  // Proves the description carries the list entries, so the equal strings above also mean equal
  // list contents.
  EXPECT_NE(fromText.find("[High detail|9|1]"), std::string::npos);

  // From a file on disk, by its game name.
  fixture::ScratchDir dir("menufile");
  dir.Write("menu.txt", kChainText);
  CmenuChain fromDisk(&layers);
  // A chain built outside the fixture, on the same layers, loads the text file from disk.
  ASSERT_EQ(fromDisk.Load(dir.Path("menu.txt").c_str(), 1), 1);
  EXPECT_EQ(Describe(fromDisk), fromText);
  // A path that holds no file makes Load return 0.
  EXPECT_EQ(fromDisk.Load(dir.Path("nothing.txt").c_str(), 1), 0);
}

TEST_F(MenuFileTest, AnEmptyFileIsAnEmptyChainAndReloadingReplacesEverything) {
  ASSERT_EQ(LoadText(kChainText), 1);
  // How many quads and texts the full chain puts on layer 0; the reload further down must land on
  // this count again.
  const u32 elements = layers.Count(0);
  EXPECT_GT(elements, 0u);
  // Empty text loads successfully as a chain with no menus, and it clears what the previous load
  // left.
  ASSERT_EQ(LoadText(""), 1);
  EXPECT_EQ(chain->GetActiveCount() + chain->GetInactiveCount(), 0u);
  EXPECT_EQ(layers.Count(0), 0u);  // every quad and text went with its menu
  // An empty byte file is accepted in the same way.
  ASSERT_EQ(LoadBinary({}), 1);
  ASSERT_EQ(LoadText(kChainText), 1);
  // The count matches the first load, so the reload neither left old elements behind nor doubled
  // the new ones.
  EXPECT_EQ(layers.Count(0), elements);
  EXPECT_TRUE(boxes.empty());
}

// One malformed file: a label used in failure messages, its text, and the message boxes expected
// in order, as title and text pairs.
struct BadFile {
  const char *what;
  std::string text;
  std::vector<std::pair<std::string, std::string>> boxes;
};

// A minimal menu named M, with the given records spliced in just before its closing tag.
std::string Menu(const std::string &inside = "") {
  return "<MENU> name=M texName=menu.png X=0 Y=0 W=1 H=1 " + inside + " </MENU> ";
}
// A button whose colour keys are passed in whole, so a case can break only the colour. Any further
// records go after focusable.
std::string Button(const std::string &color, const std::string &inside = "") {
  return "<BUTTON> name=B texName=button.png X=0 Y=0 W=0.5 H=0.5 textWidthToHeight=0.5 " + color +
         " focusable=1 " + inside + " </BUTTON> ";
}
// A colour whose every channel is in range.
const std::string kColor = "r=1 g=2 b=3 a=4";
// The head of a text box left open, so each case appends its own sub-records and its closing tag.
const std::string kTextbox =
    "<TEXTBOX> name=T texName=box.png highlightTexName=select.png cursorTexName=cursor.png X=0 Y=0 W=1 H=0.1 "
    "maxCharCount=8 textWidthToHeight=0.2 r=0 g=0 b=0 a=255 focusable=1 ";

// A fault inside a widget is reported three times, innermost first: by the widget's class, then by
// the menu as unable to load its item, then by the chain as unable to load the menu. A fault in a
// menu's own fields gives two boxes, and a fault in the chain's records gives one.
TEST_F(MenuFileTest, EachFaultIsReportedByEveryLevelItBreaksAndLeavesNothingLoaded) {
  const std::pair<std::string, std::string> chainUnable{"CmenuChain::LoadText error", "Unable to load menu"};
  const std::pair<std::string, std::string> menuUnable{"Cmenu::LoadText error", "Unable to load menuItem"};
  auto chainBox = [](const char *t) { return std::pair<std::string, std::string>{"CmenuChain::LoadText error", t}; };
  auto menuBox = [](const char *t) { return std::pair<std::string, std::string>{"Cmenu::LoadText error", t}; };
  // Widget boxes are titled with the widget's class, as in Cbutton::LoadText error.
  auto itemBox = [](const char *cls, const char *t) {
    return std::pair<std::string, std::string>{std::string(cls) + "::LoadText error", t};
  };
  // Longer than a label may be, so STRING must refuse it.
  const std::string longText(260, 'x');
  // FOCUS may only name an item read before it. A text box's STRING leaves the text empty, as the
  // first test shows, so a cursor offset of 1 or a selection of any range lies past the end. The
  // missing texture adds a box of its own ahead of the menu's.
  const BadFile cases[] = {
      {"no CHAIN first", "<ACTIVE> " + Menu() + "</CHAIN>", {chainBox("Missing CHAIN tag")}},
      {"no /CHAIN", "<CHAIN> <ACTIVE> " + Menu(), {chainBox("Missing /CHAIN tag")}},
      {"ACTIVE twice in a row", "<CHAIN> <ACTIVE> <ACTIVE> </CHAIN>", {chainBox("Active block already open")}},
      {"ACTIVE again after INACTIVE", "<CHAIN> <ACTIVE> <INACTIVE> <ACTIVE> </CHAIN>",
       {chainBox("Limit of one ACTIVE tag exceeded")}},
      {"INACTIVE again after ACTIVE", "<CHAIN> <INACTIVE> <ACTIVE> <INACTIVE> </CHAIN>",
       {chainBox("Limit of one INACTIVE tag exceeded")}},
      {"MENU outside a block", "<CHAIN> " + Menu() + "</CHAIN>",
       {chainBox("Missing ACTIVE or INACTIVE tag before MENU tag")}},
      {"DEPTH twice", "<CHAIN> <DEPTH> depth=1 <DEPTH> depth=2 </CHAIN>",
       {chainBox("Limit of one DEPTH tag exceeded")}},
      {"DEPTH unreadable", "<CHAIN> <DEPTH> depth=deep </CHAIN>", {chainBox("Error reading file")}},
      {"DEPTH not finite", "<CHAIN> <DEPTH> depth=1e99 </CHAIN>", {chainBox("Error reading file")}},
      {"tag names are case-sensitive", "<CHAIN> <active> </CHAIN>", {chainBox("Unknown tag")}},
      {"a tag word without >", "<CHAIN> <ACTIVE </CHAIN>", {chainBox("Unknown tag")}},
      {"FOCUS on a later item", "<CHAIN> <ACTIVE> " + Menu("<FOCUS> focus=B " + Button(kColor)) + "</CHAIN>",
       {menuBox("Unknown item set as focus"), chainUnable}},
      {"FOCUS twice", "<CHAIN> <ACTIVE> " + Menu(Button(kColor) + "<FOCUS> focus=B <FOCUS> focus=B") + "</CHAIN>",
       {menuBox("Limit of one FOCUS tag exceeded"), chainUnable}},
      {"a name of 64 characters", "<CHAIN> <ACTIVE> <MENU> name=" + std::string(64, 'n') +
                                      " texName=menu.png X=0 Y=0 W=1 H=1 </MENU> </CHAIN>",
       {menuBox("Format error"), chainUnable}},
      {"rect keys out of order", "<CHAIN> <ACTIVE> <MENU> name=M texName=menu.png Y=0 X=0 W=1 H=1 </MENU> </CHAIN>",
       {menuBox("Format error"), chainUnable}},
      {"a texture that is not there", "<CHAIN> <ACTIVE> <MENU> name=M texName=gone.png X=0 Y=0 W=1 H=1 </MENU>",
       {{"ERROR", "Could not Find  = gone.png in the texture list"}, menuBox("Format error"), chainUnable}},
      {"colour 256", "<CHAIN> <ACTIVE> " + Menu(Button("r=1 g=256 b=3 a=4")) + "</CHAIN>",
       {itemBox("Cbutton", "Format error"), menuUnable, chainUnable}},
      {"a tag swallowing the next field", "<CHAIN> <ACTIVE> " +
                                              Menu("<BUTTON>name=B texName=button.png X=0 Y=0 W=0.5 H=0.5 "
                                                   "textWidthToHeight=0.5 r=1 g=2 b=3 a=4 focusable=1 </BUTTON>") +
                                              "</CHAIN>",
       {itemBox("Cbutton", "Format error"), menuUnable, chainUnable}},
      {"STRING twice", "<CHAIN> <ACTIVE> " + Menu(Button(kColor, "<STRING> string=\"a\" <STRING> string=\"b\"")) +
                           "</CHAIN>",
       {itemBox("Cbutton", "Limit of one STRING tag exceeded"), menuUnable, chainUnable}},
      {"a label of 260 characters",
       "<CHAIN> <ACTIVE> " + Menu(Button(kColor, "<STRING> string=\"" + longText + "\"")) + "</CHAIN>",
       {itemBox("Cbutton", "Format error"), menuUnable, chainUnable}},
      {"a label never closed", "<CHAIN> <ACTIVE> " + Menu(Button(kColor, "<STRING> string=\"Play")),
       {itemBox("Cbutton", "Format error"), menuUnable, chainUnable}},
      {"a SLIDER with a sub-record",
       "<CHAIN> <ACTIVE> " +
           Menu("<SLIDER> name=S texName=track.png thumbTexName=thumb.png X=0 Y=0 W=1 H=1 X=0.1 Y=0.1 X1=0 X2=1 "
                "Y1=0 Y2=0 offset=0 focusable=0 <STRING> string=\"x\" </SLIDER>") +
           "</CHAIN>",
       {itemBox("Cslider", "Expected /SLIDER tag"), menuUnable, chainUnable}},
      {"a slider starting past 1",
       "<CHAIN> <ACTIVE> " +
           Menu("<SLIDER> name=S texName=track.png thumbTexName=thumb.png X=0 Y=0 W=1 H=1 X=0.1 Y=0.1 X1=0 X2=1 "
                "Y1=0 Y2=0 offset=1.5 focusable=0 </SLIDER>") +
           "</CHAIN>",
       {itemBox("Cslider", "Format error"), menuUnable, chainUnable}},
      {"a list box of no lines",
       "<CHAIN> <ACTIVE> " +
           Menu("<LISTBOX> name=L texName=box.png highlightTexName=highlight.png X=0 Y=0 W=1 H=1 "
                "maxItemsToDisplay=0 textWidthToHeight=0.3 r=0 g=0 b=0 a=255 focusable=0 </LISTBOX>") +
           "</CHAIN>",
       {itemBox("Clistbox", "Format error"), menuUnable, chainUnable}},
      {"a list box of a negative line count",
       "<CHAIN> <ACTIVE> " +
           Menu("<LISTBOX> name=L texName=box.png highlightTexName=highlight.png X=0 Y=0 W=1 H=1 "
                "maxItemsToDisplay=-1 textWidthToHeight=0.3 r=0 g=0 b=0 a=255 focusable=0 </LISTBOX>") +
           "</CHAIN>",
       {itemBox("Clistbox", "Format error"), menuUnable, chainUnable}},
      {"a text box too long to hold",
       "<CHAIN> <ACTIVE> " +
           Menu("<TEXTBOX> name=T texName=box.png highlightTexName=select.png cursorTexName=cursor.png X=0 Y=0 "
                "W=1 H=0.1 maxCharCount=4294967295 textWidthToHeight=0.2 r=0 g=0 b=0 a=255 focusable=1 "
                "</TEXTBOX>") +
           "</CHAIN>",
       {itemBox("Ctextbox", "Format error"), menuUnable, chainUnable}},
      {"PANE before STRING", "<CHAIN> <ACTIVE> " + Menu(kTextbox + "<PANE> paneOffset=0 </TEXTBOX>") + "</CHAIN>",
       {itemBox("Ctextbox", "Missing STRING tag before PANE tag"), menuUnable, chainUnable}},
      {"CURSOR twice",
       "<CHAIN> <ACTIVE> " +
           Menu(kTextbox + "<STRING> string=\"a\" <CURSOR> cursorOffset=0 <CURSOR> cursorOffset=0 </TEXTBOX>") +
           "</CHAIN>",
       {itemBox("Ctextbox", "Limit of one CURSOR tag exceeded"), menuUnable, chainUnable}},
      {"a cursor past the (empty) text",
       "<CHAIN> <ACTIVE> " + Menu(kTextbox + "<STRING> string=\"abc\" <CURSOR> cursorOffset=1 </TEXTBOX>") +
           "</CHAIN>",
       {itemBox("Ctextbox", "Format error"), menuUnable, chainUnable}},
      {"any SELECTION of an empty box",
       "<CHAIN> <ACTIVE> " +
           Menu(kTextbox + "<STRING> string=\"abc\" <SELECTION> selectOffset=0 selectRange=1 </TEXTBOX>") +
           "</CHAIN>",
       {itemBox("Ctextbox", "Format error"), menuUnable, chainUnable}},
  };
  // Every case runs on the same fixture chain, so each one must undo itself. Nothing may stay in
  // either list or on layer 0, not even a menu read whole before the fault.
  for (const BadFile &c : cases) {
    // Boxes from the previous case are dropped so that each case's list is compared on its own.
    boxes.clear();
    EXPECT_EQ(LoadText(c.text), 0) << c.what;
    EXPECT_EQ(boxes, c.boxes) << c.what;
    EXPECT_EQ(chain->GetActiveCount() + chain->GetInactiveCount(), 0u) << c.what;
    EXPECT_EQ(layers.Count(0), 0u) << c.what;
  }
}

// The binary loader reports with the texts of the text loader, with "bytecode" in place of "tag".
// Only the texts are compared here; each title is checked to name LoadBinary.
TEST_F(MenuFileTest, BinaryFaultsSayBytecode) {
  // A chain opened through one complete menu head, which a case copies and then extends with its
  // fault.
  const MenuBytes menuHead = MenuBytes().Tag("CHAIN").Tag("ACTIVE").Tag("MENU").Str("M").Str("menu.png").Rect(0, 1,
                                                                                                              0, 1);
  // In the NaN case, U32(0x7FC00000) writes the bit pattern of an IEEE single-precision quiet NaN
  // where the menu's rect begins.
  const struct {
    const char *what;
    MenuBytes bytes;
    std::vector<std::string> texts;
  } cases[] = {
      {"no CHAIN first", MenuBytes().Tag("MENU"), {"Missing CHAIN bytecode"}},
      {"a code of no tag", MenuBytes().Tag("CHAIN").U32(12345), {"Unknown bytecode"}},
      {"ACTIVE twice", MenuBytes().Tag("CHAIN").Tag("INACTIVE").Tag("ACTIVE").Tag("INACTIVE"),
       {"Limit of one INACTIVE bytecode exceeded"}},
      {"FOCUS on no item", MenuBytes(menuHead).Tag("FOCUS").Str("x"),
       {"Unknown item set as focus", "Unable to load menu"}},
      {"a slider with more",
       MenuBytes(menuHead)
           .Tag("SLIDER")
           .Str("S")
           .Str("track.png")
           .Str("thumb.png")
           .Rect(0, 1, 0, 1)
           .F32(0.1f)
           .F32(0.1f)
           .F32(0)
           .F32(1)
           .F32(0)
           .F32(0)
           .F32(0)
           .U8(0)
           .Tag("ITEM"),
       {"Expected /SLIDER bytecode", "Unable to load menuItem", "Unable to load menu"}},
      {"a NaN in a rect", MenuBytes().Tag("CHAIN").Tag("ACTIVE").Tag("MENU").Str("M").Str("menu.png").U32(0x7FC00000),
       {"Format error", "Unable to load menu"}},
  };
  for (const auto &c : cases) {
    boxes.clear();
    EXPECT_EQ(LoadBinary(c.bytes.bytes), 0) << c.what;
    EXPECT_EQ(BoxTexts(), c.texts) << c.what;
    // Every box, at every level, must come from a LoadBinary method.
    for (const auto &b : boxes) EXPECT_NE(b.first.find("::LoadBinary error"), std::string::npos) << c.what;
    EXPECT_EQ(chain->GetActiveCount() + chain->GetInactiveCount(), 0u) << c.what;
  }
}

TEST_F(MenuFileTest, BinaryLengthsAreCheckedBeforeAnythingIsRead) {
  // A name that claims more bytes than the file holds, and one that claims 4 GB.
  for (u32 claimed : {100u, 0xFFFFFFFFu}) {
    boxes.clear();
    MenuBytes b;
    b.Tag("CHAIN").Tag("ACTIVE").Tag("MENU").U32(claimed);
    b.bytes.insert(b.bytes.end(), {'M', 'a', 'i', 'n'});
    EXPECT_EQ(LoadBinary(b.bytes), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Format error", "Unable to load menu"}));
  }
  // A valid file cut anywhere short of its end fails cleanly, whatever the cut splits.
  const std::vector<u8> whole = ChainBytes().bytes;
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    boxes.clear();
    EXPECT_EQ(LoadBinary(std::vector<u8>(whole.begin(), whole.begin() + cut)), 0) << cut;
    // Each cut must report at least one box and leave both lists empty.
    EXPECT_FALSE(boxes.empty()) << cut;
    EXPECT_EQ(chain->GetActiveCount() + chain->GetInactiveCount(), 0u) << cut;
  }
  // The text file likewise (except after its last tag, where only blanks follow).
  const std::string text = kChainText;
  // Only prefixes that end before the final closing tag begins are tried, so none of them holds
  // "</CHAIN>".
  const size_t end = text.rfind("</CHAIN>");
  for (size_t cut = 1; cut < end; ++cut) {
    // Boxes are neither cleared nor compared here; only the result and the empty chain are
    // checked.
    EXPECT_EQ(LoadText(text.substr(0, cut)), 0) << cut;
    EXPECT_EQ(chain->GetActiveCount() + chain->GetInactiveCount(), 0u) << cut;
  }
}

}  // namespace
