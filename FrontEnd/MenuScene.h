// The menus' 3D scene and the decorations that keep the screens moving.
//
// The scene lives in 3D object list 2, which camera 0 draws into the
// off-screen picture "offscreen0"; the model view quad shows that picture on
// the menu screens. The scene holds one preview per chassis (the first
// eleven of the catalogue), the league logo, the win and lose emblems and the
// part models, all hidden until a screen shows the one it wants.
//
// Each step the current screen's backgrounds drift by moving their texture
// coordinates; offsets add up step after step and are never wrapped, so the
// pictures must tile.
#pragma once
#include "Platform/types.h"

class C3dObject;

// Camera 0 with its resting pose, and a fresh set of hidden preview objects
// in list 2 (the caller has loaded the menu model list and cleared list 2).
// Also turns off the zoom buttons' state and makes the full-screen frames
// "Mask2", "Mask3" and "Mask5" deaf to the pointer.
void BuildMenuScene();
// The vehicles are built to the arena's scale: a preview model that would
// overflow its window, or turn into the camera, is shrunk to fit it. With
// `fill` set a smaller one is also grown to fill it (the garage's parts).
void FitPreviewModel(C3dObject *object, u8 fill = 0);
// After a race: camera 0 on again, the menu model list reloaded, object list
// 2 emptied and the scene built anew (the race used list 2 for its own).
void RestoreMenuScene();

// The bio rows and the two full-screen backdrops:
// "BK2.png" behind the menus (shown), "BK.png" behind the pause menu (hidden).
void CreateMenuBackdrops();

// Ten hidden text rows in 2D layer 0, in front of every menu: the current
// character's description at the right of the preview.
void CreateBioRows();
// Ten hidden text rows for the shop's chassis description.
void CreateDescriptionRows();

// The quad that shows the menu scene ("offscreen0"), hidden, in front of the
// menus, where the character selection wants it.
void CreateModelView();

// The current screen's decorations, once per step while no text is typed.
void AnimateMenuBackground();

// Scroll an item's background texture: a chain-1 item by (du, dv); a chain-2
// item by (step, step) or by (step, 0). Missing menus or items are skipped.
void ScrollMenuItemTexture(const char *menuName, const char *itemName, f32 du, f32 dv);
void ScrollMenu2ItemTexture(const char *menuName, const char *itemName, f32 step);
void ScrollMenu2ItemTextureX(const char *menuName, const char *itemName, f32 step);

// The line highlights of the custom-character list (four lines) and of the
// internet server list (eight lines) shimmer; once per step.
void ScrollCustomListLines();
void ScrollServerListLines();
