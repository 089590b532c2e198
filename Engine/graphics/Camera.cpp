/*
 * Drives a camera whose position, direction, zoom, field of view and aspect can change smoothly
 * over timers, and which can fly a script of waypoints. Setters only mark the view or projection
 * stale; GetViewMatrix and GetProjectionMatrix rebuild them on demand. MoveTo, TurnTo and the
 * Change calls record a start, a target and a timer and raise a flag; Update advances each flagged
 * change by its progress and clears the flag once it completes. While a script plays, every change
 * takes its progress from the one leg timer instead, and ScriptStep, run first in Update, starts
 * the next leg when that timer finishes. The flags are saved when playback starts and put back
 * when it stops.
 */
#include "Engine/graphics/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Engine/graphics/CameraScriptList.h"
#include "Engine/util/Geometry.h"
#include "Platform/messagebox.h"

namespace {

// The first leg after a start flies to waypoint 0 at once.
constexpr f64 kFirstLegSeconds = 0.001;

// Exact test: only the zero vector counts.
bool IsZero(const Vec3 &v) { return Vec3LengthSq(v) == 0.0f; }

// Example: a = 0, b = 8, u = 0.25 gives 2.
Vec3 Lerp(const Vec3 &a, const Vec3 &b, f32 u) { return a * (1.0f - u) + b * u; }

f32 Lerp(f32 a, f32 b, f32 u) { return (1.0f - u) * a + u * b; }

}  // namespace

// With fov and aspect at 0 the projection stays identity until both are given usable values.
Ccamera::Ccamera()
    : zoom(0),
      fov(0),
      aspect(0),
      nearPlane(0.1f),
      farPlane(1.0f),
      position(0, 0, 0),
      direction(0, 0, 0),
      up(0, 1, 0),
      viewMatrix(Mat4::Identity()),
      projectionMatrix(Mat4::Identity()),
      turnAngle(0),
      zoomStart(0),
      zoomTarget(0),
      fovStart(0),
      fovTarget(0),
      aspectStart(0),
      aspectTarget(0),
      moveSpins(0),
      flags(0),
      currentWaypoint(0),
      nextWaypoint(0),
      script(nullptr),
      scriptName("NONE"),
      playState(kStopped),
      savedFlags(0) {}

void Ccamera::Enable(u32 on) {
  if (on) {
    flags |= kActive;
  } else {
    flags &= ~kActive;
  }
}

// cancel ends a running move, which Update uses to finish one.
void Ccamera::SetPosition(const Vec3 &p, u32 cancel) {
  position = p;
  flags |= kViewStale;
  if (cancel) flags &= ~kMoving;
}

void Ccamera::SetDirection(const Vec3 &d, u32 cancel) {
  direction = Vec3Normalize(d);
  flags |= kViewStale;
  if (cancel) flags &= ~kTurning;
}

void Ccamera::SetFov(f32 radians) {
  fov = radians;
  flags |= kProjectionStale;
}

void Ccamera::SetAspect(f32 a) {
  aspect = a;
  flags |= kProjectionStale;
}

// Refuses a near plane beyond the far plane; an equal one is stored, but GetProjectionMatrix will
// not build from it.
u32 Ccamera::SetNear(f32 distance) {
  if (distance > farPlane) return 0;
  nearPlane = distance;
  flags |= kProjectionStale;
  return 1;
}

u32 Ccamera::SetFar(f32 distance) {
  if (distance < nearPlane) return 0;
  farPlane = distance;
  flags |= kProjectionStale;
  return 1;
}

void Ccamera::SetZoom(f32 z) { zoom = z; }

Mat4 Ccamera::GetViewMatrix() {
  if (flags & kViewStale) {
    // Left-handed look-at toward the point one direction step ahead of the position.
    viewMatrix = MatrixLookAtLH(position, position + direction, up);
    flags &= ~kViewStale;
  }
  return viewMatrix;
}

Mat4 Ccamera::GetProjectionMatrix() {
  if (flags & kProjectionStale) {
    const bool makesPicture = fov > 0.0f && fov < kPi && aspect > 0.0f && farPlane > nearPlane &&
                              std::isfinite(aspect) && std::isfinite(farPlane) && std::isfinite(nearPlane);
    // Parameters that make no picture keep the previous matrix; the stale bit is cleared anyway,
    // so nothing is retried until another setter marks it again.
    if (makesPicture) projectionMatrix = MatrixPerspectiveFovLH(fov, aspect, nearPlane, farPlane);
    flags &= ~kProjectionStale;
  }
  return projectionMatrix;
}

void Ccamera::StartTimer(Ctimer &timer, f64 seconds) {
  timer.SetDuration(seconds);
  timer.Reset();
}

void Ccamera::MoveTo(const Vec3 &target, f64 seconds, f32 spins) {
  moveSpins = spins;
  // During playback the leg timer supplies progress, so the move's own timer is left alone.
  if (!(flags & kScriptPlaying)) StartTimer(moveTimer, seconds);
  moveStart = position;
  moveTarget = target;
  flags |= kMoving;
}

void Ccamera::TurnTo(const Vec3 &target, f64 seconds) {
  if (!(flags & kScriptPlaying)) StartTimer(turnTimer, seconds);
  // The turn swings in the plane of start and target: axis is the target's part perpendicular to
  // the start. Example: start (0,0,1), target (1,0,0) give axis (1,0,0) and a quarter turn;
  // halfway the direction is about (0.71,0,0.71).
  turnStart = Vec3Normalize(direction);
  Vec3 t = Vec3Normalize(target);
  // No direction to turn to keeps the one there is; no direction to turn
  // from takes the target straight away.
  if (IsZero(t)) t = turnStart;
  if (IsZero(turnStart)) turnStart = t;
  const f32 a[3] = {turnStart.x, turnStart.y, turnStart.z};
  const f32 b[3] = {t.x, t.y, t.z};
  turnAngle = static_cast<f32>(AngleBetween(a, b));
  const f32 cosine = std::clamp(Vec3Dot(turnStart, t), -1.0f, 1.0f);
  turnAxis = Vec3Normalize(t - turnStart * cosine);
  // Identical directions leave a zero axis with a zero angle, so the direction just stays put.
  if (IsZero(turnAxis) && cosine < 0.0f) {
    // Exactly opposite: every plane holds the turn, so swing through the
    // horizontal rather than through a zero vector.
    turnAxis = Vec3Normalize(Vec3Cross(up, turnStart));
    // Start parallel to up makes that cross product zero, so the x axis is tried instead.
    if (IsZero(turnAxis)) turnAxis = Vec3Normalize(Vec3Cross(Vec3(1, 0, 0), turnStart));
  }
  flags |= kTurning;
}

void Ccamera::ChangeZoom(f32 target, f64 seconds) {
  StartTimer(zoomTimer, seconds);
  zoomStart = zoom;
  zoomTarget = target;
  flags |= kZooming;
}

void Ccamera::ChangeFov(f32 target, f64 seconds) {
  StartTimer(fovTimer, seconds);
  fovStart = fov;
  fovTarget = target;
  flags |= kChangingFov;
}

void Ccamera::ChangeAspect(f32 target, f64 seconds) {
  StartTimer(aspectTimer, seconds);
  aspectStart = aspect;
  aspectTarget = target;
  flags |= kChangingAspect;
}

f64 Ccamera::ChangeProgress(Ctimer &timer) {
  // Clamped to 1 so the interpolation never overshoots its target.
  const f64 u = (flags & kScriptPlaying) ? legTimer.GetProgress() : timer.GetProgress();
  return std::min(u, 1.0);
}

void Ccamera::Update() {
  // Runs first so a leg that just ended has its next targets set before this frame's
  // interpolation.
  ScriptStep();

  if (flags & kMoving) {
    const f64 u = ChangeProgress(moveTimer);
    // Reaching u = 1 passes cancel, which clears the moving flag.
    SetPosition(Lerp(moveStart, moveTarget, static_cast<f32>(u)), u >= 1.0);
  }
  if (flags & kTurning) {
    const f64 u = ChangeProgress(turnTimer);
    const f32 angle = static_cast<f32>(u) * turnAngle;
    SetDirection(turnStart * std::cos(angle) + turnAxis * std::sin(angle), u >= 1.0);
  }
  if (flags & kZooming) {
    const f64 u = ChangeProgress(zoomTimer);
    // Zoom goes through no matrix, so nothing is marked stale.
    SetZoom(Lerp(zoomStart, zoomTarget, static_cast<f32>(u)));
    if (u >= 1.0) flags &= ~kZooming;
  }
  if (flags & kChangingFov) {
    const f64 u = ChangeProgress(fovTimer);
    SetFov(Lerp(fovStart, fovTarget, static_cast<f32>(u)));
    if (u >= 1.0) flags &= ~kChangingFov;
  }
  if (flags & kChangingAspect) {
    const f64 u = ChangeProgress(aspectTimer);
    SetAspect(Lerp(aspectStart, aspectTarget, static_cast<f32>(u)));
    if (u >= 1.0) flags &= ~kChangingAspect;
  }
}

void Ccamera::SetScript(CcameraScript *s) {
  // A script that plays on gives the camera back its flags first.
  if (flags & kScriptPlaying) StopScript();
  savedFlags = flags;
  script = s;
  playState = kStopped;
  currentWaypoint = nextWaypoint = 0;
  // The name is copied with truncation to the buffer's size.
  std::snprintf(scriptName, sizeof scriptName, "%s", s ? s->GetName() : "NONE");
}

u32 Ccamera::SetScriptByName(const CcameraScriptList &scripts, const char *name) {
  CcameraScript *found = scripts.FindScript(name);
  if (!found) {
    // A missing name is reported and still passed on as null, which clears any script the camera
    // had.
    const std::string text = std::string("Could not find script ") + (name ? name : "") + " ";
    ShowMessageBox(text.c_str(), "ERROR");
  }
  SetScript(found);
  return found ? 1 : 0;
}

u32 Ccamera::PlayScript(f64 seconds) {
  const u32 count = WaypointCount();
  if (!count) return 0;
  // Out-of-range indices fall back to waypoint 0.
  if (nextWaypoint >= count) nextWaypoint = 0;
  if (currentWaypoint >= count) currentWaypoint = 0;

  Waypoint from, to;
  script->GetWaypoint(currentWaypoint, &from);
  script->GetWaypoint(nextWaypoint, &to);
  // A waypoint that gives no position (direction) leaves the camera's own.
  Vec3 legPosition = (from.flags & Waypoint::kHasPosition) ? from.pos : position;
  Vec3 legDirection = (from.flags & Waypoint::kHasDirection) ? from.dir : direction;

  // Called with no pause, new leg or stop pending, a leg is in flight and this returns at once.
  if (!(playState & (kPaused | kNewLeg | kStopped))) return 1;  // a leg is already running
  if (playState & kStopped) {
    // From a stop the camera starts where it stands and reaches waypoint 0 in the short first leg.
    savedFlags = flags;
    legPosition = position;
    legDirection = direction;
    StartTimer(legTimer, kFirstLegSeconds);
    playState &= ~(kStopped | kFinished);
  }
  if (playState & kPaused) {
    // A resumed leg continues; no targets are reset.
    legTimer.Resume();
    playState &= ~kPaused;
    return 1;
  }
  if (!(flags & kScriptPlaying)) {
    // Raised before MoveTo and TurnTo, so the first leg runs on the leg timer too.
    flags |= kScriptPlaying;
  } else if (playState & kNewLeg) {
    // Later legs last the next waypoint's seconds, as ScriptStep passes them.
    StartTimer(legTimer, seconds);
    playState &= ~kNewLeg;
  }
  if (to.flags & Waypoint::kHasPosition) {
    SetPosition(legPosition, 1);
    MoveTo(to.pos, to.seconds, to.numSpins);
  }
  if (to.flags & Waypoint::kHasDirection) {
    SetDirection(legDirection, 1);
    TurnTo(to.dir, to.seconds);
  }
  return 1;
}

void Ccamera::ScriptStep() {
  const u32 count = WaypointCount();
  if (!count || !(flags & kScriptPlaying) || (playState & kPaused)) return;
  // Nothing happens until the running leg has finished.
  if (legTimer.GetProgress() < 1.0) return;

  const u32 arrived = nextWaypoint;
  Waypoint w;
  if (currentWaypoint != arrived) {
    // Normally the current waypoint's successor is where the camera arrived;
    // when it names nothing (after a replay, or an edited script) the camera
    // still stands at the waypoint it flew to.
    if (script->GetWaypoint(currentWaypoint, &w) && w.nextWaypoint >= 0 && u32(w.nextWaypoint) < count) {
      currentWaypoint = u32(w.nextWaypoint);
    } else {
      currentWaypoint = arrived;
    }
  }
  // The arrived waypoint has no successor (or could not be read): the script ends after snapping
  // to its pose.
  if (!script->GetWaypoint(arrived, &w) || w.nextWaypoint < 0) {
    // The last leg ends on its waypoint, not one step short of it.
    if ((flags & kMoving) && (w.flags & Waypoint::kHasPosition)) SetPosition(w.pos, 1);
    if ((flags & kTurning) && (w.flags & Waypoint::kHasDirection)) SetDirection(w.dir, 1);
    nextWaypoint = kNoWaypoint;
    StopScript();
    playState |= kFinished;
    return;
  }
  // A successor past the end wraps to waypoint 0.
  nextWaypoint = u32(w.nextWaypoint) < count ? u32(w.nextWaypoint) : 0;
  playState = kNewLeg;
  script->GetWaypoint(nextWaypoint, &w);
  PlayScript(w.seconds);
}

void Ccamera::PauseScript() {
  // Pausing the leg timer freezes every change, since all take their progress from it during
  // playback.
  if (!(flags & kScriptPlaying) || (playState & kPaused)) return;
  legTimer.Pause();
  playState |= kPaused;
}

u32 Ccamera::StopScript() {
  if (!script || !(flags & kScriptPlaying)) return 0;
  // A paused timer is resumed so it is not left paused for the next start.
  if (playState & kPaused) legTimer.Resume();
  playState = kStopped;
  // The flags go back to what they were before playback; only a matrix the
  // script left out of date stays marked for rebuilding.
  flags = savedFlags | (flags & (kViewStale | kProjectionStale));
  return 1;
}

u32 Ccamera::RestartScript() {
  currentWaypoint = nextWaypoint = 0;
  // The indices are zeroed first, so the next PlayScript starts over from waypoint 0; returns 1
  // even when nothing was playing.
  StopScript();
  return 1;
}

u32 Ccamera::NextWaypoint() {
  const u32 count = WaypointCount();
  if (!count || nextWaypoint == kNoWaypoint) return 0;
  if (currentWaypoint != nextWaypoint) {
    // Example with 3 waypoints: steps go (0,0) to (0,1), (1,2), (2,0), and the next call returns
    // 0.
    if (nextWaypoint == 0) return 0;  // the chain has come round
    ++currentWaypoint;
  }
  ++nextWaypoint;
  if (nextWaypoint >= count) nextWaypoint = 0;
  return 1;
}

u32 Ccamera::PreviousWaypoint() {
  if (currentWaypoint == 0) return 0;
  // Example: current 2 becomes current 1 with next 2.
  nextWaypoint = currentWaypoint;
  --currentWaypoint;
  return 1;
}
