/*
 * Keeps the race HUD in one zeroed global record and runs it through a fixed cycle: ResetHudBlock
 * forgets the old pointers, BuildHud makes any missing pictures and texts and sets them to their
 * starting state, UpdateHud swaps gauge pictures and rewrites the clock on each call, and HideHud
 * hides them all. A gauge never redraws: SetGauge shows the newly indexed picture and hides the
 * one its Shown field records, so those indices must match what is on screen.
 * UpdateCountdownLights hands over the start stopwatch that UpdateHud reads later. The scoreboard
 * and the message list are driven from here as well.
 */
#include "Game/hud/Hud.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/Graphics.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/util/Timer.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/hud/MessageList.h"
#include "Game/hud/Scoreboard.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"

namespace {

// Every picture and text made here goes in 2D layer 1, which the scoreboard and message lines also
// use, so depth decides which is drawn over which.
constexpr i32 kLayer = 1;
constexpr i32 kInterfaceTextures = 1;

// Layout, in screen fractions. The pictures are drawn at about their own
// size on a 4:3 screen of 800 x 600.
struct Placement {
  f32 x, y, w, h;
};
constexpr Placement kTimerPlate{0.44f, 0.01f, 0.12f, 0.08f};
// ScreenRect takes top, bottom, right, left: the clock spans 0.455 to 0.545 across, inside the
// timer plate's 0.44 to 0.56.
constexpr ScreenRect kClockRect{0.025f, 0.075f, 0.545f, 0.455f};
constexpr f32 kClockWidthToHeight = 0.45f;
// Behind the clock: drawn before it whatever order they were made in.
constexpr f32 kPlateDepth = 2.0f;
constexpr Placement kArmourGauge{0.02f, 0.87f, 0.3f, 0.05f};
constexpr Placement kShieldGauge{0.02f, 0.93f, 0.3f, 0.05f};
constexpr Placement kFluxGauge{0.68f, 0.93f, 0.3f, 0.05f};
constexpr Placement kLamps{0.38f, 0.14f, 0.24f, 0.08f};
constexpr f32 kChatX = 0.3f;
constexpr f32 kChatYLow = 0.76f;   // below the scoreboard
constexpr f32 kChatYMiddle = 0.5f; // mid-screen while driving

// Fill steps of a gauge: a full gauge reads 0, an empty one the last picture.
constexpr f32 kThirteenSteps = 13.0039015f;
constexpr f32 kElevenSteps = 11.001101f;

constexpr u8 kClockGrey = 200;
constexpr i32 kHurrySeconds = 10;

HudBlock g_hud;

Cgraphics *Graphics() { return GetGame() ? GetGame()->GetGraphics() : nullptr; }

bool CountsDown(i32 mode) { return mode == 1 || mode == 2 || mode == 4; }

// Maps a charge to a picture index counted down from last. With last 12 and 13.0039015 steps, half
// charge gives 12 - floor(6.50) = 6, full gives 12 - 13 = -1, clamped to 0, and zero gives 12. A
// zero or negative maximum, or a non-finite ratio, reads as empty.
u32 GaugeIndex(f32 current, f32 maximum, f32 steps, u32 last) {
  f32 ratio = maximum > 0.0f ? current / maximum : 0.0f;
  if (!std::isfinite(ratio)) ratio = 0.0f;
  const f32 index = static_cast<f32>(last) - std::floor(ratio * steps);
  if (index <= 0.0f) return 0;
  if (index >= static_cast<f32>(last)) return last;
  return static_cast<u32>(index);
}

void Show(C2dGraphic *g, u8 on) {
  if (g) g->SetVisible(on);
}

void Show(C2dText *t, u8 on) {
  if (t) t->SetVisible(on);
}

// A gauge's pictures, one per fill step, all at the same place and hidden.
void MakeGauge(Cgraphics &graphics, C2dGraphic **images, u32 count, const Placement &at, const char *format) {
  // Only null slots are made, so a second BuildHud reuses the pictures, and a failed creation
  // leaves a null for the next build to retry. Names count from 1, so armour takes h1.png to
  // h13.png.
  for (u32 i = 0; i < count; ++i) {
    if (images[i]) continue;
    images[i] = graphics.Create2dGraphic(kLayer, at.w, at.h, at.x, at.y);
    if (!images[i]) continue;
    char name[16];
    std::snprintf(name, sizeof name, format, i + 1);
    images[i]->SetTexture(name, 0, kInterfaceTextures);
    images[i]->SetVisible(0);
  }
}

// Back to a full gauge: picture 0 alone.
void FillGauge(C2dGraphic **images, u32 count, u32 *shown) {
  for (u32 i = 0; i < count; ++i) Show(images[i], i == 0 ? 1 : 0);
  *shown = 0;
}

// Swaps one picture for another so that exactly one stays visible; an out-of-range or unchanged
// index does nothing. The old picture is hidden only when the recorded index is in range.
void SetGauge(C2dGraphic **images, u32 count, u32 *shown, u32 index) {
  if (index >= count || index == *shown) return;
  Show(images[index], 1);
  if (*shown < count) Show(images[*shown], 0);
  *shown = index;
}

void HideGauge(C2dGraphic **images, u32 count) {
  for (u32 i = 0; i < count; ++i) Show(images[i], 0);
}

// Negative times show as 00:00; 125 seconds shows 02:05, and more than 99 minutes widens the
// minutes past two digits.
void SetClockText(C2dText *clock, i32 seconds) {
  if (seconds < 0) seconds = 0;
  clock->SetText("%02d:%02d", seconds / 60, seconds % 60);
}

// Null for any negative index and for any index at or past the player count, so callers need no
// separate check for an empty world.
Cvehicle *LocalVehicle(Cworld &world) {
  const i32 index = world.localPlayerIndex;
  if (index < 0 || static_cast<u32>(index) >= world.GetPlayerCount()) return nullptr;
  return world.GetPlayer(static_cast<u32>(index));
}

// The chat line the local vehicle is typing: below the scoreboard while the
// board is up or the player waits to be placed, mid-screen while driving.
void PlaceChatLine(Cvehicle *local) {
  C2dText *chat = g_hud.secondText;
  if (!chat || !local) return;
  // The line goes mid-screen only once the HUD is built, the local vehicle is alive and the
  // scoreboard is down; otherwise it sits at 0.76. It is placed even when hidden, so it is in
  // place once shown.
  const bool driving = g_hud.built && !local->HasState(Cvehicle::kDead) && !GetScoreboard().IsShown();
  chat->SetPosition(kChatX, driving ? kChatYMiddle : kChatYLow);
  if (!local->IsChatShown()) {
    chat->SetVisible(0);
    return;
  }
  chat->SetText(local->GetChatText());
  chat->SetVisible(1);
}

}  // namespace

HudBlock *GetHudBlock() { return &g_hud; }

// Zeroing clears built as well as every pointer and shown index, so UpdateHud does nothing until
// the next BuildHud. The elements themselves are not removed here.
void ResetHudBlock() {
  std::memset(&g_hud, 0, sizeof g_hud);
  GetScoreboard().Forget();
}

u32 ArmourOrShieldGaugeIndex(f32 current, f32 maximum) {
  return GaugeIndex(current, maximum, kThirteenSteps, HudBlock::kArmourImages - 1);
}

u32 FluxGaugeIndex(f32 current, f32 maximum) {
  return GaugeIndex(current, maximum, kElevenSteps, HudBlock::kFluxImages - 1);
}

// Example: a 120-second round at tick 30 leaves 7170 steps, and (7170 + 59) / 60 gives 120
// seconds; at tick 61, 7139 steps give 119. An overrun of 90 steps gives -1, one of 30 gives 0.
// The i64 arithmetic cannot overflow, and the clamps keep the result in range.
i32 RoundSecondsLeft(i32 roundLengthSeconds, u32 roundTick) {
  const i64 steps = static_cast<i64>(roundLengthSeconds) * 60 - static_cast<i64>(roundTick);
  // Rounded up for time still to come, towards zero for time overrun.
  const i64 seconds = steps >= 0 ? (steps + 59) / 60 : -((-steps) / 60);
  if (seconds < INT32_MIN) return INT32_MIN;
  if (seconds > INT32_MAX) return INT32_MAX;
  return static_cast<i32>(seconds);
}

void BuildHud() {
  Cgraphics *graphics = Graphics();
  if (!graphics) return;

  // Made once; its texture and depth are set only at creation, and the depth puts it behind the
  // clock once the layer is sorted.
  if (!g_hud.timer) {
    g_hud.timer = graphics->Create2dGraphic(kLayer, kTimerPlate.w, kTimerPlate.h, kTimerPlate.x, kTimerPlate.y);
    if (g_hud.timer) {
      g_hud.timer->SetTexture("timer.png", 0, kInterfaceTextures);
      g_hud.timer->SetDepth(kPlateDepth);
    }
  }
  // Shown on every build, because HideHud hides it.
  Show(g_hud.timer, 1);

  MakeGauge(*graphics, g_hud.armour, HudBlock::kArmourImages, kArmourGauge, "h%u.png");
  // Each gauge restarts full, whatever it showed before.
  FillGauge(g_hud.armour, HudBlock::kArmourImages, &g_hud.armourShown);
  MakeGauge(*graphics, g_hud.shield, HudBlock::kShieldImages, kShieldGauge, "s%u.png");
  FillGauge(g_hud.shield, HudBlock::kShieldImages, &g_hud.shieldShown);
  MakeGauge(*graphics, g_hud.flux, HudBlock::kFluxImages, kFluxGauge, "%02u.png");
  FillGauge(g_hud.flux, HudBlock::kFluxImages, &g_hud.fluxShown);

  // Lamps are made only in the modes that count down, but the loop below hides whatever lamps
  // exist, including any made in an earlier mode.
  if (CountsDown(CurrentGameMode())) {
    for (u32 i = 0; i < HudBlock::kLights; ++i) {
      if (g_hud.lights[i]) continue;
      g_hud.lights[i] = graphics->Create2dGraphic(kLayer, kLamps.w, kLamps.h, kLamps.x, kLamps.y);
      if (!g_hud.lights[i]) continue;
      char name[16];
      std::snprintf(name, sizeof name, "light%u.png", i);
      g_hud.lights[i]->SetTexture(name, 0, kInterfaceTextures);
    }
  }
  for (C2dGraphic *lamp : g_hud.lights) Show(lamp, 0);

  if (!g_hud.roundClock)
    g_hud.roundClock = graphics->Create2dText(kLayer, kClockRect, kClockWidthToHeight, "", C2dText::kDrawNow);
  if (g_hud.roundClock) {
    // roundTime is read as seconds, so 300 shows 05:00; the grey undoes any red that UpdateHud set
    // in a finished round.
    SetClockText(g_hud.roundClock, GetGameSetup()->roundTime);
    g_hud.roundClock->SetColor(kClockGrey, kClockGrey, kClockGrey);
    g_hud.roundClock->SetVisible(1);
  }

  // Sorts once, after everything is made, so the plate's depth takes effect; built is set only
  // then, which lets UpdateHud start.
  graphics->SortLayer(kLayer);
  g_hud.built = 1;
  GetScoreboard().Build();
}

void UpdateHudTexts() {
  GetMessageList().Scroll();
  Cscoreboard &board = GetScoreboard();
  if (board.IsShown()) board.UpdateTexts();
  PlaceChatLine(LocalVehicle(GetClientWorld()));
}

void UpdateHud() {
  UpdateHudTexts();

  Cworld &world = GetClientWorld();
  Cvehicle *local = LocalVehicle(world);
  // UpdateHudTexts has already run, so the texts keep moving while the rest of the HUD stays
  // frozen for a dead or absent local vehicle.
  if (!g_hud.built || world.GetPlayerCount() == 0 || !local || local->HasState(Cvehicle::kDead)) return;

  const i32 mode = CurrentGameMode();
  // The green lamps stay up for the first second of the round.
  if ((mode == 1 || mode == 2) && g_hud.countdown && g_hud.countdown->GetProgress() * 3.0 >= 4.0)
    Show(g_hud.lights[HudBlock::kLights - 1], 0);

  // Shield bubbles: out of sight while the shield is whole (or there is
  // none), ever plainer as it drains.
  for (u32 i = 0; i < world.GetPlayerCount(); ++i) {
    // Every player is walked, not only the local one. At shield 30 of 120 the bubble's wireframe
    // alpha is 1 - 0.25 = 0.75. A vehicle without the alive state or a bubble model is skipped and
    // keeps its last visibility.
    Cvehicle *v = world.GetPlayer(i);
    if (!v->HasState(Cvehicle::kAlive) || !v->model2) continue;
    if (v->shieldMax == 0 || v->shield >= static_cast<f32>(v->shieldMax)) {
      v->model2->SetVisible(0);
    } else {
      v->model2->SetVisible(1);
      v->model2->SetWireframeAlpha(1.0f - v->shield / static_cast<f32>(v->shieldMax));
    }
  }

  // Each gauge changes picture only when its index moves; shield and armour share the 13-step
  // mapping, and flux uses its own 11.
  SetGauge(g_hud.shield, HudBlock::kShieldImages, &g_hud.shieldShown,
           ArmourOrShieldGaugeIndex(local->shield, static_cast<f32>(local->shieldMax)));
  SetGauge(g_hud.flux, HudBlock::kFluxImages, &g_hud.fluxShown,
           FluxGaugeIndex(local->flux, static_cast<f32>(local->fluxMax)));
  // The engine volume follows the local vehicle's boost event on every call.
  if (local->HasEvent(Cvehicle::kBoostOn)) {
    SetEngineVolumeHigh();
  } else {
    SetEngineVolumeLow();
  }
  SetGauge(g_hud.armour, HudBlock::kArmourImages, &g_hud.armourShown,
           ArmourOrShieldGaugeIndex(local->armour, static_cast<f32>(local->armourMax)));

  if (C2dText *clock = g_hud.roundClock) {
    const i32 left = RoundSecondsLeft(GetGameSetup()->roundTime, world.tick);
    // With under one second left the clock reads 00:00 in red. From 10 seconds down it turns pale
    // red; above that its colour is left as it stands.
    if (left < 1) {
      clock->SetText("00:00");
      clock->SetColor(255, 0, 0);
    } else {
      SetClockText(clock, left);
      if (left <= kHurrySeconds) clock->SetColor(255, 100, 100);
    }
  }
}

// Lamps are hidden even before the HUD is built, since Show skips null slots; the other elements
// are hidden only once it is built.
void HideHud() {
  for (C2dGraphic *lamp : g_hud.lights) Show(lamp, 0);
  if (g_hud.built) {
    Show(g_hud.roundClock, 0);
    Show(g_hud.statusText, 0);
    Show(g_hud.splash, 0);
    Show(g_hud.timer, 0);
    Show(g_hud.secondText, 0);
    HideGauge(g_hud.armour, HudBlock::kArmourImages);
    HideGauge(g_hud.shield, HudBlock::kShieldImages);
    HideGauge(g_hud.flux, HudBlock::kFluxImages);
  }
  GetScoreboard().Show(0);
}

// The stopwatch is kept by address for UpdateHud, so it must outlive those reads. A lamp beeps
// only when it goes from hidden to shown, once per lamp however many steps it stays lit. At p =
// 0.7, floor(2.1) = 2 lights lamp 2 alone.
void UpdateCountdownLights(Ctimer &stopwatch) {
  g_hud.countdown = &stopwatch;
  const f64 lamp = std::floor(stopwatch.GetProgress() * 3.0);
  for (u32 i = 0; i < HudBlock::kLights; ++i) {
    C2dGraphic *light = g_hud.lights[i];
    if (!light) continue;
    if (lamp == static_cast<f64>(i)) {
      if (!light->IsVisible()) {
        light->SetVisible(1);
        PlayCountdownBeep();
      }
    } else {
      light->SetVisible(0);
    }
  }
}
