// Cinput fed through the platform's record buffers, as the window's event
// pump feeds it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/input/Input.h"
#include "Platform/messagebox.h"
#include "Platform/window.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearInputRecords();
    window_ = GameWindow::CreateHeadless("input", 800, 600);
    input_.Init(window_.get());
  }
  void TearDown() override { SetMessageBoxHandler(nullptr); }
  std::unique_ptr<GameWindow> window_;
  Cinput input_;
};

}  // namespace

TEST_F(InputTest, CodesOutsideTheCodeSpaceReadFour) {
  std::vector<std::string> boxes;
  SetMessageBoxHandler([&](const char *caption, const char *text, MessageBoxKind) {
    boxes.push_back(std::string(caption) + "|" + text);
    return MessageBoxAnswer::Ok;
  });
  for (i32 code : {-1, 256, 999, 1016, 1999, 2032, 5000}) {
    EXPECT_EQ(input_.CheckState(code), Cinput::kStateInvalid) << code;
  }
  EXPECT_EQ(input_.CheckMouseButtonState(999), Cinput::kStateInvalid);
  EXPECT_EQ(input_.CheckJoystickButtonState(1999), Cinput::kStateInvalid);
  // Only the mouse codes past the button array are reported.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Error|Mouse button is greater than mouse button array in Cinput::CheckMouseButtonState");
  EXPECT_EQ(input_.CheckState(1), Cinput::kStateUp);
  EXPECT_EQ(input_.CheckState(1015), Cinput::kStateUp);
  EXPECT_EQ(input_.CheckState(2031), Cinput::kStateUp);
}

TEST_F(InputTest, KeysGoThroughPressedHeldReleasedUp) {
  PushKeyRecord(203, true);
  input_.Update();
  EXPECT_EQ(input_.CheckKeyState(203), Cinput::kStatePressed);
  EXPECT_EQ(input_.CheckLeft(), Cinput::kStatePressed);
  input_.Update();
  EXPECT_EQ(input_.CheckKeyState(203), Cinput::kStateHeld);
  PushKeyRecord(203, false);
  input_.Update();
  EXPECT_EQ(input_.CheckKeyState(203), Cinput::kStateReleased);
  input_.Update();
  EXPECT_EQ(input_.CheckKeyState(203), Cinput::kStateUp);

}

// A slow step can take in a whole click or tap, or two: each is still seen
// pressed, a click held for a step too (the menus take a click from a held
// button), then released; records behind one that waits keep their order.
TEST_F(InputTest, AClickOrTapWithinOneStepIsSeenWhole) {
  constexpr u32 P = Cinput::kStatePressed, H = Cinput::kStateHeld, R = Cinput::kStateReleased, U = Cinput::kStateUp;
  struct Case {
    const char *what;
    i32 code;
    int taps;
    std::vector<u32> states;
  } cases[] = {
      {"a key tapped", 1, 1, {P, R, U}},
      {"a key tapped twice", 57, 2, {P, R, P, R, U}},
      {"a mouse click", 1000, 1, {P, H, R, U}},
      {"a double click", 1001, 2, {P, H, R, P, H, R, U}},
  };
  for (const Case &c : cases) {
    for (int i = 0; i < c.taps; ++i) {
      for (bool down : {true, false}) {
        if (c.code < 1000) PushKeyRecord(static_cast<u32>(c.code), down);
        else PushMouseButton(static_cast<u32>(c.code - 1000), down);
      }
    }
    for (size_t step = 0; step < c.states.size(); ++step) {
      input_.Update();
      EXPECT_EQ(input_.CheckState(c.code), c.states[step]) << c.what << ", step " << step;
    }
  }

  // The pointer's motion stays on its side of each change of a button, as a
  // drag needs: the press is taken where the pointer stood when it went down
  // (and read held there), the release where it went.
  input_.SetCursorPosition(100, 100);
  PushMouseMotion(MouseOffset::X, 50);
  PushMouseButton(0, true);
  PushMouseMotion(MouseOffset::X, 300);
  PushMouseButton(0, false);
  struct Step {
    u32 state;
    i32 x;
  } steps[] = {{P, 150}, {H, 150}, {R, 450}, {U, 450}};
  for (const Step &step : steps) {
    i32 x = 0, y = 0;
    input_.Update();
    input_.UpdateCursor(&x, &y);
    EXPECT_EQ(input_.CheckState(1000), step.state);
    EXPECT_EQ(x, step.x);
  }
}

// The later clicks of a double or triple click are no clicks of their own
// for the menus, which read IsClickDown, also when a slow step takes the
// whole burst in at once; keys have no double clicks.
TEST_F(InputTest, LaterClicksOfAMultipleClickAreNoClicksOfTheirOwn) {
  constexpr u32 P = Cinput::kStatePressed, H = Cinput::kStateHeld, R = Cinput::kStateReleased, U = Cinput::kStateUp;
  struct Step {
    u32 state;
    u32 clicks;
    bool clickDown;
  };
  struct Case {
    const char *what;
    i32 code;
    std::vector<u32> presses;  // each press's count of clicks in a row (keys: 1)
    std::vector<Step> steps;
  } cases[] = {
      {"a triple click, then a click of its own",
       1000,
       {1, 2, 3, 1},
       {{P, 1, true}, {H, 1, true}, {R, 1, false}, {P, 2, false}, {H, 2, false}, {R, 2, false}, {P, 3, false},
        {H, 3, false}, {R, 3, false}, {P, 1, true}, {H, 1, true}, {R, 1, false}, {U, 1, false}}},
      {"a double click of the right button", 1001, {1, 2}, {{P, 1, true}, {H, 1, true}, {R, 1, false}, {P, 2, false}}},
      {"Space tapped twice", 57, {1, 1}, {{P, 0, true}, {R, 0, false}, {P, 0, true}, {R, 0, false}}},
  };
  for (const Case &c : cases) {
    for (u32 clicks : c.presses) {
      for (bool down : {true, false}) {
        if (c.code < 1000) PushKeyRecord(static_cast<u32>(c.code), down);
        else PushMouseButton(static_cast<u32>(c.code - 1000), down, clicks);
      }
    }
    for (size_t i = 0; i < c.steps.size(); ++i) {
      input_.Update();
      const Step &step = c.steps[i];
      EXPECT_EQ(input_.CheckState(c.code), step.state) << c.what << ", step " << i;
      EXPECT_EQ(input_.GetClickCount(c.code), step.clicks) << c.what << ", step " << i;
      EXPECT_EQ(input_.IsClickDown(c.code), step.clickDown) << c.what << ", step " << i;
    }
    for (int i = 0; i < 4; ++i) input_.Update();
  }
}

// The clicks of a run are counted by the window system's times of the
// presses when it has them, whenever the game's step takes them in; without
// them, by SDL's count.
TEST(InputClickCount, PressesCountAsARunByTheirOwnTimesAndPlaces) {
  struct Case {
    const char *what;
    u32 time;  // the window system's time of the press, 0 none
    i32 x, y;
    u32 sdlClicks;
    u32 clicks;
  } cases[] = {
      {"a press without a time: SDL's count", 0, 100, 100, 2, 2},
      {"the first timed press", 1000, 100, 100, 1, 1},
      {"200 ms later, taken in by a slow step", 1200, 100, 100, 1, 2},
      {"and again: a triple click", 1400, 102, 98, 1, 3},
      {"700 ms later, taken in with the one before", 2100, 100, 100, 2, 1},
      {"100 ms later, 30 pixels off", 2200, 130, 100, 1, 2},
      {"100 ms later, 40 pixels off", 2300, 170, 100, 2, 1},
      {"across the clock's wrap", 0xFFFFFF00u, 100, 100, 1, 1},
      {"416 ms later", 0xA0, 100, 100, 1, 2},
  };
  for (const Case &c : cases) {
    NotePressTime(c.time, c.x, c.y);
    EXPECT_EQ(CountClicks(0, c.sdlClicks), c.clicks) << c.what;
  }
  // A time is used once: the next press without one goes by SDL's count.
  EXPECT_EQ(CountClicks(0, 2), 2u);
}

TEST_F(InputTest, LosingTheFocusReleasesHeldKeysAndButtons) {
  PushKeyRecord(200, true);
  PushMouseButton(0, true);
  input_.Update();
  input_.Update();
  ASSERT_EQ(input_.CheckUp(), Cinput::kStateHeld);
  ASSERT_EQ(input_.CheckState(1000), Cinput::kStateHeld);
  ReleaseAllInput();
  input_.Update();
  EXPECT_EQ(input_.CheckUp(), Cinput::kStateReleased);
  EXPECT_EQ(input_.CheckState(1000), Cinput::kStateReleased);
  input_.Update();
  EXPECT_EQ(input_.CheckUp(), Cinput::kStateUp);
  EXPECT_EQ(input_.CheckState(1000), Cinput::kStateUp);
}

TEST_F(InputTest, MouseMotionAddsUpPerStepAndTheCursorStaysInside) {
  PushMouseMotion(MouseOffset::X, 300);
  PushMouseMotion(MouseOffset::X, 700);
  PushMouseMotion(MouseOffset::Y, 50);
  input_.Update();
  i32 dx = 0, dy = 0, dz = 0;
  input_.GetMouseDelta(&dx, &dy, &dz);
  EXPECT_EQ(dx, 1000);
  EXPECT_EQ(dy, 50);
  i32 x = -1, y = -1;
  input_.UpdateCursor(&x, &y);
  EXPECT_EQ(x, 800);  // the right edge itself is reachable
  EXPECT_EQ(y, 50);
  input_.Update();  // a step without motion
  input_.GetMouseDelta(&dx, &dy, &dz);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  input_.SetCursorPosition(-20, 9999);
  input_.GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 600);

  // Out to the right edge, back past the left one and in again, all in one
  // step: the cursor stops at each edge on its way, as the pointer does.
  input_.SetCursorPosition(400, 300);
  for (i32 d : {1000, -1000, 200}) PushMouseMotion(MouseOffset::X, d);
  for (i32 d : {-900, 150}) PushMouseMotion(MouseOffset::Y, d);
  input_.Update();
  input_.UpdateCursor(&x, &y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 150);
}

TEST_F(InputTest, TypedTextIsGatedAndControlCharactersDropped) {
  // Without text entry, typed characters do not outlive the step.
  input_.OnChar('a');
  input_.Update();
  EXPECT_STREQ(input_.PopCharEvent().text, "EMPTY");

  input_.SetTextEntry(1);
  for (u32 c : {u32('H'), 13u, 8u, 10u, 9u, 27u, 0xE9u, u32(' ')}) input_.OnChar(c);
  input_.Update();
  struct Expected {
    const char *text;
    i32 length;
  } expected[] = {{"H", 1}, {"ENTER", 1}, {"BACK", 1}, {"ENTER", 1}, {" ", 1}, {"EMPTY", 5}, {"EMPTY", 5}};
  for (const Expected &e : expected) {
    CharEvent got = input_.PopCharEvent();
    EXPECT_STREQ(got.text, e.text);
    EXPECT_EQ(got.length, e.length);
  }
}

TEST_F(InputTest, NamesAndTheFirstPressedCode) {
  struct Case {
    i32 code;
    const char *name;
  } cases[] = {{1000, "Left Mouse Button"}, {1001, "Right Mouse Button"}, {1002, "Middle Mouse Button"},
               {1003, "Mouse Button 4"},    {1008, "Mouse Button 9"},     {2000, "Joystick Button 1"},
               {2031, "Joystick Button 32"}, {-5, "ERROR!"},              {1, "Escape"},
               {203, "Left"}};
  for (const Case &c : cases) {
    char buf[64];
    input_.GetKeyName(c.code, buf, sizeof buf);
    EXPECT_STREQ(buf, c.name) << c.code;
  }
  char small[6];
  input_.GetKeyName(1000, small, sizeof small);
  EXPECT_STREQ(small, "Left ");
  char none[8] = "junk";
  EXPECT_EQ(input_.GetKeyName(1500, none, sizeof none), 0);
  EXPECT_STREQ(none, "");

  i32 code = 0;
  char name[32];
  EXPECT_EQ(input_.GetPressedKey(&code, name, sizeof name), 0);
  PushMouseButton(1, true);
  PushKeyRecord(57, true);
  input_.Update();
  ASSERT_EQ(input_.GetPressedKey(&code, name, sizeof name), 1);
  EXPECT_EQ(code, 57);  // keys are searched before the mouse
  EXPECT_STREQ(name, "Space");
}

TEST(InputScanCodes, SdlKeysMapToTheGamesCodes) {
  struct Case {
    int sdl;
    u32 code;
  } cases[] = {{41, 1}, {45, 12}, {46, 13}, {40, 28}, {44, 57}, {68, 87},
               {82, 200}, {80, 203}, {79, 205}, {81, 208}, {4, 30}, {29, 44}, {0, 0}};
  for (const Case &c : cases) EXPECT_EQ(ScanCodeFromSdl(c.sdl), c.code) << c.sdl;
}
