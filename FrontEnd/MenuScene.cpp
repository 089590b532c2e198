/*
 * Builds and animates the menus' 3D scene and their 2D decorations. BuildMenuScene poses camera 0
 * and fills the shared MainMenuData with hidden preview objects in object list 2, each sized by
 * FitPreviewModel. RestoreMenuScene reloads the model list and empties list 2 before it rebuilds
 * the scene. The Create functions add text rows, backdrops and the model-view quad to 2D layer 0
 * and store them in the same data. AnimateMenuBackground chooses which textures to scroll and
 * which models to animate from the data's current screen id.
 */
#include "FrontEnd/MenuScene.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Listbox.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/CharacterPanel.h"
#include "FrontEnd/CharacterPreview.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuSetup.h"
#include "Game/app/Game.h"
#include "Game/data/PartsData.h"

namespace {

// Depth of the two full-screen backdrops, behind the menus. kFrontDepth shows that smaller depths
// draw nearer.
constexpr f32 kBackdropDepth = 10.0f;
// In front of every menu; only the cursor lies over it.
constexpr f32 kFrontDepth = -1.0e10f;
// How many line graphics of each list ScrollListLines moves. Lines the list lacks are skipped.
constexpr u32 kCustomListLines = 4;
constexpr u32 kServerListLines = 8;

// Null when there is no game, so the callers check it before use.
Cgraphics *Graphics() {
  Cgame *game = GetGame();
  return game ? game->GetGraphics() : nullptr;
}

// A missing item, or an item without a graphic, is skipped. A menu file that lacks one widget
// still animates the rest.
void ScrollItem(CmenuItem *item, f32 du, f32 dv) {
  if (item && item->GetGraphic()) item->GetGraphic()->ScrollTexCoords(0, du, dv);
}

// How far from its origin a preview may reach: at the resting zoom the
// window shows a little more than this around the origin, and the camera
// stays clear of the model as it turns.
constexpr f32 kPreviewReach = 1.0f;

// Objects of list 2 at the origin, facing +z, hidden until a screen wants them.
C3dObject *CreateHidden(Cgraphics *graphics, const char *model) {
  // The object is created at unit scale. FitPreviewModel is called with fill left at 0, so it only
  // shrinks models that reach past kPreviewReach.
  C3dObject *object =
      graphics->GetObjects().Create3dObject(2, model, Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{1, 1, 1});
  if (!object) return nullptr;
  object->SetVisible(0);
  FitPreviewModel(object);
  return object;
}

// Each slot of the array gets its own object of the same model, so N copies are created. A failed
// creation leaves that slot null.
template <size_t N>
void CreateHiddenSet(Cgraphics *graphics, C3dObject *(&set)[N], const char *model) {
  for (C3dObject *&object : set) object = CreateHidden(graphics, model);
}

// Ten rows from (left, top) down, 0.03 high with 0.001 between them.
void CreateTextRows(C2dText *(&rows)[10], f32 top, u8 r, u8 g, u8 b, const u8 *alpha) {
  Cgraphics *graphics = Graphics();
  if (!graphics) return;
  for (C2dText *&row : rows) {
    const ScreenRect rect{top, top + 0.03f, 0.965f, 0.695f};
    row = graphics->Create2dText(0, rect, 0.09f, "", C2dText::kDrawNow);
    // Each row is 0.03 high and the next starts 0.001 below it. From top 0.09 the rows span
    // 0.09–0.12, then 0.121–0.151, and the tenth 0.369–0.399. A row that fails to be created still
    // advances top, so the later rows keep their places.
    top = rect.bottom + 0.001f;
    if (!row) continue;
    row->SetColor(r, g, b);
    // Alpha is optional: with null, no alpha is set on the rows.
    if (alpha) row->SetAlpha(*alpha);
    row->SetVisible(0);
    row->SetDepth(kFrontDepth, 1);
  }
}

C2dGraphic *CreateBackdrop(Cgraphics *graphics, const char *texture, u8 shown) {
  C2dGraphic *quad = graphics->Create2dGraphic(0, 1.0f, 1.0f, 0.0f, 0.0f);
  if (!quad) return nullptr;
  quad->SetTexture(texture, 0, 0);
  // The shown flag decides the starting visibility: the menu backdrop is created shown, the
  // overlay hidden.
  quad->SetVisible(shown);
  quad->SetDepth(kBackdropDepth, 1);
  return quad;
}

// Each call moves every one of the first `lines` line graphics by a further (0.2, 0.02), so the
// offsets keep growing.
void ScrollListLines(Clistbox *list, u32 lines) {
  if (!list) return;
  for (u32 i = 0; i < lines; ++i)
    if (C2dGraphic *line = list->GetLineGraphic(i)) line->ScrollTexCoords(0, 0.2f, 0.02f);
}

}  // namespace

void FitPreviewModel(C3dObject *object, u8 fill) {
  if (!object) return;
  // The farthest corner of the model's box from the origin it turns about.
  const Vec3 low = object->GetBoxMin(), high = object->GetBoxMax();
  const Vec3 corner{std::max(std::fabs(low.x), std::fabs(high.x)), std::max(std::fabs(low.y), std::fabs(high.y)),
                    std::max(std::fabs(low.z), std::fabs(high.z))};
  // Only the farthest box corner's distance from the origin matters. A box from (-2,-0.5,-1) to
  // (1,1,3) gives corner (2,1,3) and a reach of about 3.74, so the scale becomes about 0.27.
  const f32 reach = Vec3Length(corner);
  // A model within reach is left alone unless fill is set; with fill, a reach of 0.5 gives scale
  // 2. A zero reach is never scaled, which keeps the division from dividing by zero.
  if (reach > kPreviewReach || (fill && reach > 0.0f)) {
    const f32 s = kPreviewReach / reach;
    object->SetScale(Vec3{s, s, s});
  }
}

void BuildMenuScene() {
  Cgraphics *graphics = Graphics();
  MainMenuData *data = GetMainMenuData();
  if (!graphics || !data) return;
  data->camera = graphics->GetCamera(0);
  data->camera->Enable(1);
  // The direction is exactly the vector from the position to the origin, so the camera looks at
  // the point the previews turn about.
  data->camera->SetPosition(Vec3{0, 2, -2}, 1);
  data->camera->SetDirection(Vec3{0, -2, 2}, 1);
  // The scene is drawn into a square picture.
  data->camera->SetAspect(1.0f);

  // One preview per catalogue chassis, at most the eleven the record holds;
  // the slots of a shorter catalogue stay empty.
  CpartsData *parts = GetPartsData();
  // A catalogue of 7 chassis fills slots 0–6 and sets the rest to null, so no pointer from an
  // earlier build is left behind. Without parts data every slot is null.
  const size_t chassisCount = parts ? std::min(parts->chassis.size(), std::size(data->chassisModels)) : 0;
  for (size_t i = 0; i < std::size(data->chassisModels); ++i)
    data->chassisModels[i] = i < chassisCount ? CreateHidden(graphics, parts->chassis[i].model) : nullptr;
  data->logoModel = CreateHidden(graphics, "Logo.x");
  data->youLoseModel = CreateHidden(graphics, "YouLose.x");
  data->youWinModel = CreateHidden(graphics, "YouWin.x");
  // The two neon sets each load the same model separately, one object per slot.
  CreateHiddenSet(graphics, data->engineModels, "engine.x");
  CreateHiddenSet(graphics, data->neonModelsB, "neon.x");
  CreateHiddenSet(graphics, data->fluxModels, "flux.x");
  CreateHiddenSet(graphics, data->neonModelsA, "neon.x");

  // Clears the zoom buttons' held and hover flags, so a rebuilt scene never starts mid-zoom.
  data->zoomInHeld = data->zoomOutHeld = data->zoomInHover = data->zoomOutHover = 0;

  Cgame *game = GetGame();
  // Frames missing from chain 1 are skipped. In each frame the mask goes to depth 0, in front of
  // its window background at 1, and the frame is disabled.
  for (const char *name : {"Mask2", "Mask3", "Mask5"}) {
    Cmenu *frame = game->GetMenuChain1().GetMenu(name);
    if (!frame) continue;
    if (CmenuItem *mask = frame->GetItem("Mask"); mask && mask->GetGraphic()) mask->GetGraphic()->SetDepth(0.0f, 1);
    if (CmenuItem *window = frame->GetItem("WindowBk"); window && window->GetGraphic())
      window->GetGraphic()->SetDepth(1.0f, 1);
    frame->SetDisabled(1);
  }
  // The drifting layers behind the preview are pictures as well: raised by a
  // click they would cover the name and the panels in front of them.
  for (const char *name : {"CharSelectBK1", "CharSelectBK2"})
    if (Cmenu *layer = game->GetMenuChain2().GetMenu(name)) layer->SetDisabled(1);
}

void CreateBioRows() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  // The bio text is drawn partly transparent, at alpha 200.
  const u8 alpha = 200;
  CreateTextRows(data->bioRows, 0.09f, 171, 216, 252, &alpha);
}

void CreateDescriptionRows() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  CreateTextRows(data->descriptionRows, 0.26f, 175, 255, 0, nullptr);
}

void RestoreMenuScene() {
  // The model list is reloaded and list 2 emptied before BuildMenuScene runs, so the new previews
  // come from the menu models and are not removed by the clear. Without graphics BuildMenuScene
  // still runs, and it returns at once.
  if (Cgraphics *graphics = Graphics()) {
    if (Ccamera *camera = graphics->GetCamera(0)) camera->Enable(1);
    graphics->GetModels().LoadModelList("data/menu_models.txt");
    graphics->GetObjects().Clear3dObjectList(2);
  }
  BuildMenuScene();
}

void CreateMenuBackdrops() {
  Cgraphics *graphics = Graphics();
  MainMenuData *data = GetMainMenuData();
  // The bio rows are made only when both graphics and data exist, and before the backdrops.
  if (graphics && data) CreateBioRows();
  if (!graphics || !data) return;
  data->overlayBackdrop = CreateBackdrop(graphics, "BK.png", 0);
  data->menuBackdrop = CreateBackdrop(graphics, "BK2.png", 1);
}

void CreateModelView() {
  Cgraphics *graphics = Graphics();
  MainMenuData *data = GetMainMenuData();
  if (!graphics || !data) return;
  // The quad shows the picture camera 0 renders. It starts hidden, at front depth so no menu
  // covers it. A failed creation leaves modelView null.
  data->modelView = graphics->Create2dGraphic(0, 0.26f, 0.335f, 0.371f, 0.025f);
  if (!data->modelView) return;
  data->modelView->SetVisible(0);
  data->modelView->SetTexture("offscreen0", 0, 0);
  data->modelView->SetDepth(kFrontDepth, 1);
}

void ScrollMenuItemTexture(const char *menuName, const char *itemName, f32 du, f32 dv) {
  ScrollItem(GetMenuButton(menuName, itemName), du, dv);
}

void ScrollMenu2ItemTexture(const char *menuName, const char *itemName, f32 step) {
  ScrollItem(GetMenu2Item(menuName, itemName), step, step);
}

void ScrollMenu2ItemTextureX(const char *menuName, const char *itemName, f32 step) {
  ScrollItem(GetMenu2Item(menuName, itemName), step, 0.0f);
}

void AnimateMenuBackground() {
  MainMenuData *data = GetMainMenuData();
  if (!data) return;
  // Each case scrolls its own screen's frame backgrounds, and the screens that show previews also
  // animate the models. Unlisted screens do nothing.
  switch (data->screenId) {
    case kScreenMainMenu:
      ScrollMenuItemTexture("Mask3", "WindowBk", 0.00075f, 0.00075f);
      AnimateCharacterModels();
      break;
    case kScreenCharacterSelect:
      ScrollMenu2ItemTexture("CharSelectBK1", "BK", 0.0055f);
      ScrollMenu2ItemTexture("CharSelectBK1", "BK2", 0.0055f);
      // This layer's background runs with a negative step, drifting against the other layers.
      ScrollMenu2ItemTexture("CharSelectBK2", "BK", -0.0055f);
      ScrollMenu2ItemTexture("CharSelectBK2", "BK2", 0.0055f);
      ScrollMenuItemTexture("Mask2", "WindowBk", 0.00075f, 0.00075f);
      AnimateCharacterModels();
      AnimateCharacterPanel();
      break;
    case kScreenRoundInfo:
      ScrollMenuItemTexture("Mask5", "WindowBk", 0.001f, 0.001f);
      break;
    case kScreenOkBox:
      ScrollMenu2ItemTexture("OkBox", "WindowBk", -0.0025f);
      ScrollMenu2ItemTexture("OkBox2", "WindowBk", 0.00075f);
      break;
    case kScreenCustomCharacters:
      ScrollMenu2ItemTexture("CharSelectBK1", "BK", 0.0055f);
      ScrollMenu2ItemTexture("CharSelectBK1", "BK2", 0.0055f);
      AnimateCharacterModels();
      ScrollMenu2ItemTexture("OkBox2", "WindowBk", 0.00075f);
      AnimateCharacterPanel();
      break;
    case kScreenTryAgain:
      AnimateCharacterModels();
      break;
    case kScreenInternetServers:
      ScrollMenuItemTexture("Mask2", "WindowBk", 0.00075f, 0.00075f);
      break;
    case kScreenCredits:
      ScrollMenuItemTexture("Credits", "WindowBk", 0.001f, 0.001f);
      // The credits window scrolls only vertically, at 0.01 per step, ten times its background's
      // rate.
      ScrollMenuItemTexture("Credits", "Window1", 0.0f, 0.01f);
      break;
    default:
      break;
  }
}

void ScrollCustomListLines() { ScrollListLines(GetMenu2Listbox("CustomChar", "NameBox"), kCustomListLines); }

void ScrollServerListLines() { ScrollListLines(GetMenuListbox("InternetServer", "NameBox"), kServerListLines); }
