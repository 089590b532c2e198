/*
 * Shows the credits page over its own song and, on leaving, stops and unloads that song behind the
 * menu music.
 */
#include "FrontEnd/Credits.h"

#include "Engine/sound/Sound.h"
#include "Engine/sound/SoundCues.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/ScreenFlow.h"

void ShowCredits() {
  SetMenuActive(1, "Credits", 1);
  if (MainMenuData *data = GetMainMenuData()) data->screenId = kScreenCredits;
  if (Csound *sound = GetSound()) {
    sound->LoadSong(kCreditsSong, true, true);
    // Other sounds stop only after the song is loaded, just before it plays.
    StopAllSounds();
    sound->Play(kCreditsSong);
  }
}

void HideCredits() {
  SetMenuActive(1, "Credits", 0);
  Csound *sound = GetSound();
  if (sound) sound->Stop(kCreditsSong);
  PlayMenuMusic();
  if (sound) sound->Unload(kCreditsSong);
}

int OnBackFromCredits(CmenuObject *, MenuEventArg) {
  Follow(Screen::Credits, "BackFromCredits");
  PlayButtonSound();
  return 1;
}
