// libFuzzer target for the graphics.cfg reader: any bytes must leave the
// settings as they were, or give current-mode indices inside the four rows
// and a 16- or 32-bit format.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/graphics/GraphicsConfig.h"
#include "Platform/messagebox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = [] {
    SetMessageBoxHandler([](const char *, const char *, MessageBoxKind) { return MessageBoxAnswer::Ok; });
    char pattern[] = "/tmp/brind_cfg_fuzz_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    return std::string(pattern) + "/graphics.cfg";
  }();

  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  const GraphicsConfig before;
  GraphicsConfig config;
  if (!ReadGraphicsConfig(path.c_str(), &config)) {
    if (std::memcmp(&config, &before, sizeof config) != 0) std::abort();
    return 0;
  }
  if (config.currentFullscreenMode < 0 || config.currentFullscreenMode > 3 || config.currentWindowedMode < 0 ||
      config.currentWindowedMode > 3)
    std::abort();
  for (const DisplayModeRow &row : config.modes) {
    if (row.format != static_cast<u32>(GfxFormat::R5G6B5) && row.format != static_cast<u32>(GfxFormat::X8R8G8B8))
      std::abort();
  }
  return 0;
}
