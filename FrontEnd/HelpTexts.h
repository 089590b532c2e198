// Help texts: small menus that appear while the pointer rests on a button.
//
// A mouse-over handler lights the button's face and brings its help menu up
// in front of both menu chains (on top of the chain that holds it, and drawn
// over the other chain's panels too); leaving the button puts the plain face
// back and switches the help off (OnButtonMouseOut switches every help menu
// off, HideHelpTexts). Help menus that a menu file lacks are skipped.
#pragma once
#include "Engine/ui/MenuItemCallback.h"

// Binds the hover handlers to the buttons that have a help text; run after
// the screens' own binders, whose plain hover faces it replaces.
void BindHelpTexts();

int OnInstantMouseOver(CmenuObject *object, MenuEventArg arg);
int OnCircuitMouseOver(CmenuObject *object, MenuEventArg arg);
int OnDeathMatchMouseOver(CmenuObject *object, MenuEventArg arg);
int OnOptionsMouseOver(CmenuObject *object, MenuEventArg arg);
int OnExitMouseOver(CmenuObject *object, MenuEventArg arg);
int OnPrevCharMouseOver(CmenuObject *object, MenuEventArg arg);
int OnNextCharMouseOver(CmenuObject *object, MenuEventArg arg);
int OnSelectCharMouseOver(CmenuObject *object, MenuEventArg arg);
int OnSelectCustomMouseOver(CmenuObject *object, MenuEventArg arg);
int OnBackMouseOver(CmenuObject *object, MenuEventArg arg);
int OnEnterGameMouseOver(CmenuObject *object, MenuEventArg arg);
int OnGarageMouseOver(CmenuObject *object, MenuEventArg arg);
int OnNewCustomMouseOver(CmenuObject *object, MenuEventArg arg);
int OnDeleteCustomMouseOver(CmenuObject *object, MenuEventArg arg);
int OnCreateCustomMouseOver(CmenuObject *object, MenuEventArg arg);

// The Prev and Next arrows have faces of their own and switch only their own
// help off.
int OnPrevCharMouseOut(CmenuObject *object, MenuEventArg arg);
int OnNextCharMouseOut(CmenuObject *object, MenuEventArg arg);
// Every help off; the face stays.
int OnRotateMouseOut(CmenuObject *object, MenuEventArg arg);
// Does nothing: the rotate and centre buttons have no hover face.
int OnNoAction(CmenuObject *object, MenuEventArg arg);
