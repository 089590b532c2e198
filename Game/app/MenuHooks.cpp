/*
 * Holds the game's single hook record; setting it replaces every entry together.
 */
#include "Game/app/MenuHooks.h"

namespace {
MenuHooks hooks;
}  // namespace

void SetMenuHooks(const MenuHooks &newHooks) { hooks = newHooks; }
const MenuHooks &GetMenuHooks() { return hooks; }
