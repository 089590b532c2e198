// Ccamera: one of the graphics system's four cameras.
//
// A camera has a position, a look direction (kept at unit length), a fixed up
// vector (0, 1, 0) and a lens (field of view, aspect, near and far planes),
// from which it builds a left-handed view and projection matrix on demand.
//
// It can also move, turn and change its lens over a timed interval. Timed
// changes are measured on the game-step stopwatch, so they stand still
// whenever the game does, and they advance in Update, which the frame runs
// for every camera it draws through.
//
// A camera plays a camera script by flying it leg by leg: each leg runs from
// the current waypoint c to the next waypoint n in n's seconds, moving when n
// gives a position and turning when n gives a direction. While a script
// plays, every timed change follows the leg's stopwatch. The first play after
// attaching a script (or after stopping it) flies from wherever the camera
// stands to waypoint 0 at once. When the chain ends (-1) the script stops,
// reports itself finished, and the camera's flags are those it had before
// playback; a chain that leads back to 0 plays for ever.
#pragma once
#include "Engine/graphics/CameraScript.h"
#include "Engine/util/Timer.h"
#include "Platform/math.h"
#include "Platform/types.h"

class CcameraScriptList;

class Ccamera {
 public:
  // flags
  static constexpr u32 kViewStale = 1;
  static constexpr u32 kProjectionStale = 2;
  static constexpr u32 kScriptPlaying = 4;
  static constexpr u32 kMoving = 8;
  static constexpr u32 kTurning = 16;
  static constexpr u32 kZooming = 32;
  static constexpr u32 kChangingFov = 64;
  static constexpr u32 kChangingAspect = 128;
  static constexpr u32 kActive = 0x200;
  // playState
  static constexpr u32 kPaused = 1;
  static constexpr u32 kFinished = 2;
  static constexpr u32 kNewLeg = 4;
  static constexpr u32 kStopped = 8;
  // nextWaypoint after the chain has ended
  static constexpr u32 kNoWaypoint = 0xFFFFFFFFu;

  Ccamera();

  // Only active cameras take part in the frame.
  void Enable(u32 on);
  u32 IsActive() const { return (flags & kActive) ? 1 : 0; }

  // `cancel` also ends a timed move (turn) in progress.
  void SetPosition(const Vec3 &position, u32 cancel);
  void SetDirection(const Vec3 &direction, u32 cancel);
  Vec3 GetPosition() const { return position; }
  Vec3 GetDirection() const { return direction; }

  void SetFov(f32 radians);
  void SetAspect(f32 aspect);
  // Refused (0) when the near plane would lie beyond the far plane.
  u32 SetNear(f32 distance);
  u32 SetFar(f32 distance);
  // The zoom is kept for whoever reads it; the matrices ignore it.
  void SetZoom(f32 zoom);
  f32 GetZoom() const { return zoom; }
  f32 GetAspect() const { return aspect; }
  f32 GetNear() const { return nearPlane; }
  f32 GetFar() const { return farPlane; }

  Mat4 GetViewMatrix();
  // A lens that makes no picture (no field of view or aspect, planes that
  // coincide) leaves the last sound projection in place.
  Mat4 GetProjectionMatrix();

  // Timed changes. While a script plays, moves and turns follow the leg
  // instead of their own duration.
  void MoveTo(const Vec3 &target, f64 seconds, f32 spins);
  // A turn runs through the smaller angle; a turn to the opposite direction
  // swings round through the horizontal; a turn towards a zero vector keeps
  // the direction.
  void TurnTo(const Vec3 &target, f64 seconds);
  void ChangeZoom(f32 target, f64 seconds);
  void ChangeFov(f32 target, f64 seconds);
  void ChangeAspect(f32 target, f64 seconds);

  // The per-frame step: script playback, then every timed change.
  void Update();

  // Scripts. SetScript stops a script that plays, attaches `script` (or none)
  // and rewinds it to waypoint 0.
  void SetScript(CcameraScript *script);
  // Shows "Could not find script <name> " and attaches none when the list
  // has no script of that name.
  u32 SetScriptByName(const CcameraScriptList &scripts, const char *name);
  // Starts, resumes or continues playback; `seconds` is the length of a new
  // leg. 0 without a script or without waypoints.
  u32 PlayScript(f64 seconds);
  void PauseScript();
  // 0 when no script plays.
  u32 StopScript();
  u32 RestartScript();
  // Step the pair (c, n) along the script for editing; 0 when nothing moves.
  u32 NextWaypoint();
  u32 PreviousWaypoint();
  u32 GetCurrentWaypoint() const { return currentWaypoint; }
  u32 GetNextWaypoint() const { return nextWaypoint; }
  void SetCurrentWaypoint(u32 index) { currentWaypoint = index; }
  void SetNextWaypoint(u32 index) { nextWaypoint = index; }
  u32 IsScriptFinished() const { return (playState & kFinished) ? 1 : 0; }
  u32 IsScriptPlaying() const { return (flags & kScriptPlaying) ? 1 : 0; }
  CcameraScript *GetScript() const { return script; }
  const char *GetScriptName() const { return scriptName; }

  u32 GetFlags() const { return flags; }

 private:
  void ScriptStep();
  // Progress of a timed change, at most 1; the leg's while a script plays.
  f64 ChangeProgress(Ctimer &timer);
  void StartTimer(Ctimer &timer, f64 seconds);
  u32 WaypointCount() const { return script ? script->GetWaypointCount() : 0; }

  f32 zoom;
  f32 fov;
  f32 aspect;
  f32 nearPlane;
  f32 farPlane;
  Ctimer legTimer;
  Ctimer moveTimer;
  Ctimer turnTimer;
  Ctimer zoomTimer;
  Ctimer fovTimer;
  Ctimer aspectTimer;
  Vec3 position;
  Vec3 direction;
  Vec3 up;
  Mat4 viewMatrix;
  Mat4 projectionMatrix;
  Vec3 moveStart;
  Vec3 moveTarget;
  Vec3 turnStart;
  Vec3 turnAxis;
  f32 turnAngle;
  f32 zoomStart, zoomTarget;
  f32 fovStart, fovTarget;
  f32 aspectStart, aspectTarget;
  f32 moveSpins;
  u32 flags;
  u32 currentWaypoint;
  u32 nextWaypoint;
  CcameraScript *script;
  char scriptName[CcameraScript::kNameSize];
  u32 playState;
  u32 savedFlags;
};
