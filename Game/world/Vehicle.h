// Cvehicle: one driver's hover vehicle.
//
// Its identity and fitted parts, its state, event and held-key flags, its
// shield, armour and flux charge, where it is and where it faces, its 3D
// models, its boost images and its neon trail. The same class serves the
// local player (keys), remote players (network updates) and, through a
// subclass that replaces Control, the computer drivers.
//
// Units: metres, radians, and "per tick" means per 1/60 s game step. The
// arena is left-handed: a positive turn takes +z towards +x.
//
// Every rate is kept as a float: a per-second rate of 30 becomes 0.5 per
// tick, never 0 as an integer division would make it.
#pragma once
#include <vector>

#include "Engine/util/Timer.h"
#include "Game/world/Trail.h"
#include "Platform/math.h"
#include "Platform/types.h"

class C3dObject;
class C3dObjectLists;

// The roster image of a player, sent byte for byte in join and roster
// messages.
struct PlayerEntry {
  char name[24];
  u8 characterIndex;  // 255: a custom character
  u8 chassisId;
  u8 shieldId;
  u8 engineId;
  u8 fluxDriveId;
  u8 neonId;
  u8 playerId;
  u8 red, green, blue, alpha;
};
static_assert(sizeof(PlayerEntry) == 35, "roster record as sent");

// Where the local vehicle's keys come from: the input system as the vehicle
// sees it. States are 0 up, 1 held, 2 pressed this step, 3 released this step.
class CvehicleInput {
 public:
  virtual ~CvehicleInput() = default;
  // A key (0..255), mouse (1000+) or controller (2000+) code.
  virtual u32 CheckState(i32 code) = 0;
  // The arrow keys combined with the controller's directions.
  virtual u32 CheckLeft() = 0;
  virtual u32 CheckRight() = 0;
  // The flag that keeps typed characters queued while a line is typed.
  virtual u8 GetTextEntry() = 0;
  virtual void SetTextEntry(u8 on) = 0;
  // The oldest typed character as text ("BACK", "ENTER", "EMPTY" when none).
  virtual void PopCharEvent(char text[32]) = 0;
};

// The input the local vehicles read (null: nobody drives by keys).
void SetVehicleInput(CvehicleInput *input);
CvehicleInput *GetVehicleInput();

// Hands a message for the game server to the transport; the payload is the
// sender's only while the call lasts. Null: nothing is sent.
using VehicleMessageSender = void (*)(u32 messageType, const u8 *payload, u32 size);
void SetVehicleMessageSender(VehicleMessageSender sender);

// Messages the vehicle sends.
constexpr u32 kMessageRoundPause = 4001;  // no payload
constexpr u32 kMessageChat = 212;         // local player id, then the 24-byte line

class Cvehicle {
 public:
  // State bits.
  static constexpr u32 kAlive = 1;
  static constexpr u32 kDead = 4;  // dead or waiting to be placed
  static constexpr u32 kFreshNetworkState = 8;
  static constexpr u32 kView16 = 16;
  static constexpr u32 kView32 = 32;
  static constexpr u32 kSendState = 64;  // its boost or turn events changed
  static constexpr u32 kControlledHere = 128;
  static constexpr u32 kNetworkDriven = 256;
  static constexpr u32 kComputerDriver = 512;
  static constexpr u32 kHit = 1024;  // hit in this step
  // Server world: a player's vehicle at the green, standing on its start
  // until its driver's machine says it has set off.
  static constexpr u32 kAwaitingDriver = 2048;

  // Event bits; they travel in the state messages.
  static constexpr u32 kBoostOn = 1;
  static constexpr u32 kBoostOff = 2;  // flux recharging
  static constexpr u32 kTurnRight = 4;
  static constexpr u32 kTurnLeft = 8;

  // Held bits, read by the chase camera.
  static constexpr u32 kHeldCamera0 = 1;
  static constexpr u32 kHeldCamera1 = 4;
  static constexpr u32 kHeldCamera2 = 64;
  static constexpr u32 kHeldDown = 8;
  static constexpr u32 kHeldPageDown = 16;
  static constexpr u32 kHeldDelete = 32;

  static constexpr u32 kBoostImageCount = 7;
  static constexpr u32 kChatLength = 24;

  Cvehicle();
  // Gives the trail's walls back to their pool and frees the boost images.
  virtual ~Cvehicle();
  Cvehicle(const Cvehicle &) = delete;
  Cvehicle &operator=(const Cvehicle &) = delete;

  // Chooses this step's controls: the local keys here, the computer's mind
  // in a computer driver.
  virtual void Control();

  // One step of a vehicle alive and controlled on this machine: Control,
  // Steer, Move, PlaceModels, RechargeShield, UpdateFlux.
  void Update();
  // One step of a vehicle alive and moved by the network. Without a fresh
  // state it keeps moving on its last events; with one, the received place
  // stands and it does not move. Awaiting its driver, it does not move.
  void UpdateRemote();

  // Turns by this step's turn rate (faster while boosting). Returns the event
  // it turned by (4 right, 8 left) or 0.
  u32 Steer();
  void Move();
  // Moves the models to the vehicle and rebuilds their world matrices and
  // collision spheres at once, so collisions see where the vehicle is now,
  // whether or not a frame is drawn.
  void PlaceModels();
  f32 RechargeShield();
  f32 UpdateFlux();
  // The shield takes the damage first, the armour the overflow; neither goes
  // below 0. With kind 2 an emptied armour kills the vehicle.
  void Damage(f32 amount, u8 kind);

  // The local keys of one step, given as an input (Control passes the
  // installed one): chat, pause, boost, steering, views, and the scoreboard
  // shown while Tab (or the controller's button 9) is held.
  void ApplyControls(CvehicleInput &input);
  // The chat line typed during a race: mode 1 from Control, 2 while the local
  // vehicle waits to be placed. One typed character is taken a step, and on
  // Enter every character still waiting, so the line sent is all that was
  // typed however slow the steps.
  void ChatEntry(u32 mode);
  void ChatEntry(u32 mode, CvehicleInput &input);
  // What the HUD shows of the chat line: "->line", with a blinking "|" while
  // typing; chatShown 0 when nothing is to be shown.
  const char *GetChatText() const { return chatText; }
  u8 IsChatShown() const { return chatShown; }

  // Boost images: seven translucent copies of the model that trail it while
  // it boosts. BuildTrail makes them in `objects`' second list (drawn after
  // the arena), hidden, in the vehicle's colour and fading from the first to
  // the last; 0 when the model
  // cannot be placed (the images made so far stay and are freed as usual).
  int BuildTrail(C3dObjectLists *objects, const char *modelName);
  void ShowTrail();
  void HideTrail();
  // Deletes the images (each with `destroy`, which owns them) and empties
  // the list. Without `destroy` the images are only forgotten.
  void FreeTrail(void (*destroy)(C3dObject *image) = nullptr);

  // Rates from the catalogue's values.
  void SetTurnAngle(f32 degreesPerSecond);
  void SetEngineSpeed(f32 kmh);
  void SetBoostSpeed(f32 kmh);
  // A per-second rate as a per-tick one: its whole part divided by 60, in
  // floating point. A value that is not a number gives 0.
  static f32 PerTick(f32 perSecond);

  // ---- Flag words: Has tests that all the bits are set, Take tests then clears.
  void SetState(u32 bits) { state |= bits; }
  void ClearState(u32 bits) { state &= ~bits; }
  bool HasState(u32 bits) const { return (state & bits) == bits; }
  bool TakeState(u32 bits);
  void SetEvent(u32 bits) { events |= bits; }
  void ClearEvent(u32 bits) { events &= ~bits; }
  bool HasEvent(u32 bits) const { return (events & bits) == bits; }
  bool TakeEvent(u32 bits);
  void SetHeld(u32 bits) { held |= bits; }
  void ClearHeld(u32 bits) { held &= ~bits; }
  bool HasHeld(u32 bits) const { return (held & bits) == bits; }
  bool TakeHeld(u32 bits);

  PlayerEntry entry;
  u8 killerId = 0;  // who dealt the last hit; 255 for the arena
  u32 ping = 0;
  Ctimer timer;
  u32 state = kDead;
  f32 speed = 0;  // m/s
  f32 boostSpeed = 0;
  f32 speedPerTick = 0;
  f32 boostPerTick = 0;
  f32 armour = 0;
  u32 armourMax = 0;
  u32 shieldMax = 0;
  f32 shield = 0;
  f32 shieldRate = 0;
  u32 fluxMax = 0;
  f32 flux = 0;
  u32 usageCost = 0;  // paid once when a boost starts
  f32 fluxRate = 0;
  f32 fluxDrain = 0;  // per tick while boosting
  f32 neonDamage = 0;
  f32 neonDuration = 0;  // seconds a trail wall stands
  f32 turnPerTick = 0;
  f32 turnPerSecond = 0;
  f32 boostTurnPerTick = 0;
  f32 boostTurnPerSecond = 0;
  Vec3 position;
  Vec3 heading{0, 0, 1};
  f32 roll = 0;  // the models' lean while turning
  u32 playerId = 0;
  u32 characterIndex = 0;
  u8 spawned = 0;
  // The frame of the last word of where this vehicle is: its spawn, or the
  // last state its driver's machine sent (server world).
  u32 reportedAt = 0;
  // The frame it was last put down at a spawn point (server world, DeathMatch).
  u32 spawnedAt = 0;
  u8 colour[4] = {0, 0, 0, 255};
  u32 events = 0;
  u32 held = 0;
  u32 cameraCycle = 0;
  C3dObject *model = nullptr;
  C3dObject *model2 = nullptr;
  struct BoostImage {
    f32 roll;
    C3dObject *image;
  };
  std::vector<BoostImage> boostImages;
  Ctrail trail;
  char chatLine[kChatLength];

 private:
  // Sends the chat line when it is not empty; a send from the Enter key also
  // ends typing.
  void SendChat(CvehicleInput &input, bool fromEnter);
  // Takes the oldest typed character into the line; false when none waits
  // or the one taken was Enter's place in the queue.
  bool TakeTypedCharacter(CvehicleInput &input);
  void ShowChatLine(bool withCursor);

  char chatText[32];
  u8 chatShown = 0;
  u8 cursorOn = 0;
  u32 nextBlink = 0;
};
