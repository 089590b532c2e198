// The camera-script editor and the free camera, headless: the free camera's
// angles, direction, steps and wheel, the pose it appends to a file, and the
// editor on its shipped menu and default script stepping, adding, deleting,
// saving under a typed name and handing over to the free camera and back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Engine/graphics/Camera.h"
#include "Engine/graphics/Graphics.h"
#include "Engine/input/Input.h"
#include "Engine/ui/Button.h"
#include "Engine/ui/Menu.h"
#include "FrontEnd/FreeCamera.h"
#include "FrontEnd/ScriptEditor.h"
#include "Game/app/Game.h"
#include "Platform/input.h"
#include "Platform/window.h"
#include "support/content_fixture.h"

namespace fs = std::filesystem;

namespace {

// Float pi, used to build the expected angles.
constexpr f32 kPi = 3.14159265f;

// Given to Cgame as its state function; tests compare GetStateFunction with it to see control
// return to the game.
int TheGame() { return 1; }

// Compares each component within 1e-4 and labels any failure.
void ExpectNear(const Vec3 &a, const Vec3 &b, const char *what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(FreeCamera, AnglesStayWithinOneTurn) {
  struct Case {
    f32 in, out;
  } cases[] = {{1.0f, 1.0f}, {-0.5f, 2 * kPi - 0.5f}, {7.0f, 7.0f - 2 * kPi}, {-13.0f, -13.0f + 6 * kPi}};
  // Angles wrap into [0, 2π): -0.5 becomes 2π - 0.5, 7 becomes 7 - 2π, and -13 becomes -13 + 6π.
  for (const Case &c : cases) EXPECT_NEAR(WrapFreeCamAngle(c.in), c.out, 1e-4f) << c.in;

  FreeCamState state;
  state.alpha = 0.2f;
  // At the default sensitivity, 50 steps of x subtract 0.5 from alpha; 0.2 - 0.5 = -0.3 wraps to
  // 2π - 0.3.
  FreeCamLook(state, 50, 0);  // the yaw is reversed: 0.2 - 0.5
  EXPECT_NEAR(state.alpha, 2 * kPi - 0.3f, 1e-4f);
  state.sensitivity = 2.0f;
  // At sensitivity 2, a y of -100 lowers theta by 2 from π/2; the negative result wraps by 2π.
  FreeCamLook(state, 0, -100);  // theta pi/2 - 2
  EXPECT_NEAR(state.theta, kPi / 2 - 2.0f + 2 * kPi, 1e-4f);
}

TEST(FreeCamera, DirectionComesFromTheAnglesAndStepsFollowIt) {
  // Theta is measured from +y (0 looks up, π/2 is level) and alpha turns from +x to +z; at π/4 and
  // π/4 this gives (0.5, √½, 0.5).
  ExpectNear(FreeCamDirection(kPi / 2, kPi / 2), Vec3(0, 0, 1), "ahead");
  ExpectNear(FreeCamDirection(0, kPi / 2), Vec3(1, 0, 0), "right");
  ExpectNear(FreeCamDirection(0, 0), Vec3(0, 1, 0), "up");
  ExpectNear(FreeCamDirection(kPi / 4, kPi / 4), Vec3(0.5f, 0.70710678f, 0.5f), "between");

  const Vec3 start(1, 2, 3), ahead(0, 0, 1);
  struct Case {
    u8 w, s, a, d;
    Vec3 end;
  } cases[] = {
      {1, 0, 0, 0, {1, 2, 3.3f}}, {0, 1, 0, 0, {1, 2, 2.7f}}, {0, 0, 0, 1, {1.3f, 2, 3}},
      {0, 0, 1, 0, {0.7f, 2, 3}}, {1, 1, 0, 0, {1, 2, 3}},
  };
  // At speed 3 each step moves 0.3: W and S along the direction, D and A sideways (+x and -x while
  // facing +z), and W with S together cancel out.
  for (const Case &c : cases)
    ExpectNear(FreeCamMove(start, ahead, 3.0f, c.w, c.s, c.a, c.d), c.end, "step");
  // Sideways stays level when looking down.
  const Vec3 side = FreeCamMove(Vec3(0, 0, 0), Vec3Normalize(Vec3(0, -1, 1)), 10.0f, 0, 0, 0, 1);
  ExpectNear(side, Vec3(1, 0, 0), "level");
}

TEST(FreeCamera, TheWheelTunesAndNeverGoesBelowZero) {
  FreeCamState state;
  // A wheel of 120 raises sensitivity to 1.12 and speed to 4.2; a large negative wheel stops them
  // at 0.01 and 0.001.
  FreeCamWheel(state, 120);
  EXPECT_NEAR(state.sensitivity, 1.12f, 1e-5f);
  EXPECT_NEAR(state.speed, 4.2f, 1e-5f);
  FreeCamWheel(state, -2000);
  EXPECT_FLOAT_EQ(state.sensitivity, 0.01f);
  EXPECT_FLOAT_EQ(state.speed, 0.001f);
}

TEST(FreeCamera, PosesAppendAsWaypointBlocks) {
  fixture::ScratchDir dir("freecam_test");
  const std::string path = dir.Path("TestScript.txt");
  // Each call appends one block and returns 1: NextWayPoint is the index plus one, Seconds is 2,
  // numbers have three decimals, each line ends in " \n", and a " \n" line follows each block.
  ASSERT_EQ(AppendFreeCamWaypoint(path.c_str(), 0, Vec3(1.5f, -2, 3.25f), Vec3(0, 0, 1)), 1);
  ASSERT_EQ(AppendFreeCamWaypoint(path.c_str(), 1, Vec3(0, 0, 0), Vec3(0.6f, 0.8f, 0)), 1);
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  EXPECT_EQ(text.str(),
            "<waypoint> \nIndex = 0 \nNextWayPoint = 1 \nSeconds = 2 \n"
            "PosX = 1.500 \nPosY = -2.000 \nPosZ = 3.250 \nDirX = 0.000 \nDirY = 0.000 \nDirZ = 1.000 \n"
            "</waypoint> \n \n"
            "<waypoint> \nIndex = 1 \nNextWayPoint = 2 \nSeconds = 2 \n"
            "PosX = 0.000 \nPosY = 0.000 \nPosZ = 0.000 \nDirX = 0.600 \nDirY = 0.800 \nDirZ = 0.000 \n"
            "</waypoint> \n \n");
  // A path that cannot be opened returns 0.
  EXPECT_EQ(AppendFreeCamWaypoint(dir.Path("no/such/folder/x.txt").c_str(), 0, Vec3(), Vec3()), 0);
}

class ScriptEditorTest : public ::testing::Test {
 protected:
  // Shared asset folders are symlinked, while GraphicsData and the menu file are copied so that a
  // test can delete them; the current folder changes because the loaders use relative paths.
  void SetUp() override {
    oldDir = fs::current_path();
    const fs::path run(BRIND_RUN_DIR);
    for (const char *d : {"MenuTextures", "InterfaceTextures", "scripts"}) fs::create_directory_symlink(run / d, dir.root / d);
    fs::copy(run / "GraphicsData", dir.root / "GraphicsData", fs::copy_options::recursive);
    fs::copy_file(run / "ScriptEditorMenu.txt", dir.root / "ScriptEditorMenu.txt");
    fs::current_path(dir.root);
    ASSERT_EQ(graphics.Init(0), 1u);
    ASSERT_EQ(graphics.GetTextures().LoadTextureList("MenuTextures\\MenuTextureList.txt", 0), 1u);
    game = std::make_unique<Cgame>(&graphics, TheGame);
    SetGame(game.get());
    editor = std::make_unique<CscriptEditor>(&graphics.Get2dLayers());
    SetScriptEditor(editor.get());
    // Resets the global free-camera state so that angles and speed from an earlier test do not
    // carry over.
    GetFreeCamState() = FreeCamState{};
    ClearInputRecords();
    window = GameWindow::CreateHeadless("editor", 800, 600);
    input.Init(window.get());
    SetInput(&input);
  }
  // Global pointers are cleared before the objects they name are destroyed.
  void TearDown() override {
    SetInput(nullptr);
    ClearInputRecords();
    SetScriptEditor(nullptr);
    SetFreeCamReturnState(nullptr);
    editor.reset();
    SetGame(nullptr);
    game.reset();
    fs::current_path(oldDir);
  }

  // Reads the text of an item of the SCRIPT_EDITOR menu, which must be a Cbutton.
  std::string Label(const char *item) {
    CmenuItem *found = editor->GetMenu("SCRIPT_EDITOR")->GetItem(item);
    char text[96] = {};
    static_cast<Cbutton *>(found)->GetString(text, sizeof text);
    return text;
  }
  // Returns a copy of the waypoint and fails the test if it does not exist.
  Waypoint At(u32 index) {
    Waypoint w;
    EXPECT_EQ(editor->GetScript()->GetWaypoint(index, &w), 1u) << index;
    return w;
  }

  // Declared first, so the scratch folder exists before the members after it are built and is
  // removed after they are gone.
  fixture::ScratchDir dir{"script_editor_test"};
  fixture::BoxRecorder boxes;
  fs::path oldDir;
  Cgraphics graphics{GfxBackend::Headless};
  std::unique_ptr<Cgame> game;
  std::unique_ptr<CscriptEditor> editor;
  std::unique_ptr<GameWindow> window;
  Cinput input;
};

TEST_F(ScriptEditorTest, StepsAddsAndDeletesWaypointsOnTheDefaultScript) {
  // Init(1) loads the menu and the default script and sets camera 1 to follow the script.
  ASSERT_EQ(editor->Init(1), 1);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
  Ccamera *camera = graphics.GetCamera(1);
  EXPECT_EQ(camera->GetScript(), editor->GetScript());
  ASSERT_EQ(editor->GetScript()->GetWaypointCount(), 4u);
  EXPECT_EQ(Label("CUR_WAY"), "CUR WAY= 0 ");

  // After two Forward calls the camera stands on waypoint 1; the label changes only once
  // ScriptEditorFrame has run.
  editor->Forward();
  editor->Forward();
  EXPECT_EQ(camera->GetCurrentWaypoint(), 1u);
  ExpectNear(camera->GetPosition(), At(1).pos, "at waypoint 1");
  ScriptEditorFrame();
  EXPECT_EQ(Label("CUR_WAY"), "CUR WAY= 1 ");
  char pos[96];
  std::snprintf(pos, sizeof pos, "CameraPos X = %.3f Y = %.3f Z = %.3f", At(1).pos.x, At(1).pos.y, At(1).pos.z);
  EXPECT_EQ(Label("CAMERA_POS"), pos);

  // A new waypoint after the current one, where the camera stands; the
  // chain still runs through every waypoint.
  camera->SetPosition(Vec3(5, 6, 7), 1);
  // The new waypoint goes in after the current one (1) at the camera's position, so it becomes 2
  // and the links run 1 → 2 → 3.
  editor->AddWaypoint();
  ASSERT_EQ(editor->GetScript()->GetWaypointCount(), 5u);
  EXPECT_EQ(Label("CUR_WAY"), "CUR WAY= 2 ");
  ExpectNear(At(2).pos, Vec3(5, 6, 7), "added");
  EXPECT_EQ(At(1).nextWaypoint, 2);
  EXPECT_EQ(At(2).nextWaypoint, 3);

  // Deleting current waypoint 2 relinks 1 to the one that now sits at 2, and the current index
  // stays 2.
  editor->DeleteWaypoint();
  ASSERT_EQ(editor->GetScript()->GetWaypointCount(), 4u);
  EXPECT_EQ(At(1).nextWaypoint, 2);
  EXPECT_EQ(Label("CUR_WAY"), "CUR WAY= 2 ");
  // Deleting the last waypoint leaves the camera on the one before.
  camera->SetCurrentWaypoint(3);
  // Deleting the last waypoint (3) moves the current one back to 2; Rewind then steps to 1.
  editor->DeleteWaypoint();
  EXPECT_EQ(Label("CUR_WAY"), "CUR WAY= 2 ");
  editor->Rewind();
  EXPECT_EQ(Label("CUR_WAY"), "CUR WAY= 1 ");
}

TEST_F(ScriptEditorTest, SavesAndLoadsUnderTheTypedName) {
  ASSERT_EQ(editor->Init(1), 1);
  char name[CscriptEditor::kFileNameSize];
  editor->GetFileName(name, sizeof name);
  EXPECT_STREQ(name, "Scripts/DefaultScript.txt");
  // Backspace over the default, then a new name typed into the box.
  Cmenu *menu = editor->GetMenu("SCRIPT_EDITOR");
  // One 1337 key code for each character of the default name clears it, then the letters of
  // "mine.txt" are typed.
  std::vector<i32> keys(std::strlen(name), 1337);
  for (char c : std::string("mine.txt")) keys.push_back(c);
  MenuInput input;
  editor->ProcessInput(&input, static_cast<u32>(keys.size()), keys.data());
  ASSERT_NE(menu, nullptr);
  editor->GetFileName(name, sizeof name);
  ASSERT_STREQ(name, "mine.txt");

  // Three waypoints are saved; the two added afterwards are dropped when LoadScript reads the file
  // back.
  editor->DeleteWaypoint();
  ASSERT_EQ(editor->SaveScript(), 1);
  editor->AddWaypoint();
  editor->AddWaypoint();
  ASSERT_EQ(editor->LoadScript(), 1);
  EXPECT_EQ(editor->GetScript()->GetWaypointCount(), 3u);
  // The script's own name is still "default", whatever the file is called.
  EXPECT_STREQ(editor->GetScript()->GetName(), "default");
  // Saved as a loop.
  EXPECT_EQ(At(2).nextWaypoint, 0);
  EXPECT_EQ(graphics.GetCamera(1)->GetCurrentWaypoint(), 0u);
}

TEST_F(ScriptEditorTest, TheFreeCameraTakesOverAndBringsAPoseBack) {
  ASSERT_EQ(editor->Init(1), 1);
  // No pose is given, so the editor only takes over the frame.
  EnterScriptEditor(nullptr);
  EXPECT_EQ(game->GetStateFunction(), &ScriptEditorFrame);
  Cmenu *menu = editor->GetMenu("SCRIPT_EDITOR");
  graphics.GetCamera(1)->SetDirection(Vec3(1, 0, 0), 1);
  // Control passes to the free camera and the editor menu goes inactive.
  editor->EditPositionAndDirection();
  EXPECT_EQ(game->GetStateFunction(), &FreeCamFrame);
  EXPECT_FALSE(menu->IsActive());
  // The free camera starts looking where the camera looked.
  ExpectNear(FreeCamDirection(GetFreeCamState().alpha, GetFreeCamState().theta), Vec3(1, 0, 0), "look");

  const Waypoint pose = FreeCamWaypoint(Vec3(9, 8, 7), Vec3(0, 0, 1));
  const Waypoint before = At(0);
  // The pose replaces only the current waypoint's position and direction; its link and seconds are
  // kept.
  EnterScriptEditor(&pose);
  EXPECT_EQ(game->GetStateFunction(), &ScriptEditorFrame);
  EXPECT_TRUE(menu->IsActive());
  ExpectNear(At(0).pos, Vec3(9, 8, 7), "edited");
  EXPECT_EQ(At(0).nextWaypoint, before.nextWaypoint);
  EXPECT_EQ(At(0).seconds, before.seconds);

  // Exit gives the frame back to the game and hides the menu.
  editor->Exit();
  EXPECT_EQ(game->GetStateFunction(), &TheGame);
  EXPECT_FALSE(menu->IsActive());
}

TEST_F(ScriptEditorTest, TheFreeCameraFliesOnKeysRecordsAndHandsBack) {
  ASSERT_EQ(editor->Init(1), 1);
  Ccamera *camera = graphics.GetCamera(1);
  camera->SetPosition(Vec3(0, 0, 0), 1);
  camera->SetDirection(Vec3(0, 0, 1), 1);
  EnterScriptEditor(nullptr);
  editor->EditPositionAndDirection();
  // Each step pushes one key event, updates input, and runs one frame of whichever state is
  // active.
  auto step = [&](i32 code, bool down) {
    PushKeyRecord(static_cast<u32>(code), down);
    input.Update();
    game->GetStateFunction()();
  };
  // One frame with W held at the default speed moves 0.3 along +z.
  step(17, true);  // W
  ExpectNear(camera->GetPosition(), Vec3(0, 0, 0.3f), "one step");
  step(17, false);
  step(32, true);  // D
  ExpectNear(camera->GetPosition(), Vec3(0.3f, 0, 0.3f), "to the right");
  step(32, false);
  // F2 on release writes the pose as waypoint 0, then 1.
  for (int k = 0; k < 2; ++k) {
    step(60, true);
    step(60, false);
  }
  std::stringstream text;
  text << std::ifstream("TestScript.txt").rdbuf();
  // rfind from position 0 checks that the file starts with the first block, at x = 0.3.
  EXPECT_EQ(text.str().rfind("<waypoint> \nIndex = 0 \nNextWayPoint = 1 \nSeconds = 2 \nPosX = 0.300 \n", 0), 0u)
      << text.str();
  EXPECT_NE(text.str().find("PosZ = 0.300 \n"), std::string::npos);
  EXPECT_NE(text.str().find("Index = 1 \nNextWayPoint = 2 "), std::string::npos);
  EXPECT_EQ(game->GetStateFunction(), &FreeCamFrame);

  // A click hands the pose to the editor's current waypoint.
  PushMouseButton(0, true);
  input.Update();
  FreeCamFrame();
  EXPECT_EQ(game->GetStateFunction(), &ScriptEditorFrame);
  ExpectNear(At(0).pos, Vec3(0.3f, 0, 0.3f), "recorded");
  PushMouseButton(0, false);
  input.Update();

  // P goes back to the editor without a pose, F4 back to the game.
  editor->EditPositionAndDirection();
  // P returns to the editor with no pose; F4 keeps the free camera while held and returns to the
  // game on release.
  step(25, true);
  EXPECT_EQ(game->GetStateFunction(), &ScriptEditorFrame);
  step(25, false);
  editor->EditPositionAndDirection();
  step(62, true);
  EXPECT_EQ(game->GetStateFunction(), &FreeCamFrame);
  step(62, false);
  EXPECT_EQ(game->GetStateFunction(), &TheGame);
}

TEST_F(ScriptEditorTest, AMissingMenuFileIsReported) {
  fs::remove("ScriptEditorMenu.txt");
  // Without the menu file, Init returns 0 and shows the error box.
  EXPECT_EQ(editor->Init(1), 0);
  EXPECT_TRUE(boxes.Saw("Error: Could not load Script Editor Menu"));
}

}  // namespace
