/*
 * Reads the graphics configuration as whitespace-separated words and takes out "key = value"
 * triples, matching keys to fourteen names regardless of letter case. The values are checked,
 * clamped and written into a GraphicsConfig, and the caller's struct is replaced only when every
 * check passes. FilterDisplayModes then compares the configured rows with the adapter's modes and
 * the desktop size, and moves the usable rows to the front of a ModeChoice.
 */
#include "Engine/graphics/GraphicsConfig.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <string>
#include <vector>

#include "Platform/files.h"
#include "Platform/messagebox.h"

namespace {

// One message covers an empty file, a missing key and a current-mode index out of range.
constexpr const char *kNotAllRead = "Not all items in Graphics.cfg were read succesfully";

// The order counts: row r's width is kRes0W + 2 * r and its height kRes0H + 2 * r, and kKeyNames
// must list the names in the same order.
enum Key {
  kRes0W, kRes0H, kRes1W, kRes1H, kRes2W, kRes2H, kRes3W, kRes3H,
  kRefresh, kColorDepth, kFullscreen, kCurrentFullscreen, kCurrentWindowed, kNumBackBuffers, kKeyCount
};
constexpr const char *kKeyNames[kKeyCount] = {
    "res0width", "res0height", "res1width", "res1height", "res2width", "res2height", "res3width", "res3height",
    "refreshrate", "colordepth", "fullscreen", "currentfullscreen", "currentwindowed", "numbackbuffers"};

int FindKey(const std::string &word) {
  for (int k = 0; k < kKeyCount; ++k) {
    if (strcasecmp(word.c_str(), kKeyNames[k]) == 0) return k;
  }
  return -1;
}

// Text that is not a number reads as 0 ("abc" gives 0, "60Hz" gives 60), and so does a value
// outside the i32 range.
i32 ParseInt(const std::string &s) {
  errno = 0;
  long v = std::strtol(s.c_str(), nullptr, 10);
  if (errno != 0 || v > 0x7FFFFFFFL || v < -0x7FFFFFFFL) return 0;
  return static_cast<i32>(v);
}

}  // namespace

u32 ReadGraphicsConfig(const char *path, GraphicsConfig *out) {
  FileHandle f = OpenFileHandle(path, "r");
  if (!f) {
    std::string msg = std::string("Could not open file ") + path;
    ShowMessageBox(msg.c_str(), "ERROR");
    return 0;
  }
  std::vector<std::string> words;
  char buf[256];
  while (std::fscanf(f.get(), "%255s", buf) == 1) words.emplace_back(buf);
  if (words.empty()) {
    ShowMessageBox(kNotAllRead, "ERROR");
    return 0;
  }

  // All work is done on a copy, so a failure below leaves `out` unchanged.
  GraphicsConfig cfg = *out;
  bool seen[kKeyCount] = {};
  i32 values[kKeyCount] = {};
  for (size_t i = 0; i < words.size();) {
    // A pair is a word, "=" and a value; anything else is skipped word by word.
    if (i + 2 >= words.size() || words[i + 1] != "=") {
      ++i;
      continue;
    }
    int k = FindKey(words[i]);
    if (k >= 0) {
      // A key given again overwrites the earlier value.
      values[k] = ParseInt(words[i + 2]);
      seen[k] = true;
      // The depth is checked as soon as it is read, so a bad depth fails even when other keys are
      // missing.
      if (k == kColorDepth && values[k] != 16 && values[k] != 32) {
        ShowMessageBox("Invalid Color Depth Specifyied in Graphics.cfg", "ERROR");
        return 0;
      }
    }
    // An unknown word followed by "=" still uses up all three words.
    i += 3;
  }
  for (bool s : seen) {
    if (!s) {
      ShowMessageBox(kNotAllRead, "ERROR");
      return 0;
    }
  }
  // These two values index the four rows, so they must lie in 0..3.
  for (int k : {kCurrentFullscreen, kCurrentWindowed}) {
    if (values[k] < 0 || values[k] > 3) {
      ShowMessageBox(kNotAllRead, "ERROR");
      return 0;
    }
  }
  // One colour format and one refresh rate apply to all four rows.
  u32 format = values[kColorDepth] == 16 ? static_cast<u32>(GfxFormat::R5G6B5) : static_cast<u32>(GfxFormat::X8R8G8B8);
  for (int r = 0; r < 4; ++r) {
    // A zero or negative size becomes 0, which FilterDisplayModes treats as an empty row.
    cfg.modes[r].width = static_cast<u32>(values[kRes0W + 2 * r] > 0 ? values[kRes0W + 2 * r] : 0);
    cfg.modes[r].height = static_cast<u32>(values[kRes0H + 2 * r] > 0 ? values[kRes0H + 2 * r] : 0);
    cfg.modes[r].refresh = static_cast<u32>(values[kRefresh] > 0 ? values[kRefresh] : 0);
    cfg.modes[r].format = format;
  }
  cfg.fullscreen = values[kFullscreen] ? 1 : 0;
  cfg.currentFullscreenMode = values[kCurrentFullscreen];
  cfg.currentWindowedMode = values[kCurrentWindowed];
  cfg.numBackBuffers = static_cast<u32>(values[kNumBackBuffers] > 0 ? values[kNumBackBuffers] : 0);
  *out = cfg;
  return 1;
}

// The function only reads its inputs. Slots after the last kept row keep their default zero rows
// and zero flags.
ModeChoice FilterDisplayModes(const DisplayModeRow configured[4], const GfxDisplayMode *displayModes, u32 count,
                              const GfxDisplayMode &desktop) {
  ModeChoice c;
  int next = 0;
  for (int r = 0; r < 4; ++r) {
    const DisplayModeRow &row = configured[r];
    if (row.width == 0 || row.height == 0) continue;
    bool offered = false, fullscreen = false;
    for (u32 i = 0; i < count; ++i) {
      const GfxDisplayMode &m = displayModes[i];
      if (m.width != row.width || m.height != row.height) continue;
      offered = true;
      // A row of 800 x 600 at 60 Hz may go full screen on an offered 800 x 600 mode at 75 Hz of
      // the same format.
      if (static_cast<u32>(m.format) == row.format && m.refresh >= row.refresh) fullscreen = true;
    }
    bool fits = row.width <= desktop.width && row.height <= desktop.height;
    // A row is dropped only when it is neither offered nor fits the desktop.
    if (!offered && !fits) continue;
    // next counts the kept rows: if rows 0 and 2 are dropped, row 1 lands in slot 0 and row 3 in
    // slot 1.
    c.modes[next] = row;
    c.fullscreenUsable[next] = fullscreen ? 1 : 0;
    c.windowedUsable[next] = fits ? 1 : 0;
    ++next;
  }
  return c;
}
