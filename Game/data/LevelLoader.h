// Loading an arena: the level data file named by a levels-catalogue record.
//
// The file is blank-separated words. It starts with ten "KEY = VALUE" entries
// in a fixed order (MODEL_FILE, LEVEL_LIGHTS_PATH, LEVEL_LIGHTS_NAME,
// LEVEL_MODEL, SKY_MODEL1, SKY_MODEL2, SKY_ROT, CLOUDS_MODEL, CLOUDS_ROT,
// HORIZON_MODEL), then "EDGE_POINTS = n", then sections opened by tag words:
//   <SPAWN>          POSITION = x y z   HEADING = x y z
//   <OBJECT_OFFSET>  MODEL = name
//   <OBJECT>         MODEL = name   POSITION = x y z   ROTATION = x y z   SCALE = x y z
//   <POINT>          POINT = x y z height movable
//   <EDGE>           EDGE = a b flags       (a, b: points counted from 0)
// up to "</LEVEL>" or the end of the file. Words outside sections are skipped.
//
// Loading fills a world: its spawn points (emptied first, so no spawn of the
// previous arena survives), the arena grid's points and edges, and, for the
// presentation world only, the arena model, its extra objects and the
// backdrop. Both worlds load the level's model list and lights.
#pragma once
#include "Platform/math.h"
#include "Platform/types.h"

class Cgrid;
class Cworld;

// More arena points than this in one level is taken for a broken file.
constexpr u32 kMaxLevelPoints = 4096;

// Where a level goes while it is read: a world's spawn list and grid, and the
// graphics system that holds its models, lights and scenery.
class ClevelTarget {
 public:
  virtual ~ClevelTarget() = default;

  // Whether the scenery (backdrop, arena model, objects) is built.
  virtual bool IsPresentation() const = 0;
  virtual Cgrid &Grid() = 0;
  virtual void ClearSpawns() = 0;
  virtual void AddSpawn(const Vec3 &position, const Vec3 &heading) = 0;

  virtual u32 LoadModelList(const char *path) = 0;
  virtual u32 LoadLights(const char *folder, const char *file) = 0;
  virtual void SetBackdrop(const char *sky1, const char *sky2, f32 skySpeed, const char *clouds, f32 cloudsSpeed,
                           const char *horizon) = 0;
  virtual void Create3dObject(const char *model, const Vec3 &position, const Vec3 &rotation,
                              const Vec3 &scale) = 0;
};

// Reads Data\<name> into the target. Non-zero on success; 0 after a box
// (caption "ERROR") when the file is missing, its header is wrong, its lights
// do not load, or it holds fewer points than it declares. What was added
// before a failure stays.
int ReadLevel(ClevelTarget &target, const char *name);

// Reads Data\<name> into a world (the client world is the presentation one),
// with its models, lights and scenery going to the game's graphics system.
// As ReadLevel; with no graphics system the lights cannot load and it fails.
int LoadLevel(Cworld *world, const char *name);
