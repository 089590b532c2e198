// The loading screen shown while start-up loads textures, sounds and menus:
// the title "LOADING BRINDLEMOOR" and up to five lines of progress under it,
// drawn as one 2D-only frame on black at every step.
#pragma once

class Cgraphics;

// Sets loading line `line` (1 to 5; 0 is the title) to `text` as it stands,
// shows the title and lines 1 to `line` (earlier lines keep their last text),
// presents one frame and hides them all again. The six texts are made at the
// first call and stay, hidden, in 2D layer 0. Lines outside 0..5 are refused (0).
int ShowLoadingScreen(Cgraphics *graphics, int line, const char *text);
