// libFuzzer target for the lights-file reader (and the line reader under it):
// any bytes must leave the light count inside the table and hand the device
// finite numbers only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Engine/graphics/Lights.h"
#include "Platform/gfx/headless_adapter.h"
#include "Platform/messagebox.h"

namespace {

bool Finite(const GfxColorValue &c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

}  // namespace

// Every input is written to the same file in one scratch folder, made once per process; message
// boxes raised while reading get an Ok answer with no one to click it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string folder = [] {
    SetMessageBoxHandler([](const char *, const char *, MessageBoxKind) { return MessageBoxAnswer::Ok; });
    char pattern[] = "/tmp/brind_lights_fuzz_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    return std::string(pattern);
  }();
  // The adapter and device are static, so one headless device serves every input.
  static HeadlessAdapter adapter;
  static std::unique_ptr<GfxDevice> device = adapter.CreateDevice(GfxPresentParams{});

  FILE *f = std::fopen((folder + "/lights.txt").c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  Clights lights;
  lights.SetDevice(device.get());
  // The table is sized to the device's active-light limit, so any light count above it means the
  // reader wrote past the table.
  const u32 slots = device->GetCaps().maxActiveLights;
  if (!lights.AllocateLights(slots)) std::abort();
  // The result is ignored: a failed load must still leave a count and entries that pass the checks
  // below.
  lights.LoadLights(folder.c_str(), "lights.txt");
  if (lights.GetLightCount() > slots) std::abort();
  for (u32 i = 0; i < lights.GetLightCount(); ++i) {
    const LightEntry *entry = lights.GetLight(i);
    // Each light's name must end inside its own field.
    if (!entry || !std::memchr(entry->name, '\0', sizeof entry->name)) std::abort();
    const GfxLight &l = entry->light;
    if (!std::isfinite(l.position.x) || !std::isfinite(l.position.y) || !std::isfinite(l.position.z) ||
        !std::isfinite(l.direction.x) || !std::isfinite(l.direction.y) || !std::isfinite(l.direction.z) ||
        !Finite(l.diffuse) || !Finite(l.specular) || !Finite(l.ambient) || !std::isfinite(l.range) ||
        !std::isfinite(l.falloff) || !std::isfinite(l.attenuation0) || !std::isfinite(l.attenuation1) ||
        !std::isfinite(l.attenuation2) || !std::isfinite(l.theta) || !std::isfinite(l.phi))
      std::abort();
  }
  // Releases the table allocated above before the next input.
  lights.FreeLights();
  return 0;
}
