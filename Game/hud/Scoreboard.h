// Cscoreboard: the table of kills, deaths and pings over the arena.
//
// Eight rows under the titles "Player", "Kills", "Deaths" and "Ping" on a
// translucent panel; each row has the player's name, the three figures, and
// a bar behind the name: white for the local player, a grey full bar for a
// dead player, otherwise a blue bar as long as the player's armour. The row
// map says which player of the client world each row shows; Fill orders it
// by kills (most first), fewer deaths first among equal kills, and keeps the
// world's order where both are equal or nobody has scored yet.
//
// A row only shows when a player stands in it. Its elements are in 2D layer
// 1, like the rest of the HUD; see ResetHudBlock for when they are forgotten.
//
// Tab shows it while held (the local vehicle's keys), the client shows it
// after a DeathMatch death and between rounds.
#pragma once
#include "Platform/types.h"

class C2dGraphic;
class C2dText;
class Cworld;

class Cscoreboard {
 public:
  static constexpr u32 kRows = 8;

  // Panel, titles and every row's texts and bar, all hidden; then Fill and
  // Highlight(-1). A second Build on a built board makes nothing new and
  // only starts it over (hidden, refilled).
  void Build();
  // Shows or hides the panel, the titles and every row that holds a player.
  void Show(u8 flag);
  u8 IsShown() const { return shown; }
  // Rows in world order, then sorted by the scores as above.
  void Fill();
  // Recolours the bar of `row`, or of every row with -1.
  void Highlight(i32 row);
  // Writes every row's texts from its player, in the player's colour made
  // lighter. Skipped once after each Fill or Highlight.
  void UpdateTexts();

  // The row that shows the player at `playerIndex` of the client world, or -1.
  i32 FindRow(u32 playerIndex) const;
  u8 GetRowPlayer(u32 row) const { return row < kRows ? rowToPlayer[row] : 0; }

  // Drops the pointers to its elements without touching them: layer 1 was
  // cleared and deleted them.
  void Forget();

  u8 shown = 0;
  // 1 once built: Tab may show and hide the board.
  u8 toggle = 0;
  u8 skipRefresh = 0;
  u8 built = 0;
  C2dText *nameText[kRows] = {};
  C2dText *killsText[kRows] = {};
  C2dText *deathsText[kRows] = {};
  C2dText *pingText[kRows] = {};
  C2dGraphic *bar[kRows] = {};
  C2dText *headers[4] = {};
  C2dGraphic *background = nullptr;
  u8 rowToPlayer[kRows] = {};

 private:
  // Rows that hold a player of the client world.
  u32 RowsInUse() const;
};

// The client's one scoreboard.
Cscoreboard &GetScoreboard();
