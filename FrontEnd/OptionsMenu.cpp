/*
 * Runs the options screens. The Show and Hide pairs switch menus in chains 1 and 2. The click
 * handlers change the shared MainMenuData and then pass their button's name to Follow, which must
 * match an exit in the screen table. The graphics choice lives in data->fullScreen and
 * data->resolution (0 to 3): ShowGraphicConfig loads it from the config file, the mode and
 * resolution clicks change it and repaint the faces, and Apply writes it back using the same text
 * the reader scans.
 */
#include "FrontEnd/OptionsMenu.h"

#include <cstdio>

#include "Engine/sound/Sound.h"
#include "Engine/sound/SoundCues.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/ScreenFlow.h"
#include "Platform/files.h"

namespace {

// The configuration text: what the writer prints and what the reader scans
// (in a scan, its blanks and line breaks match any run of white space).
#define GRAPHICS_CONFIG_TEXT                                        \
  "///////// SUGGESTED RESOLUTIONS ///////////\n"                   \
  "Res0Width = 640\n"                                               \
  "Res0Height = 480\n"                                              \
  "\n"                                                              \
  "Res1Width = 800\n"                                               \
  "Res1Height = 600\n"                                              \
  "\n"                                                              \
  "Res2Width = 1024\n"                                              \
  "Res2Height = 768\n"                                              \
  "\n"                                                              \
  "Res3Width = 1280\n"                                              \
  "Res3Height = 960\n"                                              \
  "\n"                                                              \
  "///////// REFRESH RATE & FORMAT FOR FULL SCREEN ////////////\n" \
  "RefreshRate = 60\n"                                              \
  "ColorDepth = 32\n"                                               \
  "\n"                                                              \
  "//////// OTHER INITIALIZATION PARAMS //////////\n"               \
  "FullScreen = %d\n"                                               \
  "CurrentFullScreen = %d\n"                                        \
  "CurrentWindowed = %d\n"                                          \
  "NumbackBuffers = 0\n"

// Item names of the resolution buttons, indexed by data->resolution: index 2 is the "1024" button.
// This is the same order as the four OnResolution handlers and the file's Res0 to Res3.
constexpr const char *kResolutionButtons[4] = {"640", "800", "1024", "1280"};

// Looks the item up in the "GraphicConfig" menu only; a missing item or graphic is skipped without
// notice.
void SetFace(const char *itemName, const char *texture) {
  CmenuItem *item = GetMenu2Item("GraphicConfig", itemName);
  if (item && item->GetGraphic()) item->GetGraphic()->SetTexture(texture, 0, 0);
}

// Shared by the four resolution handlers, which return its 1 as the click's result.
int ChooseResolution(u8 resolution) {
  if (MainMenuData *data = GetMainMenuData()) data->resolution = resolution;
  UpdateResolutionButtons();
  PlayButtonSound();
  return 1;
}

// Both the sound effects and the music move by the same step, up or down by its sign.
void ChangeVolumes(i32 step) {
  if (Csound *sound = GetSound()) {
    sound->ChangeSfxVolume(step);
    sound->ChangeMusicVolume(step);
  }
}

}  // namespace

// Both halves of the screen, in chain 1 and chain 2, come up together; screenId is set here and
// left as it is by HideOptions.
void ShowOptions() {
  SetMenuActive(1, "Options", 1);
  SetMenuActive(2, "Options2", 1);
  if (MainMenuData *data = GetMainMenuData()) data->screenId = kScreenOptions;
}

void HideOptions() {
  SetMenuActive(1, "Options", 0);
  SetMenuActive(2, "Options2", 0);
}

// The file is read before the faces are repainted, so they show what it holds. Coming back here
// after Back, or after the notice's Ok, reads the file again, so a choice made without Apply is
// replaced by the file's whenever the file parses.
void ShowGraphicConfig() {
  SetMenuActive(2, "GraphicConfig", 1);
  ReadGraphicsConfig();
  UpdateScreenModeButtons();
  UpdateResolutionButtons();
}

void HideGraphicConfig() { SetMenuActive(2, "GraphicConfig", 0); }

void ShowApplyGraphics() { SetMenuActive(2, "ApplyGraphics", 1); }

void HideApplyGraphics() { SetMenuActive(2, "ApplyGraphics", 0); }

void ShowAudio() { SetMenuActive(1, "Audio", 1); }
void HideAudio() { SetMenuActive(1, "Audio", 0); }

void UpdateScreenModeButtons() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  SetFace("Fullscreen", data->fullScreen ? "ButtonH.png" : "Button.png");
  SetFace("Window", data->fullScreen ? "Button.png" : "ButtonH.png");
}

// Lights only the button whose index equals data->resolution; a value outside 0 to 3 leaves all
// four plain.
void UpdateResolutionButtons() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  for (u32 i = 0; i < 4; ++i) SetFace(kResolutionButtons[i], data->resolution == i ? "ButtonH.png" : "Button.png");
}

void ReadGraphicsConfig() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  FileHandle file = OpenFileHandle(kGraphicsConfigPath, "r");
  if (!file) return;
  int fullScreen = 0, currentFullScreen = 0, currentWindowed = 0;
  // The literal text, comment lines included, must match up to the third number; otherwise fscanf
  // returns fewer than 3 and nothing is stored.
  if (std::fscanf(file.get(), GRAPHICS_CONFIG_TEXT, &fullScreen, &currentFullScreen, &currentWindowed) != 3) return;
  data->fullScreen = static_cast<u8>(fullScreen);
  // The file keeps one resolution per mode, and the one for the saved mode is taken: FullScreen =
  // 0, CurrentFullScreen = 3, CurrentWindowed = 1 gives resolution 1.
  data->resolution = static_cast<u8>(fullScreen ? currentFullScreen : currentWindowed);
}

int WriteGraphicsConfig(CmenuObject *, MenuEventArg) {
  MainMenuData *data = GetMainMenuData();
  if (!data) return 0;
  {
    // Read and write, not truncated: a longer old file keeps its tail.
    FileHandle file = OpenFileHandle(kGraphicsConfigPath, "r+");
    if (!file) return 0;
    // The one chosen resolution goes into both CurrentFullScreen and CurrentWindowed, so reading
    // back gives it whichever mode is saved.
    std::fprintf(file.get(), GRAPHICS_CONFIG_TEXT, data->fullScreen, data->resolution, data->resolution);
  }
  // Reached only after the write; if the open failed, the screen stays where it is.
  Follow(Screen::GraphicConfig, "Apply");
  PlayButtonSound();
  return 1;
}

int OnVideoClick(CmenuObject *, MenuEventArg) {
  // Each name passed to Follow must be an exit in that screen's row of the table; a name it lacks
  // moves nothing.
  Follow(Screen::Options, "Video");
  PlayButtonSound();
  return 1;
}

int OnAudioClick(CmenuObject *, MenuEventArg) {
  Follow(Screen::Options, "Audio");
  PlayButtonSound();
  return 1;
}

int OnConfigClick(CmenuObject *, MenuEventArg) { return 1; }

int OnBackFromOptions(CmenuObject *, MenuEventArg) {
  Follow(Screen::Options, "BackFromOptions");
  PlayButtonSound();
  return 1;
}

int OnFullscreenClick(CmenuObject *, MenuEventArg) {
  if (MainMenuData *data = GetMainMenuData()) data->fullScreen = 1;
  UpdateScreenModeButtons();
  PlayButtonSound();
  return 1;
}

int OnWindowClick(CmenuObject *, MenuEventArg) {
  if (MainMenuData *data = GetMainMenuData()) data->fullScreen = 0;
  UpdateScreenModeButtons();
  PlayButtonSound();
  return 1;
}

int OnResolution640Click(CmenuObject *, MenuEventArg) { return ChooseResolution(0); }
int OnResolution800Click(CmenuObject *, MenuEventArg) { return ChooseResolution(1); }
int OnResolution1024Click(CmenuObject *, MenuEventArg) { return ChooseResolution(2); }
int OnResolution1280Click(CmenuObject *, MenuEventArg) { return ChooseResolution(3); }

int OnGraphicConfigBack(CmenuObject *, MenuEventArg) {
  Follow(Screen::GraphicConfig, "Back");
  PlayButtonSound();
  return 1;
}

int OnApplyGraphicsOk(CmenuObject *, MenuEventArg) {
  Follow(Screen::ApplyGraphics, "Ok");
  PlayButtonSound();
  return 1;
}

int OnVolumeUp(CmenuObject *, MenuEventArg) {
  // One click moves both volumes by kVolumeStep, which is 16.
  ChangeVolumes(kVolumeStep);
  PlayButtonSound();
  return 1;
}

int OnVolumeDown(CmenuObject *, MenuEventArg) {
  ChangeVolumes(-kVolumeStep);
  PlayButtonSound();
  return 1;
}

int OnAudioOk(CmenuObject *, MenuEventArg) {
  Follow(Screen::Audio, "Ok");
  PlayButtonSound();
  return 1;
}
