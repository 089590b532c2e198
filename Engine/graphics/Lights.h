// Clights: the scene's fixed-function lights and its global ambient colour.
//
// A table as large as the device's light capacity; a lights file fills it from
// slot 0 up and replaces whatever the previous file set, so an arena's own
// lights take over from the default ones. Only filled slots are switched on,
// and a slot whose type was never given stays off.
//
// The lights file is read line by line ("//" lines are comments). Values are
// written without blanks: "diffuse = (1.0,0.9,0.8,1.0)". The global ambient
// is written "(alpha,green,blue,red)": that order is what the game's light
// files have always used.
#pragma once
#include <vector>

#include "Platform/gfx/device.h"
#include "Platform/types.h"

struct LightEntry {
  char name[64] = "none";
  GfxLight light;
};

class Clights {
 public:
  Clights() = default;
  Clights(const Clights &) = delete;
  Clights &operator=(const Clights &) = delete;

  // The device lights are set on; null while it is being rebuilt.
  void SetDevice(GfxDevice *device) { this->device = device; }

  // A table of maxActiveLights slots, each "none" with a zeroed light.
  u32 AllocateLights(u32 maxActiveLights);
  void FreeLights();

  // Reads "folder/file" (or "file" when the folder is "root") into the table,
  // sets the global ambient colour, then ResetLights.
  u32 LoadLights(const char *folder, const char *file);

  // Device lights 0 .. capacity - 1 off.
  void DisableLights();
  // Every filled slot on, and the global ambient colour set again (a rebuilt
  // device has forgotten it).
  void EnableLights();
  void ResetLights();

  u32 GetLightCount() const { return lightCount; }
  u32 GetMaxActiveLights() const { return u32(lights.size()); }
  const LightEntry *GetLight(u32 slot) const { return slot < lights.size() ? &lights[slot] : nullptr; }
  // ARGB, as last read from a file.
  u32 GetAmbient() const { return ambient; }

 private:
  GfxDevice *device = nullptr;
  std::vector<LightEntry> lights;
  u32 lightCount = 0;
  u32 ambient = 0;
  bool hasAmbient = false;
};
