/*
 * Steps through, shows and starts the Instant Action course. The arrow handlers move courseIndex
 * in the menu data around the levels list. ChosenCourse folds whatever index is stored into the
 * list's range, and ShowCourse writes that course's name and picture, so every reader sees the
 * same course.
 */
#include "FrontEnd/CourseSelect.h"

#include <cstdio>

#include "Engine/sound/SoundCues.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/CircuitScreens.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/PauseMenu.h"
#include "FrontEnd/ScreenFlow.h"
#include "Game/app/GameSetup.h"
#include "Game/data/LevelList.h"

namespace {

void StepCourse(i32 direction) {
  MainMenuData *data = GetMainMenuData();
  ClevelList *levels = GetLevels();
  if (!data || !levels || levels->levels.empty()) return;
  const i32 count = static_cast<i32>(levels->levels.size());
  i32 index = data->courseIndex;
  // A stored index outside the list restarts the step from the first course.
  if (index < 0 || index >= count) index = 0;
  // Adding count keeps the sum non-negative before %: with 4 courses, stepping back from 0 gives
  // (0 - 1 + 4) % 4 = 3, the last.
  data->courseIndex = (index + direction + count) % count;
  ShowCourse();
  PlayButtonSound();
}

}  // namespace

i32 ChosenCourse() {
  const MainMenuData *data = GetMainMenuData();
  const ClevelList *levels = GetLevels();
  if (!data || !levels || levels->levels.empty()) return -1;
  // A negative index counts as 0 and a too large one wraps: index 5 with 4 courses chooses 1.
  return static_cast<i32>(static_cast<u32>(data->courseIndex < 0 ? 0 : data->courseIndex) % levels->levels.size());
}

void ShowCourse() {
  const ClevelList *levels = GetLevels();
  const i32 course = ChosenCourse();
  CmenuItem *item = GetMenu2Item("CourseSelectTop", "LevelName");
  if (item && item->GetType() == kMenuButton) {
    // One byte more than a name, for the leading space; without a course the label stays a single
    // space.
    char label[sizeof(LevelInfo::name) + 1] = " ";
    if (course >= 0) std::snprintf(label, sizeof label, " %s", levels->levels[static_cast<u32>(course)].name);
    static_cast<Cbutton *>(item)->SetString(label);
  }
  ShowCoursePicture();
}

void ShowCourseSelect() {
  ShowCourse();
  SetMenuActive(1, "Mask2", 1);
  SetMenuActive(1, "CourseSelect", 1);
  SetMenuActive(2, "CourseSelectTop", 1);
  SetMenuActive(2, "CourseSelectPanel", 1);
  OfferGarageToCustomOnly("CourseSelect");
  if (MainMenuData *data = GetMainMenuData()) data->screenId = kScreenCourseSelect;
}

void HideCourseSelect() {
  SetMenuActive(1, "Mask2", 0);
  SetMenuActive(1, "CourseSelect", 0);
  SetMenuActive(2, "CourseSelectTop", 0);
  SetMenuActive(2, "CourseSelectPanel", 0);
  // The Race and Back buttons' help would otherwise stay up over what follows.
  HideHelpTexts();
}

int PrevCourse(CmenuObject *, MenuEventArg) {
  StepCourse(-1);
  return 1;
}

int NextCourse(CmenuObject *, MenuEventArg) {
  StepCourse(1);
  return 1;
}

int OnSelectCourseClick(CmenuObject *, MenuEventArg) {
  MainMenuData *data = GetMainMenuData();
  // Other modes ignore the click, with no sound.
  if (!data || data->gameMode != kModeInstantAction) return 1;
  Follow(Screen::CourseSelect, "SelectCourse");
  EnterGame();
  PlayButtonSound();
  return 1;
}

int OnBackToCharSelectClick(CmenuObject *, MenuEventArg) {
  Follow(Screen::CourseSelect, "BackToCharSelect");
  PlayButtonSound();
  return 1;
}
