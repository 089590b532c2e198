// CcameraScript: a named chain of waypoints that a camera flies leg by leg.
//
// Each waypoint names the one that follows it (-1 ends the chain, 0 makes it
// loop), and the leg that ends at a waypoint lasts that waypoint's seconds.
// Scripts are read from and written to a word-based text file:
//
//   <header>  version = 1  scriptName = intro  </header>
//   <waypoint>
//   Index = 0  NextWayPoint = 1  Seconds = 2.5
//   PosX = 0  PosY = 40  PosZ = -120  DirX = 0  DirY = -0.3  DirZ = 1
//   </waypoint>
//
// Tags and keys are compared without regard to case. The header's last pair
// names the script, whatever its key: files written by Save end the header
// with "scriptName", so they come back under the name they were saved with.
// Only waypoints whose "posx" (or "dirx") was given move (or turn) the camera.
#pragma once
#include <cstddef>
#include <vector>

#include "Platform/math.h"
#include "Platform/types.h"

struct Waypoint {
  static constexpr u32 kHasPosition = 1;
  static constexpr u32 kHasDirection = 2;
  static constexpr u32 kHasSpins = 4;
  static constexpr u32 kHasZoom = 8;
  static constexpr u32 kHasFov = 16;
  static constexpr u32 kHasAspect = 32;

  i32 nextWaypoint = 0;  // -1 ends the chain
  Vec3 pos;
  Vec3 dir;
  f32 numSpins = 0;
  f64 seconds = 0;  // length of the leg that ends here
  f32 zoom = 0, fov = 0, aspect = 0;
  u32 flags = 0;
};

class CcameraScript {
 public:
  static constexpr size_t kNameSize = 64;
  static constexpr i32 kEnd = -1;

  CcameraScript();

  // Replaces the script with the file's. A file that does not hold a sound
  // script (a waypoint without index, successor or seconds; an index or a
  // successor that names no waypoint; a value that is not a number; a name
  // too long for the script) fails with a message, and the script is left
  // empty.
  u32 Load(const char *path);
  // Writes the waypoints as one chain in array order under `name`; the last
  // leads back to the first when `loop` is 1, else ends the script. Zoom,
  // field of view, aspect and spins are not written.
  u32 Save(const char *path, const char *name, u32 loop) const;

  // Each returns 0 for an index that names no waypoint.
  u32 GetWaypoint(u32 index, Waypoint *out) const;
  u32 SetWaypoint(u32 index, const Waypoint &in);
  // Puts `waypoint` after waypoint `index` and links it in between: it leads
  // where `index` led, and `index` leads to it. Into an empty script it goes
  // as the only waypoint. Every link keeps pointing at the same waypoint.
  u32 InsertWaypoint(u32 index, const Waypoint &waypoint);
  // Removes the waypoint; whatever led to it now leads where it led.
  u32 DeleteWaypoint(u32 index);
  void Clear();

  const char *GetName() const { return name; }
  i32 GetVersion() const { return version; }
  u32 GetWaypointCount() const { return static_cast<u32>(waypoints.size()); }

 private:
  i32 version = 0;
  char name[kNameSize] = {};
  std::vector<Waypoint> waypoints;
};
