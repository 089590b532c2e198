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

void ShowCourseSelect();
void HideCourseSelect();
// Writes the name of level `courseIndex` (wrapped into the list) into
// "CourseSelectTop"/"LevelName".
void ShowCourseName();

// One step through the levels list, wrapping at both ends.
int PrevCourse(CmenuObject *object, MenuEventArg arg);
int NextCourse(CmenuObject *object, MenuEventArg arg);

// Starts the race, in Instant Action only.
int OnSelectCourseClick(CmenuObject *object, MenuEventArg arg);
int OnBackToCharSelectClick(CmenuObject *object, MenuEventArg arg);
