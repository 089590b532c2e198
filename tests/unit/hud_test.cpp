// The race HUD on the headless graphics system with the shipped interface
// pictures: gauges, countdown lamps, round clock, scoreboard order and bars,
// the message list and its feed lines, the chat line and the race camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/util/Timer.h"
#include "Game/app/MenuHooks.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/hud/ChaseCamera.h"
#include "Game/hud/Hud.h"
#include "Game/hud/MessageList.h"
#include "Game/hud/Scoreboard.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "support/content_fixture.h"
#include "unit/support/driver_fixture.h"

namespace fs = std::filesystem;

namespace {

int StayPut() { return 1; }

i32 g_mode = 2;
i32 ReadMode() { return g_mode; }

// Enter pressed once, then nothing: the chat line opens and waits.
class EnterOnce : public CvehicleInput {
 public:
  u32 CheckState(i32 code) override { return code == 28 && !pressed ? (pressed = true, 2u) : 0u; }
  u32 CheckLeft() override { return 0; }
  u32 CheckRight() override { return 0; }
  u8 GetTextEntry() override { return entry; }
  void SetTextEntry(u8 on) override { entry = on; }
  void PopCharEvent(char text[32]) override { std::strcpy(text, "EMPTY"); }
  bool pressed = false;
  u8 entry = 0;
};

std::string TextureOf(const C2dGraphic *g) {
  char name[C2dGraphic::kNameSize] = {};
  g->GetTextureName(0, name, sizeof name);
  return name;
}

std::vector<u8> Rgba(const C2dText *t) {
  u8 c[4];
  t->GetColor(c);
  return {c[0], c[1], c[2], c[3]};
}

f32 Top(const C2dObject *o) {
  f32 x, y;
  o->GetPosition(x, y);
  return y;
}

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir = fs::current_path();
    // The configuration and the interface pictures are where the game finds them.
    fs::current_path(BRIND_RUN_DIR);
    ASSERT_EQ(graphics.Init(0), 1u);
    ASSERT_EQ(graphics.GetTextures().LoadTextureList("InterfaceTextures\\InterfaceTextureList.txt", 1), 1u);
    game = std::make_unique<Cgame>(&graphics, StayPut);
    SetGame(game.get());
    g_mode = 2;
    SetMenuHooks({.gameMode = ReadMode});
    GetGameSetup()->roundTime = 180;
    ResetHudBlock();
  }
  void TearDown() override {
    // As the end of a round does it: lines, then the layer, then the players.
    ClearMessageLines();
    graphics.Clear2dLayer(1);
    ResetHudBlock();
    Cworld &world = GetClientWorld();
    for (Cvehicle *v : world.players) v->model = v->model2 = nullptr;
    world.Empty();
    world.localPlayerId = Cworld::kNoLocalPlayer;
    world.localPlayerIndex = -1;
    world.tick = 0;
    SetMenuHooks({});
    SetGame(nullptr);
    game.reset();
    fs::current_path(oldDir);
  }

  // A living driver with full armour 100, shield 50 and flux 100.
  Cvehicle *AddDriver(u8 id, const char *name, u8 r, u8 g, u8 b, bool local = false) {
    Cworld &world = GetClientWorld();
    Cvehicle *v = fixture::NewDriver(id, name, r, g, b);
    const i32 slot = world.AddPlayer(v);
    EXPECT_GE(slot, 0);
    if (local) {
      world.localPlayerId = id;
      world.localPlayerIndex = slot;
    }
    return v;
  }

  static u32 ShownIndex(C2dGraphic *const *images, u32 count) {
    u32 shown = count, visible = 0;
    for (u32 i = 0; i < count; ++i)
      if (images[i] && images[i]->IsVisible()) {
        shown = i;
        ++visible;
      }
    EXPECT_EQ(visible, 1u) << "a gauge shows exactly one picture";
    return shown;
  }

  fixture::BoxRecorder boxes;
  fs::path oldDir;
  Cgraphics graphics{GfxBackend::Headless};
  std::unique_ptr<Cgame> game;
  HudBlock &hud = *GetHudBlock();
  Cscoreboard &board = GetScoreboard();
};

TEST(HudGauges, IndexFollowsTheChargeAndIsClampedAtBothEnds) {
  struct Case {
    f32 current, maximum;
    u32 thirteen, eleven;
  } cases[] = {
      {100, 100, 0, 0},        // full: the first picture
      {150, 100, 0, 0},        // overfull
      {99.9f, 100, 0, 0},      // just short of full still reads full
      {50, 100, 6, 5},         // half way
      {7, 100, 12, 10},        // under one step: empty
      {0, 100, 12, 10},        // empty: the last picture
      {-5, 100, 12, 10},       // below empty
      {10, 0, 12, 10},         // no maximum (no shield fitted)
      {NAN, 100, 12, 10},      // a charge that is not a number
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ArmourOrShieldGaugeIndex(c.current, c.maximum), c.thirteen) << c.current << "/" << c.maximum;
    EXPECT_EQ(FluxGaugeIndex(c.current, c.maximum), c.eleven) << c.current << "/" << c.maximum;
  }
}

TEST(HudClock, SecondsLeftRoundUpAndRunNegativeWhenOver) {
  EXPECT_EQ(RoundSecondsLeft(180, 0), 180);
  EXPECT_EQ(RoundSecondsLeft(180, 1), 180);  // 179.98 s left shows as 180
  EXPECT_EQ(RoundSecondsLeft(180, 59), 180);
  EXPECT_EQ(RoundSecondsLeft(180, 60), 179);
  EXPECT_EQ(RoundSecondsLeft(180, 180 * 60), 0);
  EXPECT_EQ(RoundSecondsLeft(180, 180 * 60 + 1), 0);
  EXPECT_EQ(RoundSecondsLeft(1, 300), -4);
  EXPECT_EQ(RoundSecondsLeft(0, 0), 0);
}

TEST_F(HudTest, BuildShowsFullGaugesThePlateAndTheClockAndMakesNothingTwice) {
  AddDriver(0, "Vega", 200, 40, 40, true);
  BuildHud();
  ASSERT_EQ(hud.built, 1u);
  ASSERT_NE(hud.timer, nullptr);
  EXPECT_TRUE(hud.timer->IsVisible());
  EXPECT_EQ(TextureOf(hud.timer), "timer.png");
  EXPECT_EQ(ShownIndex(hud.armour, 13), 0u);
  EXPECT_EQ(ShownIndex(hud.shield, 13), 0u);
  EXPECT_EQ(ShownIndex(hud.flux, 11), 0u);
  EXPECT_EQ(TextureOf(hud.armour[0]), "h1.png");
  EXPECT_EQ(TextureOf(hud.armour[12]), "h13.png");
  EXPECT_EQ(TextureOf(hud.shield[12]), "s13.png");
  EXPECT_EQ(TextureOf(hud.flux[0]), "01.png");
  EXPECT_EQ(TextureOf(hud.flux[10]), "11.png");
  for (u32 i = 0; i < 4; ++i) {
    ASSERT_NE(hud.lights[i], nullptr);
    EXPECT_FALSE(hud.lights[i]->IsVisible());
    EXPECT_EQ(TextureOf(hud.lights[i]), "light" + std::to_string(i) + ".png");
  }
  ASSERT_NE(hud.roundClock, nullptr);
  EXPECT_STREQ(hud.roundClock->GetText(), "03:00");
  EXPECT_EQ(Rgba(hud.roundClock), (std::vector<u8>{200, 200, 200, 255}));
  EXPECT_TRUE(board.built);
  EXPECT_FALSE(board.IsShown());
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();  // every picture is in the list

  // A respawn builds again: same elements, gauges full again.
  hud.armour[5]->SetVisible(1);
  hud.armour[0]->SetVisible(0);
  hud.armourShown = 5;
  const u32 elements = graphics.Get2dLayers().Count(1);
  C2dGraphic *const plate = hud.timer;
  BuildHud();
  EXPECT_EQ(graphics.Get2dLayers().Count(1), elements);
  EXPECT_EQ(hud.timer, plate);
  EXPECT_EQ(ShownIndex(hud.armour, 13), 0u);
  EXPECT_EQ(hud.armourShown, 0u);
}

TEST_F(HudTest, LampsAreMadeOnlyInModesThatCountDown) {
  for (i32 mode : {1, 2, 3, 4}) {
    ClearMessageLines();
    graphics.Clear2dLayer(1);
    ResetHudBlock();
    g_mode = mode;
    BuildHud();
    EXPECT_EQ(hud.lights[0] != nullptr, mode != 3) << "mode " << mode;
  }
}

TEST_F(HudTest, GaugesFollowTheLocalVehicleOnlyWhenTheIndexChanges) {
  Cvehicle *v = AddDriver(0, "Vega", 200, 40, 40, true);
  AddDriver(1, "Rook", 40, 200, 40);
  BuildHud();

  v->armour = 50;   // 12 - floor(0.5 x 13.0039) = 6
  v->shield = 0;    // empty
  v->flux = 100;    // full
  UpdateHud();
  EXPECT_EQ(ShownIndex(hud.armour, 13), 6u);
  EXPECT_EQ(hud.armourShown, 6u);
  EXPECT_EQ(ShownIndex(hud.shield, 13), 12u);
  EXPECT_EQ(ShownIndex(hud.flux, 11), 0u);

  v->armour = 100;
  v->shield = 26;  // 12 - floor(0.52 x 13.0039) = 6
  v->flux = 0;
  UpdateHud();
  EXPECT_EQ(ShownIndex(hud.armour, 13), 0u);
  EXPECT_EQ(ShownIndex(hud.shield, 13), 6u);
  EXPECT_EQ(ShownIndex(hud.flux, 11), 10u);

  // Nothing moves once the local vehicle is dead.
  v->state = Cvehicle::kDead;
  v->armour = 0;
  UpdateHud();
  EXPECT_EQ(ShownIndex(hud.armour, 13), 0u);
}

TEST_F(HudTest, CountdownLampsStepOnceASecondAndTheLastGoesOutASecondIntoTheRound) {
  AddDriver(0, "Vega", 200, 40, 40, true);
  BuildHud();
  Ctimer stopwatch;
  stopwatch.SetDuration(3.0);
  stopwatch.Reset();
  auto lit = [&] {
    i32 shown = -1, count = 0;
    for (i32 i = 0; i < 4; ++i)
      if (hud.lights[i]->IsVisible()) {
        shown = i;
        ++count;
      }
    return count > 1 ? -2 : shown;
  };
  // (steps since the start, lamp lit): a lamp a second, the fourth at 3 s.
  const struct {
    u32 steps;
    i32 lamp;
  } steps[] = {{0, 0}, {59, 0}, {60, 1}, {119, 1}, {120, 2}, {179, 2}, {180, 3}};
  u32 at = 0;
  for (const auto &s : steps) {
    for (; at < s.steps; ++at) IncrementFrameCount();
    UpdateCountdownLights(stopwatch);
    EXPECT_EQ(lit(), s.lamp) << "after " << s.steps << " steps";
  }
  // The round runs: the green lamps stay up until 4 s, then go out.
  for (; at < 239; ++at) IncrementFrameCount();
  UpdateHud();
  EXPECT_EQ(lit(), 3);
  IncrementFrameCount();
  UpdateHud();
  EXPECT_EQ(lit(), -1);
}

TEST_F(HudTest, RoundClockCountsDownAndWarnsInTheLastTenSeconds) {
  Cworld &world = GetClientWorld();
  AddDriver(0, "Vega", 200, 40, 40, true);
  BuildHud();
  const struct {
    u32 tick;
    const char *text;
    u8 r, g, b;
  } cases[] = {
      {0, "03:00", 200, 200, 200},
      {61, "02:59", 200, 200, 200},
      {169 * 60, "00:11", 200, 200, 200},
      {170 * 60, "00:10", 255, 100, 100},
      {179 * 60 + 1, "00:01", 255, 100, 100},
      {180 * 60, "00:00", 255, 0, 0},
      {185 * 60, "00:00", 255, 0, 0},
  };
  for (const auto &c : cases) {
    world.tick = c.tick;
    UpdateHud();
    EXPECT_STREQ(hud.roundClock->GetText(), c.text) << "tick " << c.tick;
    EXPECT_EQ(Rgba(hud.roundClock), (std::vector<u8>{c.r, c.g, c.b, 255})) << "tick " << c.tick;
  }
}

TEST_F(HudTest, ShieldBubbleShowsOnlyWhileTheShieldIsDrainedAndFadesInAsItDrains) {
  Cvehicle *local = AddDriver(0, "Vega", 200, 40, 40, true);
  Cvehicle *other = AddDriver(1, "Rook", 40, 200, 40);
  Cvehicle *bare = AddDriver(2, "Moth", 40, 40, 200);
  C3dObject bubbles[3];
  local->model2 = &bubbles[0];
  other->model2 = &bubbles[1];
  bare->model2 = &bubbles[2];
  for (C3dObject &b : bubbles) b.SetVisible(1);
  bare->shieldMax = 0;
  bare->shield = 0;
  other->shield = 12.5f;
  BuildHud();
  UpdateHud();
  EXPECT_FALSE(bubbles[0].IsVisible());  // full shield
  EXPECT_TRUE(bubbles[1].IsVisible());
  EXPECT_FLOAT_EQ(bubbles[1].GetWireframeAlpha(), 0.75f);
  EXPECT_FALSE(bubbles[2].IsVisible());  // no shield fitted
}

TEST_F(HudTest, HideHudHidesEveryElementAndTheScoreboard) {
  AddDriver(0, "Vega", 200, 40, 40, true);
  BuildHud();
  hud.statusText = graphics.Create2dText(1, ScreenRect{0.5f, 0.55f, 0.9f, 0.1f}, 0.1f, "status", 0);
  hud.secondText = graphics.Create2dText(1, ScreenRect{0.76f, 0.8f, 0.9f, 0.3f}, 0.1f, "", 0);
  hud.splash = graphics.Create2dGraphic(1, 1, 1, 0, 0);
  hud.lights[2]->SetVisible(1);
  board.Show(1);
  HideHud();
  C2dLayers &layers = graphics.Get2dLayers();
  for (u32 i = 0; i < layers.Count(1); ++i) EXPECT_FALSE(layers.At(1, i)->IsVisible()) << "element " << i;
  EXPECT_FALSE(board.IsShown());
}

TEST_F(HudTest, ANewConnectionForgetsTheLastRoundsElementsAndBuildsAfresh) {
  AddDriver(0, "Vega", 200, 40, 40, true);
  BuildHud();
  AddMessageLine("Vega connected", 200, 40, 40);
  // The end of the round, then the next connection.
  ClearMessageLines();
  graphics.Clear2dLayer(1);
  ResetHudBlock();
  EXPECT_FALSE(board.built);
  BuildHud();
  board.Show(1);
  UpdateHud();
  UpdateHud();
  EXPECT_TRUE(board.background->IsVisible());
  EXPECT_STREQ(board.nameText[0]->GetText(), "Vega");
}

TEST_F(HudTest, ScoreboardSortsByKillsThenFewerDeathsAndKeepsWorldOrderOnTies) {
  Cworld &world = GetClientWorld();
  AddDriver(0, "A", 1, 1, 1, true);
  AddDriver(1, "B", 1, 1, 1);
  AddDriver(2, "C", 1, 1, 1);
  AddDriver(3, "D", 1, 1, 1);
  const struct {
    u32 kills[4], deaths[4];
    u8 order[4];
  } cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 2, 3}},  // nobody scored: world order
      {{1, 3, 0, 2}, {0, 0, 0, 0}, {1, 3, 0, 2}},  // most kills first
      {{2, 2, 2, 0}, {3, 1, 2, 0}, {1, 2, 0, 3}},  // equal kills: fewer deaths first
      {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 1, 2, 3}},  // all equal: world order
      {{0, 0, 0, 0}, {2, 0, 1, 0}, {1, 3, 2, 0}},  // only deaths
  };
  for (const auto &c : cases) {
    for (u32 i = 0; i < 4; ++i) {
      world.GetSlotScore(i)->kills = c.kills[i];
      world.GetSlotScore(i)->deaths = c.deaths[i];
    }
    board.Fill();
    for (u32 row = 0; row < 4; ++row) EXPECT_EQ(board.GetRowPlayer(row), c.order[row]) << "row " << row;
    EXPECT_EQ(board.FindRow(c.order[2]), 2);
  }
  // A lone player with a score keeps its place.
  world.Empty();
  AddDriver(5, "E", 1, 1, 1, true);
  world.GetSlotScore(0)->kills = 4;
  board.Fill();
  EXPECT_EQ(board.GetRowPlayer(0), 0);
  EXPECT_EQ(board.FindRow(1), -1);
}

TEST_F(HudTest, ScoreboardBarsMarkTheLocalPlayerTheDeadAndTheArmourOfTheRest) {
  Cvehicle *local = AddDriver(0, "Vega", 1, 1, 1, true);
  Cvehicle *dead = AddDriver(1, "Rook", 1, 1, 1);
  Cvehicle *hurt = AddDriver(2, "Moth", 1, 1, 1);
  local->armour = 10;
  dead->state = Cvehicle::kDead;
  hurt->armour = 25;
  BuildHud();  // fills and highlights every row
  f32 w, h;
  board.bar[0]->GetSize(w, h);
  EXPECT_EQ(board.bar[0]->GetColor(0), 0x5CFFFFFFu);  // white, alpha 92
  EXPECT_FLOAT_EQ(w, 0.5f);
  EXPECT_EQ(board.bar[1]->GetColor(2), 0xC0404040u);  // grey, alpha 192
  board.bar[1]->GetSize(w, h);
  EXPECT_FLOAT_EQ(w, 0.5f);
  EXPECT_FLOAT_EQ(h, 0.05f);
  EXPECT_EQ(board.bar[2]->GetColor(1), 0x802020C0u);  // blue, alpha 128
  board.bar[2]->GetSize(w, h);
  EXPECT_FLOAT_EQ(w, 0.125f);

  // One row refreshed after a hit; the others stay as they were.
  hurt->armour = 100;
  dead->state = Cvehicle::kAlive;
  dead->armour = 50;
  board.Highlight(2);
  board.bar[2]->GetSize(w, h);
  EXPECT_FLOAT_EQ(w, 0.5f);
  EXPECT_EQ(board.bar[1]->GetColor(0), 0xC0404040u);

  // A player leaves and the board is refreshed before it is filled again:
  // the rows that pointed at it are left alone.
  Cworld &world = GetClientWorld();
  world.GetSlotScore(2)->kills = 5;
  board.Fill();
  ASSERT_EQ(board.GetRowPlayer(0), 2);
  delete world.players.back();
  world.players.pop_back();
  board.Show(1);
  board.Highlight(-1);
  board.UpdateTexts();
  board.UpdateTexts();
  EXPECT_STREQ(board.nameText[1]->GetText(), "Vega");
  EXPECT_STREQ(board.nameText[0]->GetText(), "");
}

TEST_F(HudTest, ScoreboardTextsWaitOneRefreshThenShowNamesAsTheyStand) {
  Cworld &world = GetClientWorld();
  AddDriver(0, "100%s %n%d", 200, 40, 0, true);
  Cvehicle *full = AddDriver(1, "", 0, 0, 0);
  std::memset(full->entry.name, 'Z', sizeof full->entry.name);  // no terminator in its field
  full->ping = 47;
  world.GetSlotScore(1)->kills = 3;
  world.GetSlotScore(1)->deaths = 1;
  BuildHud();
  board.Show(1);
  EXPECT_TRUE(board.nameText[1]->IsVisible());
  EXPECT_FALSE(board.nameText[2]->IsVisible());  // no player in that row

  board.UpdateTexts();  // the refresh after a fill is skipped
  EXPECT_STREQ(board.nameText[0]->GetText(), "");
  board.UpdateTexts();
  // Row 0 has the kills now.
  EXPECT_EQ(std::string(board.nameText[0]->GetText()), std::string(24, 'Z'));
  EXPECT_STREQ(board.killsText[0]->GetText(), "3");
  EXPECT_STREQ(board.deathsText[0]->GetText(), "1");
  EXPECT_STREQ(board.pingText[0]->GetText(), " 47");
  EXPECT_EQ(Rgba(board.killsText[0]), (std::vector<u8>{127, 127, 127, 255}));
  EXPECT_STREQ(board.nameText[1]->GetText(), "100%s %n%d");
  EXPECT_EQ(Rgba(board.nameText[1]), (std::vector<u8>{227, 147, 127, 255}));
  EXPECT_STREQ(board.pingText[1]->GetText(), "  0");
}

TEST_F(HudTest, MessageLinesStackScrollUpAndExpireOffTheTop) {
  CmessageList &list = GetMessageList();
  AddMessageLine("first", 200, 0, 100);
  AddMessageLine("second", 0, 0, 0);
  ASSERT_EQ(list.GetCount(), 2u);
  EXPECT_NEAR(Top(list.GetLine(0)), 0.2f, 1e-6f);
  EXPECT_NEAR(Top(list.GetLine(1)) - Top(list.GetLine(0)), 0.04f, 1e-6f);
  EXPECT_EQ(Rgba(list.GetLine(0)), (std::vector<u8>{227, 127, 177, 255}));
  EXPECT_TRUE(list.GetLine(0)->IsVisible());

  for (int i = 0; i < 100; ++i) UpdateHud();
  EXPECT_NEAR(Top(list.GetLine(0)), 0.1f, 1e-4f);
  // The running place has risen with the lines, past the top: a line added
  // now starts at the first place again, below the ones still rising.
  AddMessageLine("third", 0, 0, 0);
  EXPECT_NEAR(Top(list.GetLine(2)), 0.2f, 1e-6f);
  EXPECT_GT(Top(list.GetLine(2)), Top(list.GetLine(1)));

  const u32 before = graphics.Get2dLayers().Count(1);
  for (int i = 0; i < 111; ++i) UpdateHud();  // 211 steps: 0.2 - 0.211 is past -0.01
  ASSERT_EQ(list.GetCount(), 2u);
  EXPECT_STREQ(list.GetLine(0)->GetText(), "second");
  EXPECT_EQ(graphics.Get2dLayers().Count(1), before - 1);  // deleted, not just forgotten

  // Once all are gone, the next line starts at the top place again.
  for (int i = 0; i < 400; ++i) UpdateHud();
  EXPECT_EQ(list.GetCount(), 0u);
  AddMessageLine("again", 0, 0, 0);
  EXPECT_NEAR(Top(list.GetLine(0)), 0.2f, 1e-6f);
}

TEST_F(HudTest, AFloodOfLinesKeepsAScreenfulWithTheNewestInViewAndSortsNothing) {
  // The HUD's pictures, deliberately out of depth order: a line must go over
  // the deeper ones, and placing it must leave their order alone.
  C2dLayers &layers = graphics.Get2dLayers();
  C2dGraphic *panel = graphics.Create2dGraphic(1, 0.5f, 0.5f, 0.5f, 0.0f);
  C2dGraphic *back = graphics.Create2dGraphic(1, 0.5f, 0.5f, 0.5f, 0.0f);
  C2dGraphic *bar = graphics.Create2dGraphic(1, 0.5f, 0.5f, 0.5f, 0.0f);
  panel->SetDepth(0.5f);
  back->SetDepth(3.0f);
  bar->SetDepth(1.0f);
  const auto indexOf = [&](const C2dObject *o) {
    for (u32 i = 0; i < layers.Count(1); ++i)
      if (layers.At(1, i) == o) return static_cast<i32>(i);
    return -1;
  };

  CmessageList &list = GetMessageList();
  char text[32];
  u32 most = 0;
  for (u32 k = 0; k < 100000; ++k) {
    std::snprintf(text, sizeof text, "line %u", k);
    AddMessageLine(text, 200, 200, 200);
    most = std::max(most, list.GetCount());
    if (k % 7 == 0) UpdateHud();
  }
  // Never more than a screenful, the newest line whole on screen at the
  // bottom of the list, every other line above it in order.
  EXPECT_LE(most, 40u);
  EXPECT_EQ(layers.Count(1), 3u + list.GetCount());
  const C2dText *newest = list.GetLine(list.GetCount() - 1);
  EXPECT_STREQ(newest->GetText(), "line 99999");
  EXPECT_LE(newest->GetRect().bottom, 1.0f + 1e-5f);
  for (u32 i = 1; i < list.GetCount(); ++i) EXPECT_LT(Top(list.GetLine(i - 1)), Top(list.GetLine(i)));
  EXPECT_GE(Top(list.GetLine(0)), -0.01f);

  // Each line is drawn over every deeper picture (the layer draws from its
  // end), and the pictures keep the order they were made in.
  for (u32 i = 0; i < list.GetCount(); ++i) EXPECT_LT(indexOf(list.GetLine(i)), indexOf(panel));
  EXPECT_LT(indexOf(panel), indexOf(back));
  EXPECT_LT(indexOf(back), indexOf(bar));

  // The list still scrolls away as before once the flood stops.
  for (int i = 0; i < 1300; ++i) UpdateHud();
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(layers.Count(1), 3u);
}

TEST_F(HudTest, FeedLinesNameKillerAndVictimAsTheyStand) {
  Cworld &world = GetClientWorld();
  AddDriver(0, "Vega", 200, 40, 40, true);
  AddDriver(1, "50%s%n", 40, 200, 40);
  Cvehicle *longName = AddDriver(2, "", 40, 40, 200);
  std::memset(longName->entry.name, 'Q', sizeof longName->entry.name);
  const std::string q24(24, 'Q');
  const struct {
    u8 victim, killer;
    std::string text;
    u8 r, g, b;
  } cases[] = {
      {1, 0, "Vega > 50%s%n", 227, 147, 147},
      {0, 1, "50%s%n > Vega", 147, 227, 147},
      {0, 255, "WALL > Vega", 139, 139, 139},
      {1, 1, "SUICIDE > 50%s%n", 147, 227, 147},
      {2, 0, "Vega > " + q24, 227, 147, 147},
      {7, 0, "Someone died.. ?", 139, 139, 139},
      {0, 9, "? > Vega", 139, 139, 139},
  };
  CmessageList &list = GetMessageList();
  for (const auto &c : cases) {
    AddDeathLine(world, c.victim, c.killer);
    const C2dText *line = list.GetLine(list.GetCount() - 1);
    EXPECT_EQ(std::string(line->GetText()), c.text);
    EXPECT_EQ(Rgba(line), (std::vector<u8>{c.r, c.g, c.b, 255})) << c.text;
  }

  char chat[24];
  std::memset(chat, 'x', sizeof chat);  // a full line has no terminator
  AddChatLine(*world.GetPlayer(1), chat);
  EXPECT_EQ(std::string(list.GetLine(list.GetCount() - 1)->GetText()), "50%s%n: \"" + std::string(24, 'x') + "\"");
  AddConnectLine(*longName);
  EXPECT_EQ(std::string(list.GetLine(list.GetCount() - 1)->GetText()), q24 + " connected");
  AddDisconnectLine(*world.GetPlayer(1));
  EXPECT_EQ(std::string(list.GetLine(list.GetCount() - 1)->GetText()), "50%s%n disconnected");
}

TEST_F(HudTest, ChatLineShowsWhatTheLocalDriverTypesMidScreenOrBelowTheBoard) {
  Cvehicle *v = AddDriver(0, "Vega", 200, 40, 40, true);
  hud.secondText = graphics.Create2dText(1, ScreenRect{0.0f, 0.04f, 0.7f, 0.0f}, 0.1f, "", 0);
  hud.secondText->SetVisible(0);
  UpdateHud();
  EXPECT_FALSE(hud.secondText->IsVisible());

  EnterOnce input;
  v->ChatEntry(1, input);
  ASSERT_TRUE(v->IsChatShown());
  // Waiting to be placed (no HUD yet): below where the board stands.
  v->state = Cvehicle::kDead;
  UpdateHud();
  EXPECT_TRUE(hud.secondText->IsVisible());
  EXPECT_EQ(std::string(hud.secondText->GetText()).substr(0, 2), "->");
  f32 x, y;
  hud.secondText->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 0.3f);
  EXPECT_FLOAT_EQ(y, 0.76f);

  v->state = Cvehicle::kAlive;
  BuildHud();
  UpdateHud();
  hud.secondText->GetPosition(x, y);
  EXPECT_FLOAT_EQ(y, 0.5f);
  board.Show(1);
  UpdateHud();
  hud.secondText->GetPosition(x, y);
  EXPECT_FLOAT_EQ(y, 0.76f);
}

TEST_F(HudTest, RaceCameraFollowsTheChosenViewAndHidesTheHullFromInside) {
  Cvehicle *v = AddDriver(0, "Vega", 200, 40, 40, true);
  C3dObject hull;
  v->model = &hull;
  v->position = Vec3{10, 0, 20};
  v->heading = Vec3{1, 0, 0};
  Ccamera *camera = graphics.GetCamera(1);
  auto expectPose = [&](Vec3 eye, Vec3 look, const char *what) {
    const Vec3 p = camera->GetPosition(), d = camera->GetDirection();
    const Vec3 n = Vec3Normalize(look);
    EXPECT_NEAR(p.x, eye.x, 1e-4f) << what;
    EXPECT_NEAR(p.y, eye.y, 1e-4f) << what;
    EXPECT_NEAR(p.z, eye.z, 1e-4f) << what;
    EXPECT_NEAR(d.x, n.x, 1e-4f) << what;
    EXPECT_NEAR(d.y, n.y, 1e-4f) << what;
    EXPECT_NEAR(d.z, n.z, 1e-4f) << what;
  };

  v->SetState(Cvehicle::kView32);
  v->held = Cvehicle::kHeldCamera1;  // middle view: 12 back, 3 up
  UpdateChaseCamera();
  expectPose({-2, 3, 20}, {36, -3, 0}, "middle view");
  EXPECT_TRUE(hull.IsVisible());
  EXPECT_NEAR(camera->GetProjectionMatrix().m[1][1], 1.0f / std::tan(1.0471976f / 2), 1e-4f);

  v->held = Cvehicle::kHeldCamera0 | Cvehicle::kHeldDown;  // close view, looking back
  UpdateChaseCamera();
  expectPose({13, 0.8f, 20}, {-9, -0.8f, 0}, "close view back");

  v->held = 0;  // nothing chosen yet: the far view the start flies to
  v->SetEvent(Cvehicle::kBoostOn);
  hull.SetVisible(0);
  UpdateChaseCamera();
  expectPose({-15, 10, 20}, {75, -10, 0}, "far view");
  EXPECT_FALSE(hull.IsVisible());  // the boost images show the vehicle

  v->ClearState(Cvehicle::kView32);
  v->held = Cvehicle::kHeldPageDown;
  UpdateChaseCamera();
  expectPose({10, 0.3f, 20}, {0, 0, -1}, "inside, looking right");
  EXPECT_FALSE(hull.IsVisible());
  EXPECT_NEAR(camera->GetProjectionMatrix().m[1][1], 1.0f / std::tan(1.3659099f / 2), 1e-4f);
  v->held = Cvehicle::kHeldDelete;
  UpdateChaseCamera();
  expectPose({10, 0.3f, 20}, {0, 0, 1}, "inside, looking left");

  // A dead driver leaves the camera where it is.
  v->state = Cvehicle::kDead;
  v->position = Vec3{99, 0, 99};
  UpdateChaseCamera();
  expectPose({10, 0.3f, 20}, {0, 0, 1}, "dead");
  v->model = nullptr;
}

}  // namespace
