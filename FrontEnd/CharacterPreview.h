// The turning 3D preview of the character screens and the buttons that steer it.
//
// Every preview model of the menu scene turns by the menu data's yaw and
// pitch, which grow each step by their spin speeds; the rotate buttons
// ("Character2" of chain 2) change the speeds within fixed limits and the
// centre button stops them. The zoom buttons ("ZoomButtons" of chain 2) move
// camera 0 in or out while a button is held down with the pointer on it.
#pragma once
#include "Engine/ui/MenuItemCallback.h"

// One step: spin, zoom within its bounds, turn the models, place camera 0.
// The logo and the result emblems turn four times as fast as the rest.
void AnimateCharacterModels();

// Binds "ZoomButtons" and "Character2".
void BindCharacterPreviewButtons();

// Each plays the button sound only when it changes a speed.
int OnRotateLeft(CmenuObject *object, MenuEventArg arg);
int OnRotateRight(CmenuObject *object, MenuEventArg arg);
int OnRotateUp(CmenuObject *object, MenuEventArg arg);
int OnRotateDown(CmenuObject *object, MenuEventArg arg);
// Stops the spin; always plays the sound.
int OnCenterClick(CmenuObject *object, MenuEventArg arg);

// Silent: press and release hold the button, over and out follow the pointer.
int OnZoomInPress(CmenuObject *object, MenuEventArg arg);
int OnZoomInRelease(CmenuObject *object, MenuEventArg arg);
int OnZoomInMouseOver(CmenuObject *object, MenuEventArg arg);
int OnZoomInMouseOut(CmenuObject *object, MenuEventArg arg);
int OnZoomOutPress(CmenuObject *object, MenuEventArg arg);
int OnZoomOutRelease(CmenuObject *object, MenuEventArg arg);
int OnZoomOutMouseOver(CmenuObject *object, MenuEventArg arg);
int OnZoomOutMouseOut(CmenuObject *object, MenuEventArg arg);
