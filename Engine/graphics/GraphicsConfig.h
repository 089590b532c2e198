// The display configuration "graphicsdata/graphics.cfg" and the choice of the
// display modes it names.
//
// The file is key = value pairs in any order, letter case and layout; words
// that are not keys (comment lines) are skipped one at a time. All fourteen
// keys must be there: a key given twice does not stand in for a missing one.
#pragma once
#include "Platform/gfx/types.h"
#include "Platform/types.h"

// Field order of a display-mode record: width, height, refresh, format.
struct DisplayModeRow {
  u32 width = 0, height = 0, refresh = 0, format = 0;
};
static_assert(sizeof(DisplayModeRow) == 16, "display-mode row is four u32");

struct GraphicsConfig {
  // Windowed 800 x 600 at 60 Hz in 32-bit colour unless the file says otherwise.
  DisplayModeRow modes[4] = {{640, 480, 60, 22}, {800, 600, 60, 22}, {1024, 768, 60, 22}, {1280, 960, 60, 22}};
  i32 fullscreen = 0;
  i32 currentFullscreenMode = 1;
  i32 currentWindowedMode = 1;
  u32 numBackBuffers = 0;
};

// Reads the file into `out`; 0 after a message box (caption "ERROR") when the
// file cannot be opened, a key is missing, the colour depth is not 16 or 32,
// or a current-mode index is outside 0..3. `out` is left as it was on failure.
u32 ReadGraphicsConfig(const char *path, GraphicsConfig *out);

// Which configured rows the display can show. A row is kept when the display
// offers its width and height, or (in a window) when it fits the desktop;
// kept rows move to the front in their order and the rest are cleared. A kept
// row may be used full screen only when the display has a mode of its size and
// format at its refresh rate or faster; in a window when it fits the desktop.
struct ModeChoice {
  DisplayModeRow modes[4];
  i32 fullscreenUsable[4] = {};
  i32 windowedUsable[4] = {};
};
ModeChoice FilterDisplayModes(const DisplayModeRow configured[4], const GfxDisplayMode *displayModes, u32 count,
                              const GfxDisplayMode &desktop);
