/*
 * Flies camera 1 as a free view, one frame at a time: FreeCamFrame copies the camera's pose into
 * the file-wide state and prints it on three text lines, then FreeCamInput turns the mouse and W,
 * A, S, D into a new direction and position and writes them back to the camera. In the same pass,
 * input can hand the pose to the script editor, append it to a text file as a waypoint block,
 * start or stop a named script, or change the local vehicle's wireframe. F4 returns to the state
 * function stored by SetFreeCamReturnState.
 */
#include "FrontEnd/FreeCamera.h"

#include <cmath>
#include <cstdio>

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/Camera.h"
#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/ui/2dText.h"
#include "FrontEnd/ScriptEditor.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Platform/files.h"
#include "Platform/messagebox.h"

namespace {

// Input codes and states the free camera reads.
constexpr i32 kKeyW = 17, kKeyS = 31, kKeyA = 30, kKeyD = 32, kKeyP = 25, kKeyM = 50, kKeyN = 49;
constexpr i32 kKeyF2 = 60, kKeyF4 = 62, kKeyF6 = 64, kKeyF7 = 65, kKeyF8 = 66, kKeyF9 = 67;
constexpr i32 kMouseButton0 = 1000;
// Down counts a key as held when CheckState reports kHeld or kPressed; the other keys act once, on
// kPressed or kReleased.
constexpr u32 kHeld = 1, kPressed = 2, kReleased = 3;
constexpr i32 kFreeCamera = 1;
constexpr const char *kRecordFile = "TestScript.txt";

// This is the one state that every function here shares, and GetFreeCamState returns it; position
// and direction are reloaded from the camera each frame.
FreeCamState state;
StateFunction returnState = nullptr;
// ShowTexts creates these on first use; any of them can stay null if Create2dText fails, so every
// use checks it.
C2dText *texts[3] = {};

bool Down(const Cinput &input, i32 code) {
  const u32 s = input.CheckState(code);
  return s == kHeld || s == kPressed;
}

// Returns null when the game, the graphics or camera 1 is missing, and FreeCamInput then does
// nothing.
Ccamera *Camera() {
  Cgame *game = GetGame();
  Cgraphics *graphics = game ? game->GetGraphics() : nullptr;
  return graphics ? graphics->GetCamera(kFreeCamera) : nullptr;
}

// The three lines along the top of the screen, made on first use.
void ShowTexts(u8 on) {
  Cgame *game = GetGame();
  Cgraphics *graphics = game ? game->GetGraphics() : nullptr;
  for (u32 i = 0; i < 3; ++i) {
    // Texts are created only while showing, so hiding them before the first show creates nothing.
    if (!texts[i] && on && graphics) {
      ScreenRect rect;
      rect.left = 0.02f;
      rect.right = 0.98f;
      // The rows are 0.035 apart and each is 0.03 high, so row 2 spans 0.09 to 0.12.
      rect.top = 0.02f + 0.035f * static_cast<f32>(i);
      rect.bottom = rect.top + 0.03f;
      texts[i] = graphics->Create2dText(0, rect, 0.02f, "", C2dText::kDrawQueued);
      if (texts[i]) texts[i]->SetColor(255, 255, 0);
    }
    if (texts[i]) texts[i]->SetVisible(on);
  }
}

C3dObject *LocalVehicleModel() {
  Cworld &world = GetClientWorld();
  // A negative index or one past the player count means there is no local vehicle.
  if (world.localPlayerIndex < 0 || static_cast<u32>(world.localPlayerIndex) >= world.GetPlayerCount()) return nullptr;
  Cvehicle *vehicle = world.GetPlayer(static_cast<u32>(world.localPlayerIndex));
  return vehicle ? vehicle->model : nullptr;
}

void DebugVehicleKeys(const Cinput &input) {
  C3dObject *model = LocalVehicleModel();
  if (!model) return;
  if (input.CheckState(kKeyF6) == kReleased) model->ClearRenderMode();
  if (input.CheckState(kKeyF7) == kReleased) {
    // The model takes the value from before the step, so the first F7 applies 0 and stores 0.1;
    // the value is clamped to 0..1.
    model->SetWireframeAlpha(state.wireframeAlpha);
    state.wireframeAlpha = std::fmin(state.wireframeAlpha + 0.1f, 1.0f);
  }
  if (input.CheckState(kKeyF8) == kReleased) {
    model->SetWireframeAlpha(state.wireframeAlpha);
    state.wireframeAlpha = std::fmax(state.wireframeAlpha - 0.1f, 0.0f);
  }
  if (input.CheckState(kKeyF9) == kReleased) {
    model->SetWireframeColor(state.wireframeShade, state.wireframeShade, state.wireframeShade, 1.0f);
    // The shade starts over once it has passed full brightness.
    state.wireframeShade += 0.1f;
    if (state.wireframeShade > 1.0f) state.wireframeShade = 0.0f;
  }
}

}  // namespace

FreeCamState &GetFreeCamState() { return state; }

void SetFreeCamReturnState(StateFunction s) { returnState = s; }
StateFunction FreeCamReturnState() { return returnState; }

f32 WrapFreeCamAngle(f32 angle) {
  // NaN or infinity would make the loops below never end, so it resets to half pi; -1 becomes
  // about 5.283, and exactly 2 pi is kept.
  if (!std::isfinite(angle)) return kFreeCamHalfPi;
  while (angle < 0.0f) angle += kFreeCamTwoPi;
  while (angle > kFreeCamTwoPi) angle -= kFreeCamTwoPi;
  return angle;
}

void FreeCamLook(FreeCamState &s, i32 dx, i32 dy) {
  // Yaw subtracts dx: with dx = 10 and sensitivity 1, alpha drops by 0.1.
  s.alpha = WrapFreeCamAngle(s.alpha - static_cast<f32>(dx) * 0.01f * s.sensitivity);
  s.theta = WrapFreeCamAngle(s.theta + static_cast<f32>(dy) * 0.01f * s.sensitivity);
}

Vec3 FreeCamDirection(f32 alpha, f32 theta) {
  // Theta is measured from +y, so alpha = theta = half pi gives about (0, 0, 1).
  return Vec3Normalize(Vec3(std::cos(alpha) * std::sin(theta), std::cos(theta), std::sin(alpha) * std::sin(theta)));
}

void FreeCamWheel(FreeCamState &s, i32 wheel) {
  s.sensitivity += static_cast<f32>(wheel) * 0.001f;
  s.speed += static_cast<f32>(wheel) * 0.01f;
  // A negative result is set to a small positive value, while exactly 0 stays: sensitivity 0.005
  // with a wheel of -10 gives -0.005 and then 0.01.
  if (s.sensitivity < 0.0f) s.sensitivity = 0.01f;
  if (s.speed < 0.0f) s.speed = 0.001f;
}

Vec3 FreeCamMove(const Vec3 &position, const Vec3 &direction, f32 speed, u8 forward, u8 back, u8 left, u8 right) {
  const f32 step = speed * 0.1f;
  // For direction (0, 0, 1) the side vector is (1, 0, 0), and speed 3 moves 0.3 per frame;
  // opposite keys cancel out.
  const Vec3 side = Vec3Normalize(Vec3(direction.z, 0.0f, -direction.x));
  Vec3 p = position;
  if (forward) p += direction * step;
  if (back) p -= direction * step;
  if (right) p += side * step;
  if (left) p -= side * step;
  return p;
}

int AppendFreeCamWaypoint(const char *path, u32 index, const Vec3 &position, const Vec3 &direction) {
  FileHandle file = OpenFileHandle(path, "a");
  if (!file) return 0;
  // The file is opened for appending, so blocks build up across runs, while the counter starts at
  // 0 each run.
  std::fprintf(file.get(),
               "<waypoint> \nIndex = %u \nNextWayPoint = %u \nSeconds = 2 \n"
               "PosX = %.3f \nPosY = %.3f \nPosZ = %.3f \nDirX = %.3f \nDirY = %.3f \nDirZ = %.3f \n"
               "</waypoint> \n \n",
               index, index + 1, position.x, position.y, position.z, direction.x, direction.y, direction.z);
  return std::ferror(file.get()) ? 0 : 1;
}

Waypoint FreeCamWaypoint(const Vec3 &position, const Vec3 &direction) {
  Waypoint w;
  w.nextWaypoint = 0;
  w.seconds = 2.0;
  w.pos = position;
  w.dir = direction;
  w.flags = Waypoint::kHasPosition | Waypoint::kHasDirection;
  return w;
}

int FreeCamFrame() {
  Ccamera *camera = Camera();
  if (camera) {
    // Reading the camera first means a playing script's motion shows up in the texts and steering
    // starts from it.
    state.position = camera->GetPosition();
    state.direction = camera->GetDirection();
  }
  ShowTexts(1);
  const Vec3 &p = state.position, &d = state.direction;
  if (texts[0]) texts[0]->SetText("CameraPos X = %.3f Y = %.3f Z = %.3f", p.x, p.y, p.z);
  if (texts[1]) texts[1]->SetText("CameraDir X = %.3f Y = %.3f Z = %.3f", d.x, d.y, d.z);
  if (texts[2]) texts[2]->SetText("Alpha = %.1f Theta = %.1f ", state.alpha, state.theta);
  FreeCamInput();
  return 1;
}

void FreeCamInput() {
  Cinput *input = GetInput();
  Ccamera *camera = Camera();
  Cgame *game = GetGame();
  if (!input || !camera || !game) return;

  // A script started with M flies the camera; steering would fight it.
  if (!camera->IsScriptPlaying()) {
    i32 dx = 0, dy = 0, dz = 0;
    input->GetMouseDelta(&dx, &dy, &dz);
    FreeCamLook(state, dx, dy);
    state.direction = FreeCamDirection(state.alpha, state.theta);
    camera->SetDirection(state.direction, 1);
    FreeCamWheel(state, dz);
    state.position = FreeCamMove(state.position, state.direction, state.speed, Down(*input, kKeyW),
                                 Down(*input, kKeyS), Down(*input, kKeyA), Down(*input, kKeyD));
    camera->SetPosition(state.position, 1);
  }

  // Hiding the texts and returning here means no other key is handled in the frame that opens the
  // editor.
  if (input->CheckState(kMouseButton0) == kPressed) {
    const Waypoint pose = FreeCamWaypoint(state.position, state.direction);
    ShowTexts(0);
    EnterScriptEditor(&pose);
    return;
  }
  if (input->CheckState(kKeyP) == kPressed) {
    ShowTexts(0);
    EnterScriptEditor(nullptr);
    return;
  }
  if (input->CheckState(kKeyF2) == kReleased) {
    // The counter advances only after a successful write, so the recorded indices stay
    // consecutive.
    if (AppendFreeCamWaypoint(kRecordFile, state.waypointCounter, state.position, state.direction))
      ++state.waypointCounter;
    else
      ShowMessageBox("Could not create TestScript.txt", "Error");
  }
  if (input->CheckState(kKeyM) == kReleased && game->GetGraphics()) {
    // The script plays only when one named Script00 was found and attached.
    if (camera->SetScriptByName(game->GetGraphics()->GetScripts(), "Script00")) camera->PlayScript(0.01);
  }
  if (input->CheckState(kKeyN) == kReleased) {
    camera->StopScript();
    camera->SetScript(nullptr);
  }
  DebugVehicleKeys(*input);
  if (input->CheckState(kKeyF4) == kReleased) {
    ShowTexts(0);
    // With no return state set, the texts are hidden but the next frame shows them again.
    if (returnState) game->SetStateFunction(returnState);
  }
}
