// The race HUD drawn by OpenGL over a black frame and read back: the gauges
// show as many lit blocks as the vehicle has charge, the clock, the message
// lines and the scoreboard put their text where their rectangles are. The
// frame is saved as "hud.png" under the build tree's screenshots folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dText.h"
#include "Game/app/MenuHooks.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/hud/Hud.h"
#include "Game/hud/MessageList.h"
#include "Game/hud/Scoreboard.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "support/scene_fixture.h"
#include "unit/support/driver_fixture.h"

namespace {

int StayPut() { return 1; }
i32 InstantAction() { return 2; }

u8 Red(u32 c) { return static_cast<u8>(c >> 16); }
u8 Green(u32 c) { return static_cast<u8>(c >> 8); }
u8 Blue(u32 c) { return static_cast<u8>(c); }

class HudDisplayTest : public fixture::GlScene {
 protected:
  void SetUp() override {
    fixture::GlScene::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(graphics->GetTextures().LoadTextureList("InterfaceTextures\\InterfaceTextureList.txt", 1), 1u);
    game = std::make_unique<Cgame>(graphics.get(), StayPut);
    SetGame(game.get());
    SetMenuHooks({.gameMode = InstantAction});
    GetGameSetup()->roundTime = 125;
    ResetHudBlock();
  }
  void TearDown() override {
    ClearMessageLines();
    if (graphics) graphics->Clear2dLayer(1);
    ResetHudBlock();
    GetClientWorld().Empty();
    GetClientWorld().localPlayerIndex = -1;
    GetClientWorld().localPlayerId = Cworld::kNoLocalPlayer;
    SetMenuHooks({});
    SetGame(nullptr);
    game.reset();
    fixture::GlScene::TearDown();
  }

  Cvehicle *AddDriver(u8 id, const char *name, u8 r, u8 g, u8 b) {
    Cvehicle *v = fixture::NewDriver(id, name, r, g, b);
    EXPECT_GE(GetClientWorld().AddPlayer(v), 0);
    return v;
  }

  static u32 At(const fixture::Frame &f, f32 x, f32 y) {
    return f.At(static_cast<u32>(x * static_cast<f32>(f.width)), static_cast<u32>(y * static_cast<f32>(f.height)));
  }

  // Pixels in the rectangle brighter than `level` (grey scale 0..2550).
  static u32 BrightPixels(const fixture::Frame &f, const ScreenRect &r, u32 level) {
    u32 n = 0;
    for (u32 y = static_cast<u32>(r.top * f.height); y < static_cast<u32>(r.bottom * f.height); ++y)
      for (u32 x = static_cast<u32>(r.left * f.width); x < static_cast<u32>(r.right * f.width); ++x)
        if (fixture::Luminance(f.At(x, y)) > level) ++n;
    return n;
  }

  std::unique_ptr<Cgame> game;
};

TEST_F(HudDisplayTest, GaugesClockLinesAndScoreboardAreDrawnWhereTheyBelong) {
  Cworld &world = GetClientWorld();
  Cvehicle *local = AddDriver(0, "Vega", 230, 60, 40);
  world.localPlayerId = 0;
  world.localPlayerIndex = 0;
  AddDriver(1, "Rook", 40, 200, 90);
  AddDriver(9, "Mag%sda", 60, 120, 255);
  world.GetSlotScore(1)->kills = 2;
  world.GetSlotScore(0)->deaths = 1;
  local->armour = 50;
  local->shield = 25;
  local->flux = 100;
  world.tick = 65 * 60;  // a minute left

  BuildHud();
  UpdateHud();
  AddDeathLine(world, 0, 1);
  AddMessageLine("Mag%sda connected", 60, 120, 255);
  fixture::Frame race = Draw2d();
  Save(race, "hud.png");
  ASSERT_TRUE(boxes.empty()) << boxes.front();

  // Gauge blocks: the first block of a gauge lights when anything is left,
  // the last only when it is full. Armour and shield are half full.
  const f32 firstBlock = 0.128f, lastBlock = 0.305f;
  const u32 armourLow = At(race, firstBlock, 0.895f), armourHigh = At(race, lastBlock, 0.895f);
  EXPECT_GT(Red(armourLow), 150) << std::hex << armourLow;
  EXPECT_LT(fixture::Luminance(armourHigh), 700u) << std::hex << armourHigh;
  const u32 shieldLow = At(race, firstBlock, 0.955f), shieldHigh = At(race, lastBlock, 0.955f);
  EXPECT_GT(Blue(shieldLow), 150) << std::hex << shieldLow;
  EXPECT_LT(fixture::Luminance(shieldHigh), 700u) << std::hex << shieldHigh;
  const u32 fluxHigh = At(race, 0.965f, 0.955f);  // full: the last block burns yellow
  EXPECT_GT(Red(fluxHigh), 200) << std::hex << fluxHigh;
  EXPECT_GT(Green(fluxHigh), 180) << std::hex << fluxHigh;

  // "01:00" on its plate, and the two lines at the right.
  EXPECT_STREQ(GetHudBlock()->roundClock->GetText(), "01:00");
  EXPECT_GT(BrightPixels(race, ScreenRect{0.025f, 0.075f, 0.545f, 0.455f}, 1500), 40u);
  EXPECT_GT(BrightPixels(race, ScreenRect{0.2f, 0.23f, 1.0f, 0.75f}, 1200), 20u);
  EXPECT_GT(BrightPixels(race, ScreenRect{0.23f, 0.26f, 1.0f, 0.75f}, 1200), 20u);
  // Between the plate and the gauges the arena would show: nothing drawn.
  EXPECT_EQ(BrightPixels(race, ScreenRect{0.3f, 0.8f, 0.7f, 0.05f}, 0), 0u);

  // Tab: the board over the middle, names in their rows.
  GetScoreboard().Show(1);
  UpdateHud();
  UpdateHud();
  fixture::Frame board = Draw2d();
  Save(board, "hud_scoreboard.png");
  EXPECT_STREQ(GetScoreboard().nameText[0]->GetText(), "Rook");
  // No kills between them: fewer deaths first.
  EXPECT_STREQ(GetScoreboard().nameText[1]->GetText(), "Mag%sda");
  EXPECT_STREQ(GetScoreboard().nameText[2]->GetText(), "Vega");
  for (u32 row = 0; row < 3; ++row) {
    const f32 top = 0.30f + 0.05f * static_cast<f32>(row);
    EXPECT_GT(BrightPixels(board, ScreenRect{top, top + 0.05f, 0.3f, 0.12f}, 1400), 30u) << "row " << row;
  }
  // Rows without a player stay empty panel.
  EXPECT_EQ(BrightPixels(board, ScreenRect{0.5f, 0.7f, 0.9f, 0.12f}, 1400), 0u);
  // The panel darkens but does not blank what lies under it.
  const u32 panel = At(board, 0.5f, 0.65f);
  EXPECT_GT(fixture::Luminance(panel), 0u);
  EXPECT_LT(fixture::Luminance(panel), 400u);
}

// WCAG's relative luminance of a pixel, 0 (black) to 1 (white).
f32 RelativeLuminance(u32 c) {
  auto linear = [](u8 v) {
    const f32 x = static_cast<f32>(v) / 255.0f;
    return x <= 0.03928f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(Red(c)) + 0.7152f * linear(Green(c)) + 0.0722f * linear(Blue(c));
}

f32 ContrastRatio(u32 a, u32 b) {
  const f32 la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// A kill line as a player sees it at 800x600, on the skies and floors the
// arenas put behind the feed: its capitals tall enough to read, its letters
// not squeezed together, and enough of it standing out from what is behind.
TEST_F(HudDisplayTest, AKillLineIsReadableOnEverySkyAtEightHundredBySixHundred) {
  ASSERT_EQ(Width(), 800u);
  ASSERT_EQ(Height(), 600u);
  Cworld &world = GetClientWorld();
  AddDriver(0, "Sable Quinn", 40, 160, 255);
  AddDriver(1, "Brakka", 255, 40, 150);
  AddDeathLine(world, 0, 1);
  ASSERT_EQ(GetMessageList().GetCount(), 1u);
  const C2dText *line = GetMessageList().GetLine(0);
  ASSERT_STREQ(line->GetText(), "Brakka > Sable Quinn");
  const ScreenRect at = line->GetRect();
  const PixelRect r = ToPixels(at.left, at.top, std::min(at.right, 1.0f), at.bottom);
  u8 rgba[4];
  line->GetColor(rgba);
  const u32 ink = 0xFF000000u | u32(rgba[0]) << 16 | u32(rgba[1]) << 8 | rgba[2];

  struct Behind {
    const char *name;
    u32 colour;
  };
  const Behind behind[] = {{"pale day sky", 0xFFA8C8F0u}, {"white haze", 0xFFE8ECF2u}, {"pink dusk", 0xFFF0B0D0u},
                           {"night sky", 0xFF081028u}, {"lit floor", 0xFF3060A0u}};
  for (const Behind &b : behind) {
    SCOPED_TRACE(b.name);
    const fixture::Frame f = Draw2d(b.colour);
    Save(f, std::string("feed_") + b.name + ".png");
    // The line's own colour: where the letters are, row by row and column
    // by column.
    auto isFill = [&](u32 c) {
      return std::abs(int(Red(c)) - int(Red(ink))) + std::abs(int(Green(c)) - int(Green(ink))) +
                 std::abs(int(Blue(c)) - int(Blue(ink))) < 60;
    };
    u32 fillTop = r.bottom, fillBottom = 0, fillLeft = r.right, fillRight = 0, standOut = 0;
    for (u32 y = r.top; y < r.bottom; ++y)
      for (u32 x = r.left; x < r.right; ++x) {
        const u32 c = f.At(x, y);
        if (ContrastRatio(c, b.colour) >= 3.0f) ++standOut;
        if (!isFill(c)) continue;
        fillTop = std::min(fillTop, y);
        fillBottom = std::max(fillBottom, y);
        fillLeft = std::min(fillLeft, x);
        fillRight = std::max(fillRight, x);
      }
    ASSERT_LT(fillLeft, fillRight) << "no letters in the line's colour";
    // The "B" alone: its height is the capitals' height.
    u32 capTop = r.bottom, capBottom = 0;
    for (u32 y = r.top; y < r.bottom; ++y)
      for (u32 x = fillLeft; x < fillLeft + 4; ++x)
        if (isFill(f.At(x, y))) {
          capTop = std::min(capTop, y);
          capBottom = std::max(capBottom, y);
        }
    EXPECT_GE(capBottom + 1 - capTop, 13u) << "capitals this many pixels tall";
    // Twenty characters, a good 6 pixels each.
    EXPECT_GE(fillRight + 1 - fillLeft, 120u) << "the line is squeezed into so many pixels";
    // The rim or the letters themselves stand out from the sky: a contrast
    // of 3 to 1 (large text) over a good share of the letters.
    EXPECT_GT(standOut, 300u) << "pixels standing out from the sky";
  }
}

// Two of the longest names a player can take make a line wider than the
// feed's quarter of the screen: it stands further left and is read whole.
TEST_F(HudDisplayTest, AKillLineOfTwoLongNamesEndsOnTheScreen) {
  Cworld &world = GetClientWorld();
  AddDriver(0, "Seventeen Letters", 40, 160, 255);
  AddDriver(1, "Quite Long A Name", 255, 40, 150);
  AddDeathLine(world, 0, 1);
  ASSERT_EQ(GetMessageList().GetCount(), 1u);
  const C2dText *line = GetMessageList().GetLine(0);
  ASSERT_STREQ(line->GetText(), "Quite Long A Name > Seventeen Letters");
  const f32 width = line->GetTextWidth(line->GetText());
  ASSERT_GT(width, 0.25f) << "the line would have fitted anyway";
  const ScreenRect at = line->GetRect();
  EXPECT_LE(at.left + width, 1.0f) << "runs off the screen";
  EXPECT_GE(at.right - at.left, width) << "cut at its rectangle's edge";
  EXPECT_GE(at.left, 0.3f);
  // In letters the size of any other line's.
  AddDriver(2, "Dox", 120, 255, 120);
  AddDriver(3, "Ace", 255, 255, 120);
  AddDeathLine(world, 3, 2);
  ASSERT_EQ(GetMessageList().GetCount(), 2u);
  EXPECT_FLOAT_EQ(line->GetDrawWidth(), GetMessageList().GetLine(1)->GetDrawWidth());
  EXPECT_FLOAT_EQ(line->GetDrawHeight(), GetMessageList().GetLine(1)->GetDrawHeight());
  Save(Draw2d(0xFFA8C8F0u), "feed_long_names.png");
}

// Feed lines as they come in a round: news of the same step, a chat line
// right after a kill, one of two long names: whatever their letters (tails
// below, capitals and quotes on top, the dark rims round both), no line's
// ink reaches into the rows of another's.
TEST_F(HudDisplayTest, EveryFeedLineStandsClearOfTheOthers) {
  Cworld &world = GetClientWorld();
  Cvehicle *sable = AddDriver(0, "Sable Quinn", 40, 160, 255);
  Cvehicle *vex = AddDriver(1, "Vex", 255, 40, 150);
  AddDriver(2, "Seventeen Letters", 120, 255, 120);
  AddDriver(3, "Quite Long A Name", 255, 255, 120);
  AddDeathLine(world, 0, Cworld::kArenaKiller);
  AddChatLine(*vex, "hello al");
  AddChatLine(*vex, "gypsy jug");
  for (int k = 0; k < 12; ++k) GetMessageList().Scroll();
  AddChatLine(*sable, "Hey Joy");
  AddDeathLine(world, 2, 3);
  AddChatLine(*vex, "Quaint \"jiggly\" yaks");
  CmessageList &list = GetMessageList();
  ASSERT_EQ(list.GetCount(), 6u);

  // Each line drawn alone: the rows its letters and rims cover.
  constexpr u32 kBehind = 0xFF3060A0u;
  std::vector<std::pair<u32, u32>> rows;
  for (u32 i = 0; i < list.GetCount(); ++i) {
    for (u32 j = 0; j < list.GetCount(); ++j) list.GetLine(j)->SetVisible(j == i ? 1 : 0);
    const fixture::Frame f = Draw2d(kBehind);
    u32 top = f.height, bottom = 0;
    for (u32 y = 0; y < f.height; ++y)
      for (u32 x = f.width / 4; x < f.width; ++x)
        if ((f.At(x, y) & 0xFFFFFFu) != (kBehind & 0xFFFFFFu)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_LE(top, bottom) << list.GetLine(i)->GetText() << " drew nothing";
    rows.emplace_back(top, bottom);
  }
  for (u32 i = 0; i < list.GetCount(); ++i) list.GetLine(i)->SetVisible(1);
  Save(Draw2d(kBehind), "feed_lines_clear.png");
  for (u32 i = 1; i < rows.size(); ++i)
    EXPECT_LT(rows[i - 1].second, rows[i].first)
        << "\"" << list.GetLine(i)->GetText() << "\" (rows " << rows[i].first << " to " << rows[i].second
        << ") runs into \"" << list.GetLine(i - 1)->GetText() << "\" above it (rows " << rows[i - 1].first << " to "
        << rows[i - 1].second << ")";
}

}  // namespace
