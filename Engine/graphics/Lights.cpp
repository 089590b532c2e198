/*
 * Reads a text lights file into a fixed-size table of lights plus a global ambient colour, then
 * puts them on the graphics device. AllocateLights sizes the table and must come before
 * LoadLights. LoadLights refills slots from 0 in file order and ends with ResetLights.
 * DisableLights and EnableLights address the device by slot index, so slot i is always device
 * light i. With a null device, loading still fills the table and the ambient value, but nothing
 * reaches a device.
 */
#include "Engine/graphics/Lights.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "Engine/util/ReadLine.h"
#include "Platform/files.h"
#include "Platform/messagebox.h"

namespace {

void Error(const char *text) { ShowMessageBox(text, "ERROR"); }

// A colour channel in 0..1 as a byte; values outside are clamped first so
// they cannot spill into the neighbouring channel.
u32 ChannelByte(f32 v) { return u32(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

// "%f" also reads "nan" and "inf"; such a number would reach the device (and
// a NaN channel the byte conversion), so it counts as unreadable.
bool Finite(f32 v) { return std::isfinite(v); }

bool ReadColor(const char *value, GfxColorValue *out) {
  f32 r, g, b, a;
  // The whole value must be one parenthesised, comma-separated group; a missing number fails the
  // count check and leaves *out untouched.
  if (std::sscanf(value, "(%f,%f,%f,%f)", &r, &g, &b, &a) != 4) return false;
  if (!Finite(r) || !Finite(g) || !Finite(b) || !Finite(a)) return false;
  *out = GfxColorValue{r, g, b, a};
  return true;
}

bool ReadVector(const char *value, Vec3 *out) {
  f32 x, y, z;
  if (std::sscanf(value, "(%f,%f,%f)", &x, &y, &z) != 3) return false;
  if (!Finite(x) || !Finite(y) || !Finite(z)) return false;
  *out = Vec3(x, y, z);
  return true;
}

}  // namespace

u32 Clights::AllocateLights(u32 maxActiveLights) {
  // The old table is dropped first, so a failed call leaves an empty table and a later <light>
  // block reports "Max Lights reached".
  lights.clear();
  lightCount = 0;
  // The table is small (a device offers a handful of lights); a capacity
  // beyond any device's is taken as the allocation failing.
  if (maxActiveLights > 4096) {
    Error("Could not allocate lights, Out of memory");
    return 0;
  }
  // A capacity of 0 gives an empty table and still returns 1.
  lights.resize(maxActiveLights);
  return 1;
}

void Clights::FreeLights() {
  lights.clear();
  lights.shrink_to_fit();
  lightCount = 0;
}

u32 Clights::LoadLights(const char *folder, const char *file) {
  if (!folder || !file) return 0;
  // "root" in any letter case means the file name is used as it stands, without a folder.
  const std::string path = strcasecmp(folder, "root") == 0 ? std::string(file) : std::string(folder) + "/" + file;
  FileHandle handle = OpenFileHandle(path.c_str(), "r");
  if (!handle) {
    const std::string text = "Could not open file " + path;
    Error(text.c_str());
    return 0;
  }
  // Slots are reused from 0; the previous file's entries past the new count stay in the table but
  // are never enabled.
  lightCount = 0;
  enum { Outside, InAmbient, InLight } block = Outside;
  char line[512], word[128], key[128], value[256];
  for (;;) {
    // A result of -1 ends the read, and a result of 2 skips the line without parsing it.
    const int r = ReadLine(handle.get(), line, sizeof(line));
    if (r == -1) break;
    if (r == 2) continue;
    // A line with no word at all aborts the load without ResetLights, leaving the lights read so
    // far counted but not applied.
    if (std::sscanf(line, "%127s", word) != 1) {
      Error("Problems Reading lights info");
      return 0;
    }
    // Words outside a block other than the two opening tags are ignored.
    if (block == Outside) {
      if (strcasecmp(word, "<globalambient>") == 0) {
        block = InAmbient;
      } else if (strcasecmp(word, "<light>") == 0) {
        // lightCount only grows at </light>, so this check runs when a block opens and guarantees
        // that lights[lightCount] is valid for the whole block.
        if (lightCount >= lights.size()) {
          Error("Could not create light, Max Lights reached");
          return 0;
        }
        lights[lightCount] = LightEntry();
        // The default name "none" is cleared, so a light with no name key ends up with an empty
        // name.
        std::memset(lights[lightCount].name, 0, sizeof(lights[lightCount].name));
        block = InLight;
      }
      continue;
    }
    if (block == InAmbient && strcasecmp(word, "</globalambient>") == 0) {
      block = Outside;
      continue;
    }
    if (block == InLight && strcasecmp(word, "</light>") == 0) {
      ++lightCount;
      block = Outside;
      continue;
    }
    // Lines that are not "key = value" are skipped; a value holding blanks is cut at the first
    // blank.
    if (std::sscanf(line, "%127s = %255s", key, value) != 2) continue;
    if (block == InAmbient) {
      if (strcasecmp(key, "ambient") != 0) continue;
      GfxColorValue c;
      if (!ReadColor(value, &c)) {
        Error("Could not read Global ambient");
        continue;
      }
      // The numbers stand as (alpha, green, blue, red).
      ambient = ChannelByte(c.r) << 24 | ChannelByte(c.a) << 16 | ChannelByte(c.g) << 8 | ChannelByte(c.b);
      hasAmbient = true;
      if (device) device->SetRenderState(GfxRs::Ambient, ambient);
      continue;
    }
    LightEntry &slot = lights[lightCount];
    GfxLight &light = slot.light;
    f32 number = 0;
    if (strcasecmp(key, "name") == 0) {
      std::snprintf(slot.name, sizeof(slot.name), "%.63s", value);
    } else if (strcasecmp(key, "type") == 0) {
      if (strcasecmp(value, "directional") == 0) {
        light.type = GfxLightType::Directional;
      } else if (strcasecmp(value, "spot") == 0) {
        light.type = GfxLightType::Spot;
      } else if (strcasecmp(value, "point") == 0) {
        light.type = GfxLightType::Point;
      } else {
        Error("Invalid light type");
      }
    } else if (strcasecmp(key, "position") == 0) {
      if (!ReadVector(value, &light.position)) Error("Could not read lights Position");
    } else if (strcasecmp(key, "direction") == 0) {
      if (!ReadVector(value, &light.direction)) Error("Could not read lights direction");
    } else if (strcasecmp(key, "diffuse") == 0) {
      if (!ReadColor(value, &light.diffuse)) Error("Could not read lights diffuse");
    } else if (strcasecmp(key, "specular") == 0) {
      if (!ReadColor(value, &light.specular)) Error("Could not read lights specular");
    } else if (strcasecmp(key, "ambient") == 0) {
      if (!ReadColor(value, &light.ambient)) Error("Could not read lights ambient");
    } else if (std::sscanf(value, "%f", &number) == 1 && Finite(number)) {
      if (strcasecmp(key, "range") == 0) light.range = number;
      else if (strcasecmp(key, "falloff") == 0) light.falloff = number;
      else if (strcasecmp(key, "attenuation0") == 0) light.attenuation0 = number;
      else if (strcasecmp(key, "attenuation1") == 0) light.attenuation1 = number;
      else if (strcasecmp(key, "attenuation2") == 0) light.attenuation2 = number;
      else if (strcasecmp(key, "theta") == 0) light.theta = number;
      else if (strcasecmp(key, "phi") == 0) light.phi = number;
    }
  }
  // The end of the file inside a block fails the load and skips ResetLights.
  if (block != Outside) {
    Error("Error found in file while reading light info");
    return 0;
  }
  // Every device light is switched off first, so lights left on by a longer previous file go dark.
  ResetLights();
  return 1;
}

void Clights::DisableLights() {
  if (!device) return;
  // The loop runs over the whole capacity rather than lightCount, so stale slots are covered too.
  for (u32 i = 0; i < lights.size(); ++i) device->LightEnable(i, false);
}

void Clights::EnableLights() {
  if (!device) return;
  // The ambient colour is sent only once some file has set it.
  if (hasAmbient) device->SetRenderState(GfxRs::Ambient, ambient);
  for (u32 i = 0; i < lightCount && i < lights.size(); ++i) {
    // A slot whose type was never given is no light at all.
    if (lights[i].light.type == GfxLightType::None) continue;
    device->SetLight(i, lights[i].light);
    device->LightEnable(i, true);
  }
}

void Clights::ResetLights() {
  DisableLights();
  EnableLights();
}
