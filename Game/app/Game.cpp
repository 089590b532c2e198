#include "Game/app/Game.h"

#include <algorithm>

#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/sound/Sound.h"
#include "Engine/ui/2dText.h"
#include "Game/app/MenuHooks.h"
#include "Network/Network.h"
#include "Platform/clock.h"

namespace {
Cgame *g_game = nullptr;

constexpr f64 kStepSeconds = 1.0 / 60.0;
constexpr i32 kCursorKeyStep = 5;
constexpr i32 kHeld = 1;
constexpr i32 kKeyEscape = 1, kKeyMinus = 12, kKeyEquals = 13;
constexpr i32 kControllerPause = 2008;
constexpr i32 kVolumeStep = 10;

C2dText *MakeFpsText(Cgraphics *graphics, const ScreenRect &rect, const char *text) {
  C2dText *t = graphics->Create2dText(0, rect, 0.2f, text, C2dText::kDrawNow);
  if (t) {
    t->SetColor(255, 50, 50);
    t->SetVisible(0);
  }
  return t;
}
}  // namespace

Cgame::Cgame(Cgraphics *graphicsSystem, StateFunction firstState)
    : gameFrames(0),
      renderFrames(0),
      gameFps(60),
      renderFps(60),
      gameFpsText(nullptr),
      renderFpsText(nullptr),
      facesText(nullptr),
      fpsShown(0),
      graphics(graphicsSystem),
      stateFunction(firstState),
      networkHook(nullptr),
      hookEnabled(0),
      menuChain1(graphicsSystem ? &graphicsSystem->Get2dLayers() : nullptr),
      menuChain2(graphicsSystem ? &graphicsSystem->Get2dLayers() : nullptr),
      garage(nullptr),
      garageDestroyer(nullptr),
      quit(0) {
  UpdateSystemTime();
  gameTimer.Start(kStepSeconds, 1);
  renderTimer.Start(kStepSeconds, 1);
  oneSecondTimer.Start(1.0, 1);
  ResetFrameCount();
  if (graphics) {
    // Screen fractions: top, bottom, right, left.
    gameFpsText = MakeFpsText(graphics, ScreenRect{0.0f, 0.025f, 0.2f, 0.0f}, "0 fps Game");
    renderFpsText = MakeFpsText(graphics, ScreenRect{0.025f, 0.05f, 0.2f, 0.0f}, "0 fps Render");
    facesText = MakeFpsText(graphics, ScreenRect{0.0f, 0.025f, 1.0f, 0.8f}, "0 faces");
  }
}

Cgame::~Cgame() { InstallGarage(nullptr, nullptr); }

void Cgame::InstallGarage(Cgarage *newGarage, GarageDestroyer destroy) {
  if (garage && garageDestroyer) garageDestroyer(garage);
  garage = newGarage;
  garageDestroyer = destroy;
}

int Cgame::Tick() {
  UpdateSystemTime();

  // Without catch-up the game timer moves on by exactly one period per step,
  // so late steps stay due and run in the next calls.
  if (gameTimer.IsDue(0, 0)) {
    ++gameFrames;
    IncrementFrameCount();
    if (hookEnabled && networkHook) networkHook();
    Cinput *input = GetInput();
    // Escape and the volume keys read the previous poll's states, like every
    // key test made before the poll: the state function then sees the same
    // Escape only as held, so one press cannot both pause and leave a race.
    // Without the menus' pause menu, Escape is left to the state function.
    void (*openPauseMenu)() = GetMenuHooks().openPauseMenu;
    if (input && openPauseMenu &&
        (input->CheckState(kKeyEscape) == Cinput::kStatePressed ||
         input->CheckState(kControllerPause) == Cinput::kStatePressed))
      openPauseMenu();
    if (input && GetSound()) {
      i32 step = 0;
      if (input->CheckState(kKeyMinus) == Cinput::kStatePressed) step = -kVolumeStep;
      if (input->CheckState(kKeyEquals) == Cinput::kStatePressed) step = kVolumeStep;
      if (step) {
        GetSound()->ChangeSfxVolume(step);
        GetSound()->ChangeMusicVolume(step);
      }
    }
    if (input) input->Update();
    if (stateFunction) stateFunction();
    SendClientQueue();
  }

  // While the simulation is behind, no frame: catching up comes first. The
  // render timer catches up, so it never makes up frames it missed.
  if (!gameTimer.IsDue(0, 1) && renderTimer.IsDue(1, 0)) {
    ++renderFrames;
    if (graphics) {
      // Whatever the step moved (vehicles, boost images) or created (the
      // arena, whose bounds start empty) is placed before it is culled and drawn.
      graphics->GetObjects().Update3dObjects();
      graphics->RenderFrame();
    }
    if (graphics && facesText) facesText->SetText("%d faces", static_cast<int>(graphics->GetFacesDrawn()));
  }

  if (oneSecondTimer.IsDue(0, 0)) {
    gameFps = static_cast<i32>(TakeGameFrames());
    renderFps = static_cast<i32>(TakeRenderFrames());
    if (gameFpsText) gameFpsText->SetText("%d fps - Game", static_cast<int>(gameFps));
    if (renderFpsText) renderFpsText->SetText("%d fps - Render", static_cast<int>(renderFps));
  }
  return 1;
}

u32 Cgame::GetIdleMs() const {
  const u32 now = GetMilliseconds();
  return std::min({gameTimer.MsUntilDue(now), renderTimer.MsUntilDue(now), oneSecondTimer.MsUntilDue(now)});
}

int Cgame::ResyncTimers() {
  // Nothing ticks while loading, so the snapshot still holds the time loading
  // began; measured from there, the load would be replayed after all.
  UpdateSystemTime();
  gameTimer.IsDue(1, 0);
  renderTimer.IsDue(1, 0);
  return 1;
}

u32 Cgame::TakeGameFrames() {
  u32 n = gameFrames;
  gameFrames = 0;
  return n;
}

u32 Cgame::TakeRenderFrames() {
  u32 n = renderFrames;
  renderFrames = 0;
  return n;
}

void Cgame::ToggleFpsDisplay() {
  fpsShown = fpsShown ? 0 : 1;
  for (C2dText *t : {gameFpsText, renderFpsText, facesText})
    if (t) t->SetVisible(static_cast<u8>(fpsShown));
}

Cgame *GetGame() { return g_game; }
void SetGame(Cgame *game) { g_game = game; }

void MoveCursorByKeys(i32 *x, i32 *y, const i32 directionStates[4]) {
  if (directionStates[kCursorLeft] == kHeld) *x -= kCursorKeyStep;
  if (directionStates[kCursorRight] == kHeld) *x += kCursorKeyStep;
  if (directionStates[kCursorUp] == kHeld) *y -= kCursorKeyStep;
  if (directionStates[kCursorDown] == kHeld) *y += kCursorKeyStep;
}
