// libFuzzer target for the camera-script reader: any bytes must give a script
// whose waypoint links stay inside it (or end the chain) and whose numbers
// are finite, or a failure that leaves the script empty.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/graphics/CameraScript.h"
#include "Platform/messagebox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = [] {
    SetMessageBoxHandler([](const char *, const char *, MessageBoxKind) { return MessageBoxAnswer::Ok; });
    char pattern[] = "/tmp/brind_camera_fuzz_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    return std::string(pattern) + "/script.txt";
  }();

  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  CcameraScript script;
  const u32 loaded = script.Load(path.c_str());
  if (!std::memchr(script.GetName(), '\0', CcameraScript::kNameSize)) std::abort();
  const u32 count = script.GetWaypointCount();
  if (!loaded && count != 0) std::abort();
  for (u32 i = 0; i < count; ++i) {
    Waypoint w;
    if (!script.GetWaypoint(i, &w)) std::abort();
    if (w.nextWaypoint < CcameraScript::kEnd || w.nextWaypoint >= static_cast<i32>(count)) std::abort();
    if (!std::isfinite(w.seconds) || !std::isfinite(w.pos.x) || !std::isfinite(w.pos.y) ||
        !std::isfinite(w.pos.z) || !std::isfinite(w.dir.x) || !std::isfinite(w.dir.y) || !std::isfinite(w.dir.z) ||
        !std::isfinite(w.numSpins) || !std::isfinite(w.zoom) || !std::isfinite(w.fov) || !std::isfinite(w.aspect))
      std::abort();
  }
  return 0;
}
