// A scratch run folder in which the front end starts as it does beside the
// game: the built content folders are linked, and the files the menus read at
// start-up (and may rewrite) are copied.
#pragma once
#include <filesystem>

namespace fixture {

inline void StageFrontEndRunFolder(const std::filesystem::path &root) {
  namespace fs = std::filesystem;
  const fs::path run(BRIND_RUN_DIR);
  for (const char *d : {"Data", "Models", "ModelTextures", "MenuTextures", "InterfaceTextures", "scripts", "sounds"})
    if (fs::exists(run / d)) fs::create_directory_symlink(run / d, root / d);
  fs::copy(run / "GraphicsData", root / "GraphicsData", fs::copy_options::recursive);
  for (const char *f : {"menu.txt", "menu2.txt", "Multiplayer.txt", "Garage.txt"}) fs::copy_file(run / f, root / f);
}

}  // namespace fixture
