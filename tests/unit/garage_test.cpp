// The garage's data: the shipped "Garage.txt" prices every catalogued part and
// binds every panel, a broken file keeps nothing, and the STATS page draws
// the right rows, bars and pips for each kind of part.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "FrontEnd/Garage.h"
#include "FrontEnd/GarageStats.h"
#include "Game/data/PartsData.h"
#include "support/menu_fixture.h"

namespace {

namespace fs = std::filesystem;

// Tests the garage loader and its STATS page. LoadGarage feeds text to Cgarage::Load through a
// temporary file. The shipped "Garage.txt" is checked against the CpartsData catalogues and the
// menu texture list. GarageText builds a small valid file whose pieces the broken-file cases swap
// out, and ExpectEmpty checks that each failed load leaves no flags, prices, chains, icon names or
// drawn layer items. GarageStatsTest loads the shipped file, activates STATS and computes stat
// maxima before each test reads labels, bar widths, visibility and pip positions. `boxes`,
// `layers` and `device` are inherited from MenuFixture.
std::string ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The catalogues are read from the run folder, as the game reads them.
class RunFolder {
 public:
  // Changes the process-wide working directory for as long as the object lives, so CpartsData must
  // be built while a RunFolder is in scope. The destructor restores the earlier directory even
  // when an assertion returns early. std::filesystem::current_path throws if the folder cannot be
  // entered.
  RunFolder() : old(fs::current_path()) { fs::current_path(BRIND_RUN_DIR); }
  ~RunFolder() { fs::current_path(old); }

 private:
  // The working directory from before the switch.
  fs::path old;
};

class GarageTest : public fixture::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    // Every menu texture and the preview's render target exist.
    anyTexture = device->CreateTexture(4, 4, 1, GfxFormat::A8R8G8B8);
    // Only list 0 and render-target slot 2 get a real texture; any other list or slot gets an
    // empty handle. The preview test relies on slot 2 when it expects "offscreen2".
    layers.SetTextureSources([this](const char *, int list) { return list == 0 ? anyTexture : GfxTexture{}; },
                             [this](int slot) { return slot == 2 ? anyTexture : GfxTexture{}; });
    // The garage is handed the fixture's layers, which ExpectEmpty later counts for leftover quads
    // and text.
    garage = std::make_unique<Cgarage>(&layers);
  }
  void TearDown() override {
    // Destroyed before the base teardown because the garage was built on the fixture's layers.
    garage.reset();
    MenuFixture::TearDown();
  }

  // Writes the text to an anonymous temporary file and rewinds it, because without the rewind Load
  // would start reading at end-of-file. Returns Load's result, 1 on success and 0 on failure in
  // these tests, or -1 if no temporary file could be made, so that case fails every expectation.
  int LoadGarage(const std::string &text) {
    FILE *f = std::tmpfile();
    if (!f) return -1;
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    const int r = garage->Load(f, 1);
    std::fclose(f);
    return r;
  }

  // Checks the state a failed load must leave: flags 0, no price for any part type, no active or
  // inactive menu in any of the three chains, empty icon names at sample positions (the first
  // chassis name, the eleventh highlight name, the third neon B name), and nothing in layer 0.
  void ExpectEmpty(const std::string &what) const {
    SCOPED_TRACE(what);
    EXPECT_EQ(garage->GetFlags(), 0u);
    for (u32 t = 0; t < kGaragePartTypes; ++t) EXPECT_EQ(garage->GetPriceCount(t), 0u);
    for (const CmenuChain *c : {&garage->mainChain, &garage->selectionChain, &garage->inventoryChain})
      EXPECT_EQ(c->GetActiveCount() + c->GetInactiveCount(), 0u);
    EXPECT_TRUE(garage->texNames[0].empty());
    EXPECT_TRUE(garage->texNamesH[10].empty());
    EXPECT_TRUE(garage->GetPartIcons(kGarageNeon).texNamesB[2].empty());
    EXPECT_EQ(layers.Count(0), 0u);  // no quad or text of a half-loaded chain stays
  }

  // Returns null when STATS is missing, the item is missing, or the item is not a button. Label
  // copes with null, but Shown and BarWidth dereference the result directly, so they need the
  // element to exist as a button.
  Cbutton *Stat(const char *name) const {
    Cmenu *stats = garage->mainChain.GetMenu("STATS");
    CmenuItem *item = stats ? stats->GetItem(name) : nullptr;
    return item && item->GetType() == kMenuButton ? static_cast<Cbutton *>(item) : nullptr;
  }
  std::string Label(const char *name) const {
    // Zero-filled so that a missing button reads as an empty string; at most 63 characters plus
    // the terminator.
    char text[64] = {};
    Cbutton *b = Stat(name);
    if (b) b->GetString(text, sizeof text);
    return text;
  }
  int Shown(const char *name) const { return Stat(name)->GetGraphic()->IsVisible(); }
  f32 BarWidth(const char *name) const {
    // Preset to -1 so a GetSize that writes nothing shows up as a wrong width. Every bar is
    // expected to be 0.04 high.
    f32 w = -1, h = -1;
    Stat(name)->GetGraphic()->GetSize(w, h);
    EXPECT_NEAR(h, 0.04f, 1e-5) << name;
    return w;
  }

  // The single 4x4 texture handed out for every list-0 name and for slot 2.
  GfxTexture anyTexture;
  std::unique_ptr<Cgarage> garage;
};

// A small garage: two chassis, the other kinds with one price each, and the
// least menus the panels need. Pieces are swapped by the broken-file cases.
struct GarageText {
  // Two chassis, so two prices. Each of the three name lists has eleven comma-separated entries,
  // indexes 0 to 10, and one broken case drops the last to leave ten. The keys must stay in this
  // order; the "key out of order" case moves baseTex before the count.
  std::string chassis =
      "numChassis=2 texNameB=x.png\n"
      " texNames=c0.png, c1.png, c2.png, c3.png, c4.png, c5.png, c6.png, c7.png, c8.png, c9.png, c10.png\n"
      " texNamesB=b0.png, b1.png, b2.png, b3.png, b4.png, b5.png, b6.png, b7.png, b8.png, b9.png, b10.png\n"
      " texNamesH=h0.png, h1.png, h2.png, h3.png, h4.png, h5.png, h6.png, h7.png, h8.png, h9.png, h10.png\n"
      " price=100 price=200\n";
  // One shield with three names in each list. Another test replaces this line to test a zero
  // count.
  std::string shields = "numShields=1 baseTex=s.png texNames=s1.png, s2.png, s3.png texNamesB=t1.png, t2.png, t3.png price=30\n";
  // One engine, one flux drive and one neon, priced 40, 50 and 60. The "fewer prices" case deletes
  // " price=60" (9 characters), so numNeons=1 has no price left.
  std::string rest =
      "numEngines=1 baseTex=e.png texNames=e1.png, e2.png, e3.png texNamesB=f1.png, f2.png, f3.png price=40\n"
      "numFluxDrives=1 baseTex=x.png texNames=x1.png, x2.png, x3.png texNamesB=y1.png, y2.png, y3.png price=50\n"
      "numNeons=1 baseTex=n.png texNames=n1.png, n2.png, n3.png texNamesB=m1.png, m2.png, m3.png price=60\n";
  // The element kind Choice2Text is written as; setting it to "BUTTON" must make the load fail.
  std::string choice2Text = "TEXTBOX";
  // The name of the last MAIN button; renaming it to "Quit" leaves the garage without an Exit
  // button.
  std::string exitName = "Exit";

  // Formats one BUTTON element at horizontal position x. snprintf truncates anything past 255
  // characters, which the names used here never reach.
  static std::string Button(const char *name, f32 x) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "<BUTTON> name=%s texName=menu.png X=%g Y=0 W=0.05 H=0.1 textWidthToHeight=0.5 r=1 g=2 b=3 a=255 "
                  "focusable=0 </BUTTON>\n",
                  name, x);
    return line;
  }
  static std::string Textbox(const std::string &kind, const char *name, f32 x) {
    // Any kind but "TEXTBOX" falls back to a button; this is how the Choice2Text case swaps the
    // element's kind.
    if (kind != "TEXTBOX") return Button(name, x);
    char line[256];
    std::snprintf(line, sizeof line,
                  "<TEXTBOX> name=%s texName=box.png highlightTexName=box.png cursorTexName=box.png X=%g Y=0.5 "
                  "W=0.05 H=0.1 maxCharCount=40 textWidthToHeight=0.5 r=0 g=0 b=0 a=255 focusable=0 </TEXTBOX>\n",
                  name, x);
    return line;
  }
  // Builds three chains in the order MAIN with STATS, then INVENTORY, then SELECTION, each
  // starting inactive. STATS is left empty here. x grows by 0.06 before each button, so "3D" sits
  // at 0.06, and Exit, the eighth button, at 0.48.
  std::string Chains() const {
    std::string main = "<CHAIN> <INACTIVE> <MENU> name=MAIN texName=menu.png X=0 Y=0 W=1 H=1\n";
    f32 x = 0;
    for (const char *n : {"3D", "ChassisTab", "ShieldTab", "EngineTab", "FluxTab", "NeonTab", "BuyButton"})
      main += Button(n, x += 0.06f);
    main += Button(exitName.c_str(), x += 0.06f);
    main += "</MENU> <MENU> name=STATS texName=menu.png X=0 Y=0.5 W=0.5 H=0.5 </MENU> </CHAIN>\n";
    std::string inventory = "<CHAIN> <INACTIVE> <MENU> name=INVENTORY texName=menu.png X=0 Y=0 W=1 H=0.2\n";
    // Restarted so each menu's items are laid out from 0.06 again.
    x = 0;
    for (const char *n : {"Chassis", "Shield", "Engine", "FluxDrive", "Neon"}) inventory += Button(n, x += 0.06f);
    inventory += "</MENU> </CHAIN>\n";
    std::string selection = "<CHAIN> <INACTIVE> <MENU> name=SELECTION texName=menu.png X=0 Y=0.2 W=1 H=0.5\n";
    x = 0;
    for (const char *n : {"Choice1", "Choice2", "Choice3", "UpButton", "DownButton"}) selection += Button(n, x += 0.06f);
    x = 0;
    for (const char *n : {"Choice1Text", "Choice2Text", "Choice3Text", "Choice1Money", "Choice2Money", "Choice3Money"})
      selection += Textbox(n == std::string("Choice2Text") ? choice2Text : "TEXTBOX", n, x += 0.06f);
    selection += "</MENU> </CHAIN>\n";
    return main + inventory + selection;
  }
  std::string Garage() const { return "<GARAGE>\n" + chassis + shields + rest; }
  std::string Interface() const { return "<INTERFACE>\n" + Chains(); }
  // A complete file: GARAGE, then INTERFACE, then END.
  std::string File() const { return Garage() + Interface() + "<END>\n"; }
};

TEST_F(GarageTest, ShippedGarageLoadsSilentlyAndPricesEveryPartByStrength) {
  RunFolder run;
  CpartsData parts;
  // gtest evaluates the streamed message only on failure, so front() is reached only when boxes is
  // not empty.
  ASSERT_TRUE(boxes.empty()) << boxes.front().second;

  const std::string shipped = ReadAll(fs::path(BRIND_SOURCE_DIR) / "assets" / "Garage.txt");
  ASSERT_EQ(LoadGarage(shipped), 1);
  EXPECT_TRUE(boxes.empty()) << boxes.front().second;
  // Masked, because other flags may be set alongside kFlagLoaded after a real load.
  EXPECT_EQ(garage->GetFlags() & Cgarage::kFlagLoaded, Cgarage::kFlagLoaded);

  // One price per catalogue entry; a part of a higher level always costs more
  // than any part of a lower one.
  auto check = [&](u32 type, const auto &catalogue) {
    // Requires one price per catalogue entry. Only pairs of different levels are compared: a
    // level-1 part at index a and a level-2 part at index b need prices[a] < prices[b]. Parts of
    // equal level may cost anything.
    SCOPED_TRACE(type);
    ASSERT_EQ(garage->GetPriceCount(type), catalogue.size());
    for (u32 a = 0; a < catalogue.size(); ++a) {
      for (u32 b = 0; b < catalogue.size(); ++b) {
        if (catalogue[a].level < catalogue[b].level) {
          EXPECT_LT(garage->prices[type][a], garage->prices[type][b]);
        }
      }
    }
  };
  check(kGarageChassis, parts.chassis);
  check(kGarageShield, parts.shields);
  check(kGarageEngine, parts.engines);
  check(kGarageFluxDrive, parts.fluxDrives);
  check(kGarageNeon, parts.neons);

  // Every icon the garage names is in the menu texture list, and is made.
  const std::string list = ReadAll(fs::path(BRIND_SOURCE_DIR) / "assets" / "MenuTextures" / "MenuTextureList.txt");
  std::vector<std::string> icons;
  // Collects the plain, B and H chassis icons, then the two icon lists of every type from
  // kGarageShield up to kGaragePartTypes.
  for (u32 i = 0; i < Cgarage::kChassisIcons; ++i) {
    for (const std::string *t : {garage->texNames, garage->texNamesB, garage->texNamesH}) icons.push_back(t[i]);
  }
  for (u32 type = kGarageShield; type < kGaragePartTypes; ++type) {
    for (u32 i = 0; i < Cgarage::kClassIcons; ++i) {
      icons.push_back(garage->GetPartIcons(type).texNames[i]);
      icons.push_back(garage->GetPartIcons(type).texNamesB[i]);
    }
  }
  // Required as well, though no garage field names it.
  icons.push_back("trans.png");
  for (const std::string &icon : icons) {
    // The list must hold the exact line "name = <icon>"; a different spacing would not match.
    EXPECT_NE(list.find("name = " + icon + "\n"), std::string::npos) << icon;
    EXPECT_TRUE(fs::exists(fs::path(BRIND_RUN_DIR) / "MenuTextures" / icon)) << icon;
  }
}

TEST_F(GarageTest, SectionsLoadInEitherOrderAndAnEmptyCountReadsNoPrices) {
  GarageText g;
  // A zero count with no price key, and a first name containing a space, which must be kept whole
  // because names are split only at commas.
  g.shields = "numShields=0 baseTex=s.png texNames=wide name.png, s2.png, s3.png texNamesB=t1.png, t2.png, t3.png\n";
  // The INTERFACE section comes before GARAGE, and END has no newline after it.
  ASSERT_EQ(LoadGarage(g.Interface() + g.Garage() + "<END>"), 1);
  EXPECT_TRUE(boxes.empty());
  // Compared exactly: a clean load sets kFlagLoaded and no other flag.
  EXPECT_EQ(garage->GetFlags(), Cgarage::kFlagLoaded);
  EXPECT_EQ(garage->prices[kGarageChassis], (std::vector<u32>{100, 200}));
  EXPECT_EQ(garage->GetPriceCount(kGarageShield), 0u);
  EXPECT_EQ(garage->prices[kGarageEngine], std::vector<u32>{40});
  EXPECT_EQ(garage->prices[kGarageNeon], std::vector<u32>{60});
  EXPECT_EQ(garage->texNames[10], "c10.png");
  EXPECT_EQ(garage->texNamesH[0], "h0.png");
  EXPECT_EQ(garage->GetPartIcons(kGarageShield).texNames[0], "wide name.png");
  EXPECT_EQ(garage->GetPartIcons(kGarageFluxDrive).texNamesB[2], "y3.png");
  EXPECT_EQ(garage->baseTex[kGarageEngine], "e.png");
  u32 price = 0;
  // Chassis index 2 is one past the two prices, so GetPrice returns 0.
  EXPECT_EQ(garage->GetPrice(kGarageChassis, 2, &price), 0);  // no price past the list
  // The preview panel shows the third render target.
  char tex[64] = {};
  garage->mainChain.GetMenu("MAIN")->GetItem("3D")->GetGraphic()->GetTextureName(0, tex, sizeof tex);
  EXPECT_STREQ(tex, "offscreen2");
}

TEST_F(GarageTest, ABrokenFileKeepsNothing) {
  struct Case {
    const char *what;
    std::string text;
    // Set to 1 only for the broken chain, which the menu loader reports; every other failure must
    // be silent.
    size_t boxCount;  // only a broken menu chain is reported (by the menu loader)
  };
  GarageText ok;
  // Starts each case from a fresh valid GarageText, applies one change, and returns the full file.
  auto with = [](auto change) {
    GarageText g;
    change(g);
    return g.File();
  };
  // A 300-character name substituted for one chassis icon name.
  const std::string longName(300, 'a');
  const std::vector<Case> cases = {
      {"END before INTERFACE", ok.Garage() + "<END>\n" + ok.Interface(), 0},
      {"two GARAGE tags", ok.Garage() + ok.Garage() + ok.Interface() + "<END>", 0},
      {"two INTERFACE tags", ok.Garage() + ok.Interface() + ok.Interface() + "<END>", 0},
      {"an unknown tag", ok.Garage() + "<SHOP>\n" + ok.Interface() + "<END>", 0},
      {"a tag without its bracket", "<GARAGE " + ok.chassis, 0},
      {"no END", ok.Garage() + ok.Interface(), 0},
      {"fewer prices than the count", with([](GarageText &g) { g.rest.replace(g.rest.find(" price=60"), 9, ""); }), 0},
      {"a key out of order",
       with([](GarageText &g) { g.shields = "baseTex=s.png numShields=1" + g.shields.substr(g.shields.find(" texNames")); }),
       0},
      {"a comma name too long",
       with([&](GarageText &g) { g.chassis.replace(g.chassis.find("c3.png"), 6, longName); }), 0},
      {"a last name too long", with([&](GarageText &g) { g.chassis.replace(g.chassis.find("h10.png"), 7, longName); }),
       0},
      {"only ten chassis names",
       with([](GarageText &g) { g.chassis.replace(g.chassis.find(", c10.png"), 9, ""); }), 0},
      {"Choice2Text a button", with([](GarageText &g) { g.choice2Text = "BUTTON"; }), 0},
      {"no Exit button", with([](GarageText &g) { g.exitName = "Quit"; }), 0},
      {"a broken chain", ok.Garage() + "<INTERFACE>\n<CHAIN> <MENU> </CHAIN>\n<END>", 1},
  };
  // Because the garage is never rebuilt between cases, each failure must also discard whatever an
  // earlier successful load kept.
  ASSERT_EQ(LoadGarage(ok.File()), 1);  // the baseline loads
  for (const Case &c : cases) {
    // Cleared so each case counts only its own reports.
    boxes.clear();
    EXPECT_EQ(LoadGarage(c.text), 0) << c.what;
    EXPECT_EQ(boxes.size(), c.boxCount) << c.what;
    ExpectEmpty(c.what);
  }
}

class GarageStatsTest : public GarageTest {
 protected:
  void SetUp() override {
    GarageTest::SetUp();
    // Needed only while CpartsData reads its catalogues; the shipped garage is then read through
    // an absolute path.
    RunFolder run;
    parts = std::make_unique<CpartsData>();
    ASSERT_EQ(LoadGarage(ReadAll(fs::path(BRIND_SOURCE_DIR) / "assets" / "Garage.txt")), 1);
    ASSERT_TRUE(boxes.empty());
    // Activated before ResetStats and ComputeStatMaxima, which then compute the maxima from the
    // loaded catalogues.
    garage->mainChain.Activate("STATS");  // widgets only show while their menu does
    garage->ResetStats();
    garage->ComputeStatMaxima(*parts);
  }
  void TearDown() override {
    // The catalogues are released before the garage and the fixture.
    parts.reset();
    GarageTest::TearDown();
  }

  // Which of the page's elements are shown, as one word per element.
  std::string Visibility() const {
    // One character per element, in this fixed order of 16. For example, "1111000000111111" means
    // rows 1 and 2 are shown, rows 3 and 4 and the three pips are hidden, and the slot strings and
    // values are shown.
    std::string s;
    for (const char *n : {"StatName1", "StatValue1", "StatName2", "StatValue2", "StatName3", "StatValue3", "StatName4",
                          "StatValue41", "StatValue42", "StatValue43", "SlotsString", "EngineSlotString",
                          "EngineSlotValue", "ShieldSlotValue", "FluxSlotValue", "NeonSlotValue"})
      s += Shown(n) ? "1" : "0";
    return s;
  }
  // Index of the first entry with the greatest value of the given member; a later equal value does
  // not replace an earlier one.
  u32 Largest(auto member, const auto &catalogue) const {
    u32 best = 0;
    for (u32 i = 0; i < catalogue.size(); ++i)
      if (catalogue[i].*member > catalogue[best].*member) best = i;
    return best;
  }

  std::unique_ptr<CpartsData> parts;
};

TEST_F(GarageStatsTest, ChassisPageScalesBarsToTheCatalogueAndListsSlotClasses) {
  // The chassis with the most armor sets the armor maximum, so its armor bar must have the full
  // width of 0.23.
  const u32 strongest = Largest(&ChassisInfo::armor, parts->chassis);
  const ChassisInfo &c = parts->chassis[strongest];
  ASSERT_EQ(garage->ShowStats(kGarageChassis, strongest), 1);
  EXPECT_EQ(Label("ObjectName"), c.name);
  EXPECT_EQ(Label("StatName1"), "Armor");
  EXPECT_EQ(Label("StatName2"), "Turn Speed");
  EXPECT_NEAR(BarWidth("StatValue1"), 0.23f, 1e-5);
  // Scaled to the largest turn angle: a chassis with half the maximum gets 0.115.
  EXPECT_NEAR(BarWidth("StatValue2"), 0.23f * c.turnAngle / garage->GetStatMax(kStatChassisTurnAngle), 1e-5);
  // Slot counts are shown as plain decimal strings.
  EXPECT_EQ(Label("EngineSlotValue"), std::to_string(c.engineSlots));
  EXPECT_EQ(Label("ShieldSlotValue"), std::to_string(c.shieldSlots));
  EXPECT_EQ(Label("FluxSlotValue"), std::to_string(c.fluxDriveSlots));
  EXPECT_EQ(Label("NeonSlotValue"), std::to_string(c.neonSlots));
  EXPECT_EQ(Visibility(), "1111000000111111");

  // A part with nothing of a statistic has no bar; so has every part of a
  // catalogue whose largest value is 0.
  parts->chassis[0].armor = 0;
  garage->ShowStats(kGarageChassis, 0);
  EXPECT_NEAR(BarWidth("StatValue1"), 0.0f, 1e-5);
  // No ComputeStatMaxima follows, so the test expects zero maxima and therefore no bar for chassis
  // 1, although its armor is unchanged.
  garage->ResetStats();
  garage->ShowStats(kGarageChassis, 1);
  EXPECT_NEAR(BarWidth("StatValue1"), 0.0f, 1e-5);
}

TEST_F(GarageStatsTest, OtherPagesHideTheChassisBlockAndShowPipsForTheSlotClass) {
  // The chassis page is shown first, so the engine page must itself hide the chassis block.
  garage->ShowStats(kGarageChassis, 0);
  const u32 engine = 1;
  const EngineInfo &e = parts->engines[engine];
  ASSERT_EQ(garage->ShowStats(kGarageEngine, engine), 1);
  EXPECT_EQ(Label("ObjectName"), e.name);
  EXPECT_EQ(Label("StatName1"), "Speed");
  EXPECT_EQ(Label("StatName2"), "Slots");
  EXPECT_NEAR(BarWidth("StatValue1"), 0.23f * e.speed / garage->GetStatMax(kStatEngineSpeed), 1e-5);
  // Two slots, so exactly pips 1 and 2 show: "1110000110000000" has StatName1, StatValue1,
  // StatName2, StatValue41 and StatValue42 set, and everything else hidden.
  ASSERT_EQ(e.slots, 2);
  EXPECT_EQ(Visibility(), "1110000110000000");
  f32 x = 0, y = 0;
  Stat("StatValue42")->GetGraphic()->GetPosition(x, y);
  // Pip 2 sits in row 2 at y 0.6775. Rows are 0.05625 apart, so row 3 is at 0.73375 and row 4 at
  // 0.79. Pip 3 is at x 0.41, 0.0925 to the right of pip 2.
  EXPECT_NEAR(x, 0.3175f, 1e-5);
  EXPECT_NEAR(y, 0.6775f, 1e-5);

  struct PipCase {
    u32 type;
    const char *row3;
    const char *row4;
    f32 pipY;
  };
  // The flux drive has a "Charge Rate" bar in row 3, which pushes Slots and its pips down to row
  // 4. Shields and neons list Slots in row 3 and show no row 4.
  for (const PipCase &p : {PipCase{kGarageShield, "Slots", nullptr, 0.73375f},
                           PipCase{kGarageFluxDrive, "Charge Rate", "Slots", 0.79f},
                           PipCase{kGarageNeon, "Slots", nullptr, 0.73375f}}) {
    // The first of each catalogue is class 1, the last class 3.
    for (u32 id : {0u, 8u}) {
      SCOPED_TRACE(std::to_string(p.type) + " part " + std::to_string(id));
      ASSERT_EQ(garage->ShowStats(p.type, id), 1);
      EXPECT_EQ(Label("StatName3"), p.row3);
      EXPECT_EQ(Shown("StatName4"), p.row4 != nullptr);
      EXPECT_EQ(Shown("StatValue3"), p.type == kGarageFluxDrive);
      EXPECT_EQ(Shown("StatValue41"), 1);
      // The third pip appears only for a class-3 part, the last entry (index 8).
      EXPECT_EQ(Shown("StatValue43"), id == 8u);
      EXPECT_EQ(Shown("SlotsString") + Shown("NeonSlotValue"), 0);
      Stat("StatValue43")->GetGraphic()->GetPosition(x, y);
      EXPECT_NEAR(x, 0.41f, 1e-5);
      EXPECT_NEAR(y, p.pipY, 1e-5);
    }
  }
  // The last case shown is neon 8, and its row-2 bar is full because it holds the catalogue's
  // largest value.
  EXPECT_NEAR(BarWidth("StatValue2"), 0.23f, 1e-5);  // the last neon lasts longest

  // Both an unknown part type and an index equal to the engine catalogue's size are refused.
  EXPECT_EQ(garage->ShowStats(5, 0), 0);
  EXPECT_EQ(garage->ShowStats(kGarageEngine, static_cast<u32>(parts->engines.size())), 0);
}

}  // namespace
