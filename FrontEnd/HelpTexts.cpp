/*
 * Hover handlers that show a help menu while the pointer rests on a button and take it away when
 * the pointer leaves. Each mouse-over handler sets the button's highlighted face, switches its
 * help menu on, makes it the top menu of its own chain, and then moves its depth in front of both
 * chains before re-sorting layer 0. BindHelpTexts walks a fixed table of (chain, menu, item, over,
 * out) entries and installs each pair of callbacks, replacing whatever the item had before.
 */
#include "FrontEnd/HelpTexts.h"

#include <algorithm>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "FrontEnd/PauseMenu.h"
#include "Game/app/Game.h"

namespace {

// A null object, or one without a graphic, is left unchanged.
void SetFace(CmenuObject *object, const char *texture) {
  if (object && object->GetGraphic()) object->GetGraphic()->SetTexture(texture, 0, 0);
}

// The depth just in front of a chain's front menu, as its stacking gives it.
f32 InFrontOf(const CmenuChain &chain) {
  f32 depth = 0;
  chain.GetDepth(&depth);
  return depth - CmenuChain::kMenuDepthStep * static_cast<f32>(chain.GetActiveCount());
}

// Always returns 1. Without a game, the face and the activation still happen, but the stacking
// does not.
int ShowHelp(CmenuObject *object, const char *face, int chain, const char *help) {
  SetFace(object, face);
  SetMenuActive(chain, help, 1);
  Cgame *game = GetGame();
  if (!game) return 1;
  CmenuChain &own = chain == 1 ? game->GetMenuChain1() : game->GetMenuChain2();
  own.SetTopMenu(help);
  // A note on what the pointer rests on stands in front of both chains: the
  // custom characters' screens lay chain 2's full-screen backing over all of
  // chain 1, where their help texts are kept. Only the drawing order moves;
  // the next restacking of its chain puts the note back in line.
  Cmenu *menu = own.GetMenu(help);
  // Only an existing, active help menu is moved. It takes the smaller of the two front depths so
  // it is nearer than either chain's front menu. SortLayer(0) makes the new depth affect the
  // drawing order.
  if (menu && menu->IsActive()) {
    menu->SetDepth(std::min(InFrontOf(game->GetMenuChain1()), InFrontOf(game->GetMenuChain2())));
    if (Cgraphics *graphics = game->GetGraphics()) graphics->SortLayer(0);
  }
  return 1;
}

}  // namespace

// Help menus named here live in chain 2, except those of the custom-character buttons below, which
// are in chain 1.
int OnInstantMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 2, "InstantActionHelp"); }
int OnCircuitMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 2, "CircuitModeHelp"); }
int OnDeathMatchMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 2, "DeathMatchHelp"); }
int OnOptionsMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 2, "ConfigHelp"); }
int OnExitMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 2, "ExitHelp"); }
int OnPrevCharMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "PrevCharH.png", 2, "PrevCharHelp"); }
int OnNextCharMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "NextCharH.png", 2, "NextCharHelp"); }
int OnSelectCharMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 2, "SelectCharHelp"); }
int OnSelectCustomMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 2, "CustomCharHelp"); }
int OnBackMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 2, "BackHelp"); }
int OnEnterGameMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 2, "EnterGameHelp"); }
int OnGarageMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 2, "GarageHelp"); }
// The custom-character screens' buttons are found in chain 2, yet their help texts are switched on
// in chain 1.
int OnNewCustomMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 1, "NewCustomHelp"); }
int OnDeleteCustomMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 1, "DeleteCustomHelp"); }
int OnCreateCustomMouseOver(CmenuObject *o, MenuEventArg) { return ShowHelp(o, "ButtonH.png", 1, "CreateCustomHelp"); }

// Restores the arrow's own plain face and hides only the previous-character help, not every help
// menu.
int OnPrevCharMouseOut(CmenuObject *o, MenuEventArg) {
  SetFace(o, "PrevChar.png");
  SetMenuActive(2, "PrevCharHelp", 0);
  return 1;
}

// Same as the previous arrow, for the next-character button and its help.
int OnNextCharMouseOut(CmenuObject *o, MenuEventArg) {
  SetFace(o, "NextChar.png");
  SetMenuActive(2, "NextCharHelp", 0);
  return 1;
}

// Hides every help text but leaves the face as it is.
int OnRotateMouseOut(CmenuObject *, MenuEventArg) {
  HideHelpTexts();
  return 1;
}

// Returns 1 without touching the face or any menu.
int OnNoAction(CmenuObject *, MenuEventArg) { return 1; }

void BindHelpTexts() {
  struct Binding {
    int chain;
    const char *menu, *item;
    MenuItemCallback over, out;
  };
  // Chain 1 items are found through GetMenuButton and chain 2 items through GetMenu2Item, so the
  // chain number must match the menu file that defines the item.
  const Binding bindings[] = {
      {1, "MainMenu", "Instant", OnInstantMouseOver, OnButtonMouseOut},
      {1, "MainMenu", "Circuit", OnCircuitMouseOver, OnButtonMouseOut},
      {1, "MainMenu", "DeathMatch", OnDeathMatchMouseOver, OnButtonMouseOut},
      {1, "MainMenu", "Options", OnOptionsMouseOver, OnButtonMouseOut},
      {1, "MainMenu", "Exit", OnExitMouseOver, OnButtonMouseOut},
      {1, "Character", "PrevChar", OnPrevCharMouseOver, OnPrevCharMouseOut},
      {1, "Character", "NextChar", OnNextCharMouseOver, OnNextCharMouseOut},
      {1, "Character", "SelectChar", OnSelectCharMouseOver, OnButtonMouseOut},
      {1, "Character", "BackToMain", OnBackMouseOver, OnButtonMouseOut},
      {1, "Character", "SelectCustom", OnSelectCustomMouseOver, OnButtonMouseOut},
      {1, "CourseSelect", "Garage", OnGarageMouseOver, OnButtonMouseOut},
      {1, "CourseSelect", "SelectCourse", OnEnterGameMouseOver, OnButtonMouseOut},
      {1, "CourseSelect", "BackToCharSelect", OnBackMouseOver, OnButtonMouseOut},
      {1, "RoundPause", "Enter", OnEnterGameMouseOver, OnButtonMouseOut},
      {1, "RoundPause", "Garage", OnGarageMouseOver, OnButtonMouseOut},
      {1, "Shop", "ExitShop", OnBackMouseOver, OnButtonMouseOut},
      {1, "Options", "BackFromOptions", OnBackMouseOver, OnButtonMouseOut},
      {1, "Audio", "Ok", OnBackMouseOver, OnButtonMouseOut},
      {2, "CustomChar", "New", OnNewCustomMouseOver, OnButtonMouseOut},
      {2, "CustomChar", "Delete", OnDeleteCustomMouseOver, OnButtonMouseOut},
      {2, "NewCharacter", "Create", OnCreateCustomMouseOver, OnButtonMouseOut},
  };
  for (const Binding &b : bindings) {
    CmenuItem *item = b.chain == 1 ? GetMenuButton(b.menu, b.item) : GetMenu2Item(b.menu, b.item);
    // An item that the menu file lacks is skipped and stays unbound.
    if (!item) continue;
    item->SetMouseOverCallback(b.over);
    item->SetMouseOutCallback(b.out);
  }
}
