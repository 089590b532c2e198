/*
 * Keeps one global scoreboard in layer 1: a textured panel, four column headers and, for each of
 * kRows rows, name, kills, deaths and ping texts over a coloured bar. Build makes these once and
 * then returns everything to hidden and freshly filled. Fill maps rows to player slots in score
 * order, Highlight colours the bars from each player's state, and UpdateTexts writes the texts
 * through that map. Build, Fill and Highlight each set skipRefresh, so the next UpdateTexts call
 * returns without writing. Forget drops every pointer without removing anything, so the next Build
 * makes everything anew.
 */
#include "Game/hud/Scoreboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Game/app/Game.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"

namespace {

constexpr i32 kLayer = 1;
constexpr i32 kInterfaceTextures = 1;

// Layout, in screen fractions.
constexpr f32 kPanelLeft = 0.075f, kPanelTop = 0.22f, kPanelWidth = 0.85f, kPanelHeight = 0.52f;
constexpr f32 kHeaderTop = 0.235f;
// Row n's top is 0.30 + 0.05 n, the same as the text height, so rows touch with no gap: row 3
// starts at 0.45.
constexpr f32 kFirstRowTop = 0.30f;
constexpr f32 kRowSpacing = 0.05f;
constexpr f32 kTextHeight = 0.05f;
// The name column is wide and its characters squeezed by 0.1; the figure
// columns are narrow and squeezed by 0.45: both draw 0.045 wide characters.
constexpr f32 kNameLeft = 0.12f, kNameWidth = 0.45f, kNameWidthToHeight = 0.1f;
constexpr f32 kColumnWidth = 0.1f, kColumnWidthToHeight = 0.45f;
constexpr f32 kKillsLeft = 0.62f, kDeathsLeft = 0.72f, kPingLeft = 0.82f;
// The headers draw narrower characters, 0.038 wide: at the figures' width
// "Deaths" fills its whole column and runs into "Ping".
constexpr f32 kHeaderCharWidth = 0.038f;
// Bars start just left of the name column, at 0.11, and are 0.5 wide at full length; Highlight
// shrinks them with armour.
constexpr f32 kBarLeft = 0.11f, kBarWidth = 0.5f, kBarHeight = 0.05f;
// The larger depth lies further back: the panel at 3 behind the bars at 1.
constexpr f32 kBackgroundDepth = 3.0f, kBarDepth = 1.0f;
constexpr u8 kHeaderGrey = 235;

Cscoreboard g_scoreboard;

Cgraphics *Graphics() { return GetGame() ? GetGame()->GetGraphics() : nullptr; }

u8 Lighten(u8 c) { return static_cast<u8>(c / 2 + 127); }

void Hide(C2dText *t) {
  if (t) t->SetVisible(0);
}

void Hide(C2dGraphic *g) {
  if (g) g->SetVisible(0);
}

void SetShown(C2dText *t, u8 flag) {
  if (t) t->SetVisible(flag);
}

void SetShown(C2dGraphic *g, u8 flag) {
  if (g) g->SetVisible(flag);
}

// ScreenRect takes top, bottom, right, left. Texts are created empty, then given their text, and
// left hidden until Show.
C2dText *MakeText(Cgraphics &graphics, f32 left, f32 top, f32 width, f32 widthToHeight, const char *text) {
  C2dText *t = graphics.Create2dText(kLayer, ScreenRect{top, top + kTextHeight, left + width, left},
                                     widthToHeight, "", C2dText::kDrawNow);
  if (t) {
    t->SetText(text);
    t->SetVisible(0);
  }
  return t;
}

}  // namespace

Cscoreboard &GetScoreboard() { return g_scoreboard; }

// Players past kRows get no row; with no players, every loop bounded by this runs zero times.
u32 Cscoreboard::RowsInUse() const { return std::min(GetClientWorld().GetPlayerCount(), kRows); }

void Cscoreboard::Build() {
  Cgraphics *graphics = Graphics();
  // Everything is made on the first call only; a failed creation leaves a null that every later
  // use skips.
  if (!built) {
    if (!graphics) return;
    background = graphics->Create2dGraphic(kLayer, kPanelWidth, kPanelHeight, kPanelLeft, kPanelTop);
    if (background) {
      background->SetTexture("BK.png", 0, kInterfaceTextures);
      background->SetDepth(kBackgroundDepth);
    }
    static const char *const kTitles[4] = {"Player", "Kills", "Deaths", "Ping"};
    const f32 titleLeft[4] = {kNameLeft, kKillsLeft, kDeathsLeft, kPingLeft};
    for (u32 i = 0; i < 4; ++i) {
      const bool name = i == 0;
      const f32 width = name ? kNameWidth : kColumnWidth;
      // A header's squeeze is its character width over its column's width: 0.038 / 0.45 for
      // Player, and 0.038 / 0.1 = 0.38 for the figure columns.
      headers[i] = MakeText(*graphics, titleLeft[i], kHeaderTop, width, kHeaderCharWidth / width, kTitles[i]);
      if (headers[i]) headers[i]->SetColor(kHeaderGrey, kHeaderGrey, kHeaderGrey);
    }
    for (u32 row = 0; row < kRows; ++row) {
      const f32 top = kFirstRowTop + kRowSpacing * static_cast<f32>(row);
      nameText[row] = MakeText(*graphics, kNameLeft, top, kNameWidth, kNameWidthToHeight, "");
      killsText[row] = MakeText(*graphics, kKillsLeft, top, kColumnWidth, kColumnWidthToHeight, "");
      deathsText[row] = MakeText(*graphics, kDeathsLeft, top, kColumnWidth, kColumnWidthToHeight, "");
      pingText[row] = MakeText(*graphics, kPingLeft, top, kColumnWidth, kColumnWidthToHeight, "");
      bar[row] = graphics->Create2dGraphic(kLayer, kBarWidth, kBarHeight, kBarLeft, top);
      if (bar[row]) bar[row]->SetDepth(kBarDepth);
    }
    // The panel at the back, the bars on it, the texts over both.
    graphics->SortLayer(kLayer);
    built = 1;
  }
  Hide(background);
  for (C2dText *h : headers) Hide(h);
  for (u32 row = 0; row < kRows; ++row) {
    Hide(nameText[row]);
    Hide(killsText[row]);
    Hide(deathsText[row]);
    Hide(pingText[row]);
    Hide(bar[row]);
  }
  // shown is cleared before Fill so that Fill does not show the rows again, and cleared again
  // after Highlight; the board starts hidden, and its next refresh is skipped.
  shown = 0;
  Fill();
  Highlight(-1);
  shown = 0;
  toggle = 1;
  skipRefresh = 1;
}

// Rows past the players in use stay hidden even while the board is shown: with 3 players, rows 3
// and up stay off.
void Cscoreboard::Show(u8 flag) {
  const u8 on = flag ? 1 : 0;
  SetShown(background, on);
  for (C2dText *h : headers) SetShown(h, on);
  const u32 inUse = RowsInUse();
  for (u32 row = 0; row < kRows; ++row) {
    // A row without a player has nothing to show.
    const u8 rowOn = (on && row < inUse) ? 1 : 0;
    SetShown(nameText[row], rowOn);
    SetShown(killsText[row], rowOn);
    SetShown(deathsText[row], rowOn);
    SetShown(pingText[row], rowOn);
    SetShown(bar[row], rowOn);
  }
  shown = on;
}

void Cscoreboard::Fill() {
  Cworld &world = GetClientWorld();
  // The map restarts from slot order on each fill, and only the first count entries are sorted.
  for (u32 row = 0; row < kRows; ++row) rowToPlayer[row] = static_cast<u8>(row);
  const u32 count = RowsInUse();
  bool anyScore = false;
  for (u32 slot = 0; slot < count; ++slot) {
    const ScoreTriple *s = world.GetSlotScore(slot);
    if (s->kills != 0 || s->deaths != 0) anyScore = true;
  }
  // Most kills come first, with fewer deaths breaking ties, and the stable sort keeps slot order
  // among equal scores. Slots 0 (2 kills, 3 deaths), 1 (2, 1) and 2 (5, 0) give rows 2, 1, 0. With
  // every score at zero, the rows stay in slot order.
  if (count > 1 && anyScore) {
    std::stable_sort(rowToPlayer, rowToPlayer + count, [&world](u8 a, u8 b) {
      const ScoreTriple *sa = world.GetSlotScore(a);
      const ScoreTriple *sb = world.GetSlotScore(b);
      if (sa->kills != sb->kills) return sa->kills > sb->kills;
      return sa->deaths < sb->deaths;
    });
  }
  // Players came or went while the board is up: rows follow them.
  if (shown) Show(1);
  skipRefresh = 1;
}

// A row of -1 colours every bar, and any other value only that row. The local player's bar is
// white, a dead player's dark grey, and any other's blue, with its width set by armour: 30 of 120
// gives 0.25 x 0.5 = 0.125.
void Cscoreboard::Highlight(i32 row) {
  Cworld &world = GetClientWorld();
  const u32 inUse = RowsInUse();
  for (u32 r = 0; r < kRows; ++r) {
    if (row >= 0 && static_cast<u32>(row) != r) continue;
    // A player who left since the last fill has no bar to colour.
    if (!bar[r] || r >= inUse || rowToPlayer[r] >= inUse) continue;
    const Cvehicle *v = world.GetPlayer(rowToPlayer[r]);
    if (v->playerId == world.localPlayerId) {
      bar[r]->SetColor(255, 255, 255);
      bar[r]->SetAlpha(92);
      bar[r]->SetSize(kBarWidth, kBarHeight);
    } else if (v->HasState(Cvehicle::kDead)) {
      bar[r]->SetColor(64, 64, 64);
      bar[r]->SetAlpha(192);
      bar[r]->SetSize(kBarWidth, kBarHeight);
    } else {
      f32 ratio = v->armourMax > 0 ? v->armour / static_cast<f32>(v->armourMax) : 0.0f;
      // A NaN ratio fails this test and becomes 0, so no bar gets an undefined width.
      if (!(ratio > 0.0f)) ratio = 0.0f;
      if (ratio > 1.0f) ratio = 1.0f;
      bar[r]->SetColor(32, 32, 192);
      bar[r]->SetAlpha(128);
      bar[r]->SetSize(ratio * kBarWidth, kBarHeight);
    }
  }
  skipRefresh = 1;
}

// The skip uses up a single call; the texts are written on the one after.
void Cscoreboard::UpdateTexts() {
  if (skipRefresh) {
    skipRefresh = 0;
    return;
  }
  Cworld &world = GetClientWorld();
  const u32 inUse = RowsInUse();
  for (u32 row = 0; row < inUse; ++row) {
    const u32 slot = rowToPlayer[row];
    // A map entry left over from a larger player count is skipped rather than read.
    if (slot >= inUse) continue;
    const Cvehicle *v = world.GetPlayer(slot);
    const ScoreTriple *s = world.GetSlotScore(slot);
    const u8 r = Lighten(v->colour[0]), g = Lighten(v->colour[1]), b = Lighten(v->colour[2]);
    if (nameText[row]) {
      // The name as it stands, cut to its field.
      char name[sizeof v->entry.name + 1] = {};
      // The buffer holds the field's bytes plus a zero, so a name that fills its whole field still
      // ends.
      std::memcpy(name, v->entry.name, sizeof v->entry.name);
      nameText[row]->SetText(static_cast<const char *>(name));
      nameText[row]->SetColor(r, g, b);
    }
    if (killsText[row]) {
      killsText[row]->SetText("%u", s->kills);
      killsText[row]->SetColor(r, g, b);
    }
    if (deathsText[row]) {
      deathsText[row]->SetText("%u", s->deaths);
      deathsText[row]->SetColor(r, g, b);
    }
    if (pingText[row]) {
      // Rounded to a whole number and padded to three characters: 45.6 shows as " 46".
      pingText[row]->SetText("%3.0f", static_cast<f64>(v->ping));
      pingText[row]->SetColor(r, g, b);
    }
  }
}

// Returns -1 when the player's slot is in none of the used rows.
i32 Cscoreboard::FindRow(u32 playerIndex) const {
  const u32 inUse = RowsInUse();
  for (u32 row = 0; row < inUse; ++row)
    if (rowToPlayer[row] == playerIndex) return static_cast<i32>(row);
  return -1;
}

// The pointers are zeroed without removing their texts or pictures, and built and shown return to
// 0, so the next Build makes everything again. The row map, toggle and skipRefresh are left as
// they were.
void Cscoreboard::Forget() {
  std::memset(nameText, 0, sizeof nameText);
  std::memset(killsText, 0, sizeof killsText);
  std::memset(deathsText, 0, sizeof deathsText);
  std::memset(pingText, 0, sizeof pingText);
  std::memset(bar, 0, sizeof bar);
  std::memset(headers, 0, sizeof headers);
  background = nullptr;
  built = 0;
  shown = 0;
}
