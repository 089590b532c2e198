// The options menu and the screens under it: graphics options (full screen
// or window, one of four resolutions, written to "graphicsdata/graphics.cfg"
// and used at the next start), the volume screen, and the notice that the new
// graphics settings wait for a restart.
#pragma once
#include "Engine/ui/MenuItemCallback.h"
#include "Platform/types.h"

// Where the graphics options are kept.
constexpr const char *kGraphicsConfigPath = "GRAPHICSDATA\\graphics.cfg";
// How far one click of Up or Down moves both master volumes.
constexpr i32 kVolumeStep = 16;

void ShowOptions();
void HideOptions();
void ShowGraphicConfig();
void HideGraphicConfig();
void ShowApplyGraphics();
void HideApplyGraphics();
void ShowAudio();
void HideAudio();

// The faces of the screen-mode and resolution buttons follow the current
// choice: the chosen one lit ("ButtonH.png"), the others plain ("Button.png").
void UpdateScreenModeButtons();
void UpdateResolutionButtons();

// Reads the full-screen flag and the resolution from the file; a missing
// file, or one that does not hold the text the game writes, keeps the
// current choice.
void ReadGraphicsConfig();
// The Apply button: writes the choice over the start of the existing file
// (which is not truncated) and shows the notice. 0, with nothing changed on
// screen, when the file cannot be opened.
int WriteGraphicsConfig(CmenuObject *object, MenuEventArg arg);

int OnVideoClick(CmenuObject *object, MenuEventArg arg);
int OnAudioClick(CmenuObject *object, MenuEventArg arg);
int OnConfigClick(CmenuObject *object, MenuEventArg arg);
int OnBackFromOptions(CmenuObject *object, MenuEventArg arg);
int OnFullscreenClick(CmenuObject *object, MenuEventArg arg);
int OnWindowClick(CmenuObject *object, MenuEventArg arg);
int OnResolution640Click(CmenuObject *object, MenuEventArg arg);
int OnResolution800Click(CmenuObject *object, MenuEventArg arg);
int OnResolution1024Click(CmenuObject *object, MenuEventArg arg);
int OnResolution1280Click(CmenuObject *object, MenuEventArg arg);
int OnGraphicConfigBack(CmenuObject *object, MenuEventArg arg);
int OnApplyGraphicsOk(CmenuObject *object, MenuEventArg arg);
int OnVolumeUp(CmenuObject *object, MenuEventArg arg);
int OnVolumeDown(CmenuObject *object, MenuEventArg arg);
int OnAudioOk(CmenuObject *object, MenuEventArg arg);
