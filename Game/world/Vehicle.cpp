/*
 * Runs one vehicle through each game step. It turns the installed input's key states into event,
 * state and held bits, then steers, moves, leans and places its models by those event bits, and
 * charges or drains shield and flux. Local vehicles run Update, which reads keys through Control
 * first. Networked ones run UpdateRemote, which moves on their last events only when no fresh
 * state has come. Each change to boost or turning sets kSendState. Chat typing, the scoreboard and
 * the boost images share the same input and fields.
 */
#include "Game/world/Vehicle.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/3dObjectLists.h"
#include "Game/app/Game.h"
#include "Game/hud/Scoreboard.h"
#include "Game/world/World.h"
#include "Platform/clock.h"

namespace {

// Module-wide hooks installed by the setters below; while either is null, the code that needs it
// does nothing.
CvehicleInput *vehicleInput = nullptr;
VehicleMessageSender messageSender = nullptr;

// 1/3.6: for example, 90 km/h becomes 25 m/s.
constexpr f32 kKmhToMetresPerSecond = 0.2777778f;
// pi/180.
constexpr f32 kDegreesToRadians = 0.017453292f;
// Extra turn rate while boosting, degrees per second.
constexpr f32 kBoostTurnBonus = 180.0f;
// Lean in radians for each radian per second of turn: a 90°/s turn (1.5708 rad/s) leans about
// 0.126.
constexpr f32 kLeanPerTurnRate = 0.08f;
constexpr u32 kCursorBlinkMs = 500;

// Key and controller codes the local driver uses.
constexpr i32 kKeyTab = 15;
constexpr i32 kKeyP = 25;
constexpr i32 kKeyF11 = 87;
constexpr i32 kKeyUp = 200;
constexpr i32 kKeyEnd = 207;
constexpr i32 kKeyDown = 208;
constexpr i32 kKeyPageDown = 209;
constexpr i32 kKeyDelete = 211;
constexpr i32 kKeySpace = 57;
constexpr i32 kKeyEnter = 28;
constexpr i32 kButton0 = 2000;
constexpr i32 kButton1 = 2001;
constexpr i32 kButton2 = 2002;
constexpr i32 kButton3 = 2003;
constexpr i32 kButton6 = 2006;
constexpr i32 kButton7 = 2007;
constexpr i32 kButton9 = 2009;

// The input's states, as CvehicleInput documents them; 0 is up.
constexpr u32 kHeld = 1, kPressed = 2, kReleased = 3;

// A key counts as down when held or pressed this step; released counts as up.
bool Down(u32 s) { return s == kHeld || s == kPressed; }

}  // namespace

void SetVehicleInput(CvehicleInput *input) { vehicleInput = input; }
CvehicleInput *GetVehicleInput() { return vehicleInput; }
void SetVehicleMessageSender(VehicleMessageSender sender) { messageSender = sender; }

// The roster record and both chat buffers have no initialisers, so they are zeroed here; chatLine
// therefore starts as an empty string.
Cvehicle::Cvehicle() {
  std::memset(&entry, 0, sizeof(entry));
  std::memset(chatLine, 0, sizeof(chatLine));
  std::memset(chatText, 0, sizeof(chatText));
}

Cvehicle::~Cvehicle() {
  trail.Destroy();
  FreeTrail();
}

// With several bits, all must be set: if only some are, nothing is cleared and false is returned.
bool Cvehicle::TakeState(u32 bits) {
  if (!HasState(bits)) return false;
  state &= ~bits;
  return true;
}

bool Cvehicle::TakeEvent(u32 bits) {
  if (!HasEvent(bits)) return false;
  events &= ~bits;
  return true;
}

bool Cvehicle::TakeHeld(u32 bits) {
  if (!HasHeld(bits)) return false;
  held &= ~bits;
  return true;
}

// Infinity gives 0 as well as NaN. The fraction is dropped before dividing: 30.9 becomes 30, then
// 0.5.
f32 Cvehicle::PerTick(f32 perSecond) {
  if (!std::isfinite(perSecond)) return 0.0f;
  return std::trunc(perSecond) / 60.0f;
}

// Example: 90°/s gives 1.5708 rad/s and 0.02618 rad per tick; boosting adds 180° for 270°/s,
// 0.0785 rad per tick.
void Cvehicle::SetTurnAngle(f32 degreesPerSecond) {
  turnPerSecond = degreesPerSecond * kDegreesToRadians;
  turnPerTick = turnPerSecond / 60.0f;
  boostTurnPerSecond = (degreesPerSecond + kBoostTurnBonus) * kDegreesToRadians;
  boostTurnPerTick = boostTurnPerSecond / 60.0f;
}

// Example: 120 km/h is 33.33 m/s, or 0.5556 m per tick.
void Cvehicle::SetEngineSpeed(f32 kmh) {
  speed = kmh * kKmhToMetresPerSecond;
  speedPerTick = speed / 60.0f;
}

// Move adds this to the engine speed rather than replacing it.
void Cvehicle::SetBoostSpeed(f32 kmh) {
  boostSpeed = kmh * kKmhToMetresPerSecond;
  boostPerTick = boostSpeed / 60.0f;
}

void Cvehicle::Control() {
  if (vehicleInput) ApplyControls(*vehicleInput);
}

// Control must set the events before Steer and Move read them, and PlaceModels follows Move so
// collisions see the new place. A boost that UpdateFlux ends here stops the vehicle's extra speed
// from the next step.
void Cvehicle::Update() {
  Control();
  Steer();
  Move();
  PlaceModels();
  RechargeShield();
  UpdateFlux();
}

void Cvehicle::UpdateRemote() {
  // TakeState clears the fresh flag, so a following step with no new message moves on the last
  // events again.
  if (!TakeState(kFreshNetworkState) && !HasState(kAwaitingDriver)) {
    RechargeShield();
    Steer();
    Move();
    PlaceModels();
    return;
  }
  PlaceModels();
  RechargeShield();
  PlaceModels();
}

u32 Cvehicle::Steer() {
  f32 angle;
  u32 turned;
  // Right is tested first, so right wins if both turn events are set.
  if (HasEvent(kTurnRight)) {
    turned = kTurnRight;
    angle = 1.0f;
  } else if (HasEvent(kTurnLeft)) {
    turned = kTurnLeft;
    angle = -1.0f;
  } else {
    return 0;
  }
  angle *= HasEvent(kBoostOn) ? boostTurnPerTick : turnPerTick;
  // Positive angles turn right about Y; normalising stops rounding from slowly changing the
  // heading's length.
  heading = Vec3Normalize(Vec3TransformNormal(heading, MatrixRotationY(angle)));
  return turned;
}

void Cvehicle::Move() {
  // Boosting moves speedPerTick + boostPerTick per step.
  const f32 step = HasEvent(kBoostOn) ? speedPerTick + boostPerTick : speedPerTick;
  position += heading * step;
}

void Cvehicle::PlaceModels() {
  if (!model) return;
  // The lean uses the per-second rate, so it is the same whatever the tick length. Left leans
  // positive, right negative.
  const f32 rate = HasEvent(kBoostOn) ? boostTurnPerSecond : turnPerSecond;
  if (HasEvent(kTurnLeft)) {
    roll = kLeanPerTurnRate * rate;
  } else if (HasEvent(kTurnRight)) {
    roll = -(kLeanPerTurnRate * rate);
  } else {
    roll = 0.0f;
  }
  // Both models get the same placement; a null second model is skipped.
  C3dObject *const models[2] = {model, model2};
  for (C3dObject *m : models) {
    if (!m) continue;
    m->SetRotation(heading);
    m->SetAngleA(roll);
    m->SetPosition(position);
    m->UpdateWorldMatrix();
  }
}

f32 Cvehicle::RechargeShield() {
  // Capped at shieldMax only from above.
  shield += shieldRate;
  if (shield > static_cast<f32>(shieldMax)) shield = static_cast<f32>(shieldMax);
  return shield;
}

f32 Cvehicle::UpdateFlux() {
  // Flux recharges only while kBoostOff is set and drains only while kBoostOn is set; with
  // neither, it stays as it is.
  if (HasEvent(kBoostOff)) {
    flux += fluxRate;
    if (flux > static_cast<f32>(fluxMax)) flux = static_cast<f32>(fluxMax);
  } else if (HasEvent(kBoostOn)) {
    flux -= fluxDrain;
    // An emptied drive ends the boost itself and flags the change for sending.
    if (flux <= 0.0f) {
      flux = 0.0f;
      ClearEvent(kBoostOn);
      SetEvent(kBoostOff);
      SetState(kSendState);
    }
  }
  return flux;
}

void Cvehicle::Damage(f32 amount, u8 kind) {
  // A hit that is not a number would poison shield and armour for good.
  if (std::isnan(amount)) return;
  // Example: shield 10, armour 50, a hit of 25 leaves shield -15, so armour becomes 35 and shield
  // 0. Kinds other than 2 leave the vehicle alive at armour 0.
  shield -= amount;
  if (shield >= 0.0f) return;
  armour += shield;
  shield = 0.0f;
  if (armour > 0.0f) return;
  armour = 0.0f;
  if (kind == 2) {
    SetState(kDead);
    ClearState(kAlive);
  }
}

void Cvehicle::ApplyControls(CvehicleInput &input) {
  // Chat runs first, in mode 1, so Enter and typed characters are handled before the other keys.
  ChatEntry(1, input);

  if (input.CheckState(kKeyP) == kPressed && messageSender) messageSender(kMessageRoundPause, nullptr, 0);
  if (input.CheckState(kKeyF11) == kPressed && GetGame()) GetGame()->ToggleFpsDisplay();

  const u32 up = input.CheckState(kKeyUp);
  const u32 button0 = input.CheckState(kButton0);
  if (up == kPressed || button0 == kPressed) {
    // The cost is paid up front, so a drive must hold more than it.
    if (flux - static_cast<f32>(usageCost) > 0.0f) {
      flux -= static_cast<f32>(usageCost);
      SetEvent(kBoostOn);
      ClearEvent(kBoostOff);
      SetState(kSendState);
    }
  }
  // Releasing ends a boost only if one is on, so a refused start sends nothing.
  if ((up == kReleased || button0 == kReleased) && HasEvent(kBoostOn)) {
    ClearEvent(kBoostOn);
    SetEvent(kBoostOff);
    SetState(kSendState);
  }

  const u32 left = input.CheckLeft();
  // Pressing left cancels a right turn. A release clears left only while left is the active turn,
  // so releasing left after pressing right keeps the right turn.
  if (left == kPressed) {
    ClearEvent(kTurnRight);
    SetEvent(kTurnLeft);
    SetState(kSendState);
  } else if (left == kReleased && HasEvent(kTurnLeft)) {
    ClearEvent(kTurnLeft);
    SetState(kSendState);
  }
  const u32 right = input.CheckRight();
  if (right == kPressed) {
    ClearEvent(kTurnLeft);
    SetEvent(kTurnRight);
    SetState(kSendState);
  } else if (right == kReleased && HasEvent(kTurnRight)) {
    ClearEvent(kTurnRight);
    SetState(kSendState);
  }

  if (input.CheckState(kKeyEnd) == kPressed || input.CheckState(kButton2) == kPressed) {
    // With neither view bit set, the first toggle picks kView32.
    if (HasState(kView32)) {
      ClearState(kView32);
      SetState(kView16);
    } else {
      ClearState(kView16);
      SetState(kView32);
    }
  }

  const struct {
    i32 key, button;
    u32 bit;
  } holds[] = {{kKeyDown, kButton1, kHeldDown}, {kKeyDelete, kButton6, kHeldDelete}, {kKeyPageDown, kButton7, kHeldPageDown}};
  // Each hold bit follows its key or button every step, set while either is down.
  for (const auto &h : holds) {
    if (Down(input.CheckState(h.key)) || Down(input.CheckState(h.button))) {
      SetHeld(h.bit);
    } else {
      ClearHeld(h.bit);
    }
  }

  // While a line is typed, space is text, so only the controller button cycles the camera.
  const bool spacePressed = !input.GetTextEntry() && input.CheckState(kKeySpace) == kPressed;
  if (spacePressed || input.CheckState(kButton3) == kPressed) {
    // The cycle goes 0, 1, 2, 0. The assignment replaces the whole held word, so only the camera
    // bit is left in it for the rest of this step.
    cameraCycle = (cameraCycle + 1) % 3;
    static constexpr u32 kCameraBits[3] = {kHeldCamera0, kHeldCamera1, kHeldCamera2};
    held = kCameraBits[cameraCycle];
  }

  // The scoreboard while Tab is held, once the HUD has built it.
  Cscoreboard &board = GetScoreboard();
  const u32 tab = input.CheckState(kKeyTab), button9 = input.CheckState(kButton9);
  // Nothing happens until the HUD sets board.toggle.
  if (board.toggle && (tab == kPressed || button9 == kPressed)) {
    board.Show(1);
  } else if (board.toggle && (tab == kReleased || button9 == kReleased)) {
    board.Show(0);
  }
}

void Cvehicle::ShowChatLine(bool withCursor) {
  // "->", 23 characters at most and "|" fit in 32 bytes; snprintf truncates anything longer.
  std::snprintf(chatText, sizeof(chatText), withCursor ? "->%s|" : "->%s", chatLine);
}

void Cvehicle::SendChat(CvehicleInput &input, bool fromEnter) {
  if (chatLine[0] != '\0' && messageSender) {
    // The payload is 25 bytes: the player id, then all 24 bytes of the line, zero padding
    // included.
    u8 payload[1 + kChatLength] = {};
    payload[0] = GetClientWorld().localPlayerId;
    std::memcpy(payload + 1, chatLine, kChatLength);
    messageSender(kMessageChat, payload, sizeof(payload));
  }
  // The line is cleared whether or not it was sent. A send that is not from Enter leaves typing
  // on.
  std::memset(chatLine, 0, sizeof(chatLine));
  ShowChatLine(false);
  if (fromEnter) {
    chatShown = 0;
    cursorOn = 0;
    input.SetTextEntry(0);
  }
}

void Cvehicle::ChatEntry(u32 mode) {
  if (vehicleInput) ChatEntry(mode, *vehicleInput);
}

bool Cvehicle::TakeTypedCharacter(CvehicleInput &input) {
  char typed[32] = {};
  input.PopCharEvent(typed);
  // Forces a terminator whatever PopCharEvent wrote.
  typed[31] = '\0';
  const std::size_t length = std::strlen(chatLine);
  // "EMPTY" means the queue holds nothing more.
  if (std::strcmp(typed, "EMPTY") == 0) return false;
  // Enter itself is the key's business; its place ends what belongs to the
  // line being typed.
  if (std::strcmp(typed, "ENTER") == 0) return false;
  if (std::strcmp(typed, "BACK") == 0) {
    if (length > 0) chatLine[length - 1] = '\0';
    ShowChatLine(false);
  } else if (typed[0] != '\0') {
    // Room for one more: at length 22 the character goes at 22 and the terminator at 23, the last
    // byte.
    if (length <= kChatLength - 2) {
      chatLine[length] = typed[0];
      chatLine[length + 1] = '\0';
      ShowChatLine(false);
    } else {
      // A full line goes out as it stands and typing carries on.
      SendChat(input, false);
    }
  }
  return true;
}

void Cvehicle::ChatEntry(u32 mode, CvehicleInput &input) {
  (void)mode;  // where the HUD places the line; the HUD decides that itself
  if (input.CheckState(kKeyEnter) == kPressed) {
    // Enter either opens a new, empty line or, while typing, drains the queue and sends.
    if (!input.GetTextEntry()) {
      input.SetTextEntry(1);
      std::memset(chatLine, 0, sizeof(chatLine));
      std::snprintf(chatText, sizeof(chatText), "->");
      chatShown = 1;
    } else {
      // At a low frame rate letters typed before Enter still wait in the
      // queue, taken one a step: they belong to this line. Letters typed
      // after Enter in the same step do not.
      while (TakeTypedCharacter(input)) {
      }
      SendChat(input, true);
    }
  }
  if (input.GetTextEntry()) TakeTypedCharacter(input);
  const u32 now = GetMilliseconds();
  // The signed difference survives the millisecond counter wrapping. Since nextBlink starts at 0,
  // the first call blinks at once.
  if (static_cast<i32>(now - nextBlink) > 0) {
    cursorOn = cursorOn ? 0 : 1;
    ShowChatLine(cursorOn != 0);
    nextBlink = now + kCursorBlinkMs;
  }
}

int Cvehicle::BuildTrail(C3dObjectLists *objects, const char *modelName) {
  if (!objects || !modelName) return 0;
  // k runs 7 down to 1, so the first image has alpha 7/21 ≈ 0.33 and the last 1/21 ≈ 0.048.
  for (u32 k = kBoostImageCount; k >= 1; --k) {
    // List 1 is drawn after list 0: a translucent copy drawn before the arena
    // would vanish under the floor, which it does not hide from the depth test.
    C3dObject *image = objects->Create3dObject(1, modelName, position, heading, Vec3(1, 1, 1));
    if (!image) return 0;
    image->SetTranslucent(1);
    image->SetVisible(0);
    // RGB are scaled from 0..255 to 0..1; the fourth channel is passed as it is.
    image->SetTranslucentColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3]);
    // The first image, nearest the vehicle, is the most opaque.
    image->SetTranslucentAlpha(static_cast<f32>(k) / 21.0f);
    boostImages.push_back(BoostImage{0.0f, image});
  }
  return 1;
}

void Cvehicle::ShowTrail() {
  if (boostImages.empty()) return;
  // The images stand in for the model while boosting; HideTrail shows it again.
  if (model) model->SetVisible(0);
  BoostImage &first = boostImages.front();
  // On the first call after hiding, every image starts stacked on the vehicle.
  if (first.image && !first.image->IsVisible()) {
    for (BoostImage &b : boostImages) {
      if (!b.image) continue;
      b.image->SetVisible(1);
      b.roll = roll;
      b.image->SetPosition(position);
      b.image->SetRotation(heading);
    }
  }
  // Walking from the back copies each place before it is overwritten, so image k is k steps
  // behind. The empty check above keeps size() - 1 from wrapping.
  for (std::size_t k = boostImages.size() - 1; k > 0; --k) {
    BoostImage &to = boostImages[k];
    const BoostImage &from = boostImages[k - 1];
    to.roll = from.roll;
    if (to.image && from.image) {
      to.image->SetPosition(from.image->GetPosition());
      to.image->SetRotation(from.image->GetRotation());
    }
  }
  first.roll = roll;
  if (first.image) {
    first.image->SetPosition(position);
    first.image->SetRotation(heading);
  }
  for (BoostImage &b : boostImages) {
    if (b.image) b.image->SetAngleA(b.roll);
  }
}

void Cvehicle::HideTrail() {
  if (model) model->SetVisible(1);
  for (BoostImage &b : boostImages) {
    if (b.image) b.image->SetVisible(0);
  }
}

void Cvehicle::FreeTrail(void (*destroy)(C3dObject *image)) {
  if (destroy) {
    for (BoostImage &b : boostImages) {
      if (b.image) destroy(b.image);
    }
  }
  // Swapping with an empty vector also gives back the list's capacity.
  std::vector<BoostImage>().swap(boostImages);
}
