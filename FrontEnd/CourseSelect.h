// The course selection of Instant Action: the course from the levels list,
// the number of computer drivers, and the start of the race.
//
// Chain 1 "CourseSelect" holds the buttons "SelectCourse", "Garage" (for a
// custom character; greyed out for a built-in one) and "BackToCharSelect";
// chain 2 "CourseSelectTop" shows the course (its
// picture "Level" and name "LevelName", stepped by "PrevCourse" and
// "NextCourse") and "CourseSelectPanel" the
// computer-driver slider "AISlider". The character selection's backdrop
// "Mask2" stays up behind it.
#pragma once
#include "Engine/ui/MenuItemCallback.h"
#include "Platform/types.h"

void ShowCourseSelect();
void HideCourseSelect();
// The course the menus chose: `courseIndex` wrapped into the levels list, or
// -1 without any level. The name, the picture and the game that is started
// all go by it.
i32 ChosenCourse();
// Writes the chosen course's name ("LevelName") and picture ("Level") into
// "CourseSelectTop". Every screen that shows that menu fills it here, so its
// name and picture always show the course that will be played, whichever
// way the player came.
void ShowCourse();

// One step through the levels list, wrapping at both ends.
int PrevCourse(CmenuObject *object, MenuEventArg arg);
int NextCourse(CmenuObject *object, MenuEventArg arg);

// Starts the race, in Instant Action only.
int OnSelectCourseClick(CmenuObject *object, MenuEventArg arg);
int OnBackToCharSelectClick(CmenuObject *object, MenuEventArg arg);
