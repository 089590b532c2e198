// The menu scene, headless, on the shipped menus, models and catalogues: the
// preview objects it builds, the frames that never take the pointer, the
// drifting backgrounds, the preview's spin and zoom driven through its real
// buttons, and the help texts that follow the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "Engine/graphics/Graphics.h"
#include "Engine/sound/LoadSounds.h"
#include "Engine/sound/Sound.h"
#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dText.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "Engine/ui/MenuChain.h"
#include "Engine/ui/MenuItem.h"
#include "FrontEnd/CharacterPreview.h"
#include "FrontEnd/CharacterSelect.h"
#include "FrontEnd/CourseSelect.h"
#include "FrontEnd/MainMenu.h"
#include "FrontEnd/MenuFrame.h"
#include "FrontEnd/MenuScene.h"
#include "FrontEnd/MenuSetup.h"
#include "FrontEnd/PauseMenu.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/PartsData.h"
#include "support/content_fixture.h"
#include "unit/support/frontend_fixture.h"

namespace fs = std::filesystem;

namespace {

class MenuSceneTest : public fixture::FrontEndFixture {
 protected:
  MenuSceneTest() : FrontEndFixture("menuscene_test", {.partsData = true, .sound = true}) {}

  void AfterMenus() override { ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front(); }

  std::set<const C3dObject *> Visible() {
    std::set<const C3dObject *> out;
    for (const C3dObject &o : graphics.GetObjects().GetList(2))
      if (o.IsVisible()) out.insert(&o);
    return out;
  }
};

constexpr u32 kSceneObjects = 11 + 3 + 3 + 3 * 9;

TEST_F(MenuSceneTest, TheSceneHoldsOnePreviewPerChassisAndTwoSetsOfNineNeons) {
  ASSERT_GE(parts->chassis.size(), 11u);
  for (int build = 0; build < 2; ++build) {
    SCOPED_TRACE(build ? "rebuilt after a race" : "at start-up");
    if (build) {
      // A return to the menus: the list is emptied and built again, not added to.
      graphics.GetObjects().Clear3dObjectList(2);
      BuildMenuScene();
    }
    EXPECT_EQ(graphics.GetObjects().Get3dObjectCount(2), kSceneObjects);
    std::set<const C3dObject *> distinct;
    for (u32 i = 0; i < 11; ++i) {
      ASSERT_NE(data->chassisModels[i], nullptr) << i;
      EXPECT_STREQ(data->chassisModels[i]->GetModel()->name, parts->chassis[i].model) << i;
      distinct.insert(data->chassisModels[i]);
    }
    for (C3dObject *const *set : {data->neonModelsA, data->neonModelsB})
      for (u32 i = 0; i < 9; ++i) {
        ASSERT_NE(set[i], nullptr);
        EXPECT_STREQ(set[i]->GetModel()->name, "neon.x");
        distinct.insert(set[i]);
      }
    EXPECT_EQ(distinct.size(), 11u + 18u);
    EXPECT_EQ(data->camera, graphics.GetCamera(0));
    EXPECT_TRUE(data->camera->IsActive());
  }
  // Built hidden; the main menu then shows its logo alone.
  EXPECT_TRUE(Visible().empty());
  ShowMainMenu();
  EXPECT_EQ(Visible(), std::set<const C3dObject *>{data->logoModel});
  // Every preview fits its window: no vehicle reaches past one unit from the
  // point it turns about, however it is turned.
  for (const C3dObject &o : graphics.GetObjects().GetList(2)) {
    const Vec3 lo = o.GetBoxMin(), hi = o.GetBoxMax(), s = o.GetScale();
    const f32 x = std::fmax(std::fabs(lo.x), std::fabs(hi.x)) * s.x, y = std::fmax(std::fabs(lo.y), std::fabs(hi.y)) * s.y,
              z = std::fmax(std::fabs(lo.z), std::fabs(hi.z)) * s.z;
    EXPECT_LE(std::sqrt(x * x + y * y + z * z), 1.0f + 1e-4f) << o.GetModel()->name;
  }
}

TEST_F(MenuSceneTest, AShorterCatalogueBuildsOnlyItsOwnChassis) {
  parts->chassis.resize(4);
  graphics.GetObjects().Clear3dObjectList(2);
  BuildMenuScene();
  EXPECT_EQ(graphics.GetObjects().Get3dObjectCount(2), kSceneObjects - 7);
  for (u32 i = 0; i < 11; ++i) EXPECT_EQ(data->chassisModels[i] != nullptr, i < 4) << i;
  ShowChassisModel(7);  // no such preview: nothing shows, nothing breaks
  EXPECT_TRUE(Visible().empty());
  ShowChassisModel(2);
  EXPECT_EQ(Visible(), std::set<const C3dObject *>{data->chassisModels[2]});
}

TEST_F(MenuSceneTest, TheFramesNeverTakeThePointer) {
  OnInstantActionClick(nullptr, {});
  // The character screen's frame and the layers drifting behind the preview.
  struct Case {
    int chain;
    const char *frame;
    const char *inFront;
    MenuInput where;
  };
  MenuInput corner;
  corner.x = 0.01f;
  corner.y = 0.5f;
  MenuInput band;  // the name band, left of the name
  band.x = 0.1f;
  band.y = 0.42f;
  MenuInput previewEdge;  // the glowing edge round the preview
  previewEdge.x = 0.36f;
  previewEdge.y = 0.2f;
  const Case cases[] = {
      {1, "Mask2", "Character", corner},
      {2, "CharSelectBK2", "Character2", band},
      {2, "CharSelectBK1", "Character2", previewEdge},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.frame);
    ASSERT_TRUE(Shown(c.chain, c.frame));
    ASSERT_TRUE(Chain(c.chain).GetMenu(c.frame)->ContainsPoint(ScreenPoint{c.where.x, c.where.y}));
    ClickAt(c.chain, c.where);
    EXPECT_EQ(Chain(c.chain).GetTopMenu(), Chain(c.chain).GetMenu(c.inFront));
  }
  // Leaving the screen does not make "Mask2" take clicks again: it is the
  // try-again screen's backdrop too.
  OnBackToMain(nullptr, {});
  for (const char *frame : {"Mask2", "Mask3", "Mask5"}) {
    SCOPED_TRACE(frame);
    Cmenu *menu = Chain(1).GetMenu(frame);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsDisabled());
  }
  // The banner of the round information, behind the main menu, stays behind.
  SetMenuActive(1, "Mask5", 1);
  Chain(1).SetTopMenu("MainMenu");
  ClickAt(1, At(1, "Mask5", "WindowBk"));
  EXPECT_EQ(Chain(1).GetTopMenu(), Chain(1).GetMenu("MainMenu"));
}

TEST_F(MenuSceneTest, BackgroundOffsetsAddUpStepAfterStepWithoutWrapping) {
  struct Case {
    i32 screen;
    int chain;
    const char *menu;
    const char *item;
    f32 du, dv;
  };
  const Case cases[] = {
      {kScreenMainMenu, 1, "Mask3", "WindowBk", 0.00075f, 0.00075f},
      {kScreenCharacterSelect, 1, "Mask2", "WindowBk", 0.00075f, 0.00075f},
      {kScreenCharacterSelect, 2, "CharSelectBK1", "BK", 0.0055f, 0.0055f},
      {kScreenCharacterSelect, 2, "CharSelectBK2", "BK", -0.0055f, -0.0055f},
      {kScreenCharacterSelect, 2, "CharSelectBK2", "BK2", 0.0055f, 0.0055f},
      {kScreenRoundInfo, 1, "Mask5", "WindowBk", 0.001f, 0.001f},
      {kScreenOkBox, 2, "OkBox", "WindowBk", -0.0025f, -0.0025f},
      {kScreenOkBox, 2, "OkBox2", "WindowBk", 0.00075f, 0.00075f},
      {kScreenCredits, 1, "Credits", "WindowBk", 0.001f, 0.001f},
      // The credits scroll upwards.
      {kScreenCredits, 1, "Credits", "Window1", 0.0f, 0.01f},
      // The main menu does not move the character screen's layers.
      {kScreenMainMenu, 2, "CharSelectBK1", "BK", 0.0f, 0.0f},
  };
  constexpr int kSteps = 600;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.menu) + "/" + c.item);
    CmenuItem *item = c.chain == 1 ? GetMenuButton(c.menu, c.item) : GetMenu2Item(c.menu, c.item);
    ASSERT_NE(item, nullptr);
    const Vec2 before = item->GetGraphic()->GetTexCoord(0);
    data->screenId = c.screen;
    for (int i = 0; i < kSteps; ++i) AnimateMenuBackground();
    const Vec2 after = item->GetGraphic()->GetTexCoord(0);
    EXPECT_NEAR(after.x - before.x, c.du * kSteps, 1e-3f);
    EXPECT_NEAR(after.y - before.y, c.dv * kSteps, 1e-3f);
  }
}

TEST_F(MenuSceneTest, ThePreviewSpinsAndZoomsOnlyWithinItsLimits) {
  OnInstantActionClick(nullptr, {});
  ASSERT_TRUE(Shown(2, "Character2"));
  // The rotate buttons speed the spin up to 15 (yaw) and 7 (pitch) either way.
  struct Spin {
    const char *button;
    f32 MainMenuData::*speed;
    f32 limit;
  };
  const Spin spins[] = {{"RotateLeft", &MainMenuData::yawSpeed, 15.0f},
                        {"RotateRight", &MainMenuData::yawSpeed, -15.0f},
                        {"RotateUp", &MainMenuData::pitchSpeed, 7.0f},
                        {"RotateDown", &MainMenuData::pitchSpeed, -7.0f}};
  for (const Spin &s : spins) {
    SCOPED_TRACE(s.button);
    for (int i = 0; i < 40; ++i) ClickAt(2, At(2, "Character2", s.button));
    EXPECT_EQ(data->*s.speed, s.limit);
  }
  ClickAt(2, At(2, "Character2", "CenterClick"));
  EXPECT_EQ(data->yawSpeed, 0.0f);
  EXPECT_EQ(data->pitchSpeed, 0.0f);
  data->yawSpeed = 2.0f;
  const f32 yaw = data->yaw;
  AnimateCharacterModels();
  EXPECT_FLOAT_EQ(data->yaw, yaw + 0.02f);

  // The models take the turn; the logo and the result emblems four times over.
  graphics.GetObjects().Update3dObjects();  // as every menu step does
  data->yaw = 0.1f;
  data->pitch = 0.0f;
  data->yawSpeed = 0.0f;
  AnimateCharacterModels();
  graphics.GetObjects().Update3dObjects();
  const auto turned = [](const C3dObject *o) {
    const Mat4 &w = o->GetWorldMatrix();
    return std::atan2(-w.m[0][2], w.m[0][0]);
  };
  for (const C3dObject *o : {data->chassisModels[0], data->chassisModels[10], data->engineModels[2],
                             data->neonModelsA[8], data->neonModelsB[0], data->fluxModels[4]})
    EXPECT_NEAR(turned(o), 0.1f, 1e-4f) << o->GetModel()->name;
  for (const C3dObject *o : {data->logoModel, data->youWinModel, data->youLoseModel})
    EXPECT_NEAR(turned(o), 0.4f, 1e-4f) << o->GetModel()->name;

  // Zoom in: held down with the pointer on the button, the camera closes in
  // by 0.01 a step and stops once it reaches -0.8.
  data->zoom = -1.0f;
  MenuInput on = At(2, "ZoomButtons", "ZoomIn");
  Chain(2).ProcessInput(&on, 0, nullptr);
  on.button = 1;
  Chain(2).ProcessInput(&on, 0, nullptr);
  ASSERT_EQ(Chain(2).GetTopMenu(), Chain(2).GetMenu("ZoomButtons"));
  AnimateCharacterModels();
  EXPECT_NEAR(data->zoom, -0.99f, 1e-5f);
  for (int i = 0; i < 100; ++i) AnimateCharacterModels();
  EXPECT_GE(data->zoom, -0.8f);
  EXPECT_LT(data->zoom, -0.8f + 0.01f + 1e-4f);
  const Vec3 eye = graphics.GetCamera(0)->GetPosition();
  EXPECT_FLOAT_EQ(eye.y, -data->zoom);
  EXPECT_FLOAT_EQ(eye.z, data->zoom);
  // Still held but the pointer slid off: no more zoom; letting go clears it.
  MenuInput off = on;
  off.y += 0.3f;
  Chain(2).ProcessInput(&off, 0, nullptr);
  data->zoom = -1.0f;
  AnimateCharacterModels();
  EXPECT_EQ(data->zoom, -1.0f);
  off.button = 0;
  Chain(2).ProcessInput(&off, 0, nullptr);
  EXPECT_EQ(data->zoomInHeld, 0);

  // Zoom out stops at -5.0.
  data->zoomOutHeld = data->zoomOutHover = 1;
  data->zoom = -4.5f;
  for (int i = 0; i < 100; ++i) AnimateCharacterModels();
  EXPECT_LE(data->zoom, -5.0f);
  EXPECT_GT(data->zoom, -5.0f - 0.01f - 1e-4f);
}

TEST_F(MenuSceneTest, PrevAndNextShowTheChosenCharactersChassisInTheWindow) {
  OnInstantActionClick(nullptr, {});
  ASSERT_NE(data->modelView, nullptr);
  EXPECT_TRUE(data->modelView->IsVisible());
  char texture[32] = {};
  data->modelView->GetTextureName(0, texture, sizeof texture);
  EXPECT_STREQ(texture, "offscreen0");
  std::set<u32> seen;
  for (int i = 0; i < 3; ++i) {
    const CharacterInfo &c = characters->characters[data->character];
    ASSERT_LT(static_cast<u32>(c.chassisId), 11u);
    EXPECT_EQ(Visible(), std::set<const C3dObject *>{data->chassisModels[c.chassisId]}) << c.name;
    seen.insert(static_cast<u32>(c.chassisId));
    ClickAt(1, At(1, "Character", "NextChar"));
  }
  EXPECT_GT(seen.size(), 1u);
  // Leaving the screen hides the window but keeps the chosen vehicle for the
  // screens that follow.
  const C3dObject *chosen = data->chassisModels[characters->characters[data->character].chassisId];
  OnSelectChar(nullptr, {});
  EXPECT_FALSE(data->modelView->IsVisible());
  EXPECT_EQ(Visible(), std::set<const C3dObject *>{chosen});
  for (const char *menu : {"ZoomButtons", "CharSelectBK1", "CharSelectBK2", "CharSelectStatsFront", "Character2"})
    EXPECT_FALSE(Shown(2, menu)) << menu;
}

TEST_F(MenuSceneTest, HelpTextsFollowThePointerAndEveryOneIsRealContent) {
  // Every help menu is in the shipped files with words in it.
  const struct {
    int chain;
    const char *menu;
  } kHelp[] = {
      {2, "InstantActionHelp"}, {2, "CircuitModeHelp"}, {2, "ExitHelp"},        {2, "DeathMatchHelp"},
      {2, "ConfigHelp"},        {2, "PrevCharHelp"},    {2, "NextCharHelp"},    {2, "BackHelp"},
      {2, "SelectCharHelp"},    {2, "CustomCharHelp"},  {2, "PrevCourseHelp"},  {2, "NextCourseHelp"},
      {1, "RotateHelp"},        {1, "ZoomHelp"},        {2, "EnterGameHelp"},   {2, "GarageHelp"},
      {2, "QuitHelp"},          {1, "SelectCustomHelp"}, {1, "NewCustomHelp"}, {1, "DeleteCustomHelp"},
      {1, "BackCustomHelp"},    {1, "CenterHelp"},      {1, "CreateCustomHelp"},
  };
  for (const auto &h : kHelp) {
    SCOPED_TRACE(h.menu);
    Cmenu *menu = Chain(h.chain).GetMenu(h.menu);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsActive());
    CmenuItem *line = menu->GetItem("Line1");
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetType(), kMenuButton);
    const C2dText *text = static_cast<Cbutton *>(line)->GetText();
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::string(text->GetText()).size(), 8u);
  }

  // Main menu: the help comes up in front of chain 2 and goes with the pointer.
  MenuInput away;
  away.x = 0.02f;
  away.y = 0.5f;
  struct Hover {
    int chain;
    const char *menu, *item, *help, *lit, *plain;
  };
  const Hover hovers[] = {
      {1, "MainMenu", "Instant", "InstantActionHelp", "ButtonH.png", "Button.png"},
      {1, "MainMenu", "Exit", "ExitHelp", "ButtonH.png", "Button.png"},
  };
  for (const Hover &h : hovers) {
    SCOPED_TRACE(h.help);
    MenuInput on = At(h.chain, h.menu, h.item);
    Chain(h.chain).ProcessInput(&on, 0, nullptr);
    EXPECT_TRUE(Shown(2, h.help));
    EXPECT_EQ(Chain(2).GetTopMenu(), Chain(2).GetMenu(h.help));
    EXPECT_EQ(Face(h.chain, h.menu, h.item), h.lit);
    Chain(h.chain).ProcessInput(&away, 0, nullptr);
    EXPECT_FALSE(Shown(2, h.help));
    EXPECT_EQ(Face(h.chain, h.menu, h.item), h.plain);
  }
  // A click that leaves the main menu takes its help with it.
  MenuInput instant = At(1, "MainMenu", "Instant");
  Chain(1).ProcessInput(&instant, 0, nullptr);
  ASSERT_TRUE(Shown(2, "InstantActionHelp"));
  ClickAt(1, instant);
  EXPECT_TRUE(Shown(1, "Character"));
  EXPECT_FALSE(Shown(2, "InstantActionHelp"));

  // Neither does the help of a button that leads on to another screen or
  // into the race.
  struct LeadsOn {
    const char *menu, *item, *help;
  };
  const LeadsOn leads[] = {{"Character", "SelectChar", "SelectCharHelp"},
                           {"CourseSelect", "BackToCharSelect", "BackHelp"},
                           {"Character", "SelectChar", "SelectCharHelp"},
                           {"CourseSelect", "SelectCourse", "EnterGameHelp"}};
  for (const LeadsOn &l : leads) {
    SCOPED_TRACE(std::string(l.menu) + "/" + l.item);
    MenuInput on = At(1, l.menu, l.item);
    Chain(1).ProcessInput(&away, 0, nullptr);
    Chain(1).ProcessInput(&on, 0, nullptr);
    ASSERT_TRUE(Shown(2, l.help));
    ClickAt(1, on);
    EXPECT_FALSE(Shown(1, l.menu));
    EXPECT_FALSE(Shown(2, l.help));
  }
  EXPECT_EQ(data->inGame, 1);
  OnPauseQuitClick(nullptr, {});
  OnInstantActionClick(nullptr, {});

  // The arrows have faces of their own.
  MenuInput next = At(1, "Character", "NextChar");
  Chain(1).ProcessInput(&next, 0, nullptr);
  EXPECT_TRUE(Shown(2, "NextCharHelp"));
  EXPECT_EQ(Face(1, "Character", "NextChar"), "NextCharH.png");
  Chain(1).ProcessInput(&away, 0, nullptr);
  EXPECT_FALSE(Shown(2, "NextCharHelp"));
  EXPECT_EQ(Face(1, "Character", "NextChar"), "NextChar.png");
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

}  // namespace
