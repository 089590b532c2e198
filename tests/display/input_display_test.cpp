// Keys typed at the game's real window (here by xdotool, as a person or a
// test driver types them) reach Cinput through the window's event pump as the
// scan codes the game reads, and typed text only while text entry is on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/input/Input.h"
#include "Platform/clock.h"
#include "Platform/window.h"

namespace {

struct NoSink : WindowEventSink {
  void OnClose() override {}
  void OnChar(u32) override {}
};

struct TextSink : WindowEventSink {
  explicit TextSink(Cinput &input) : input(input) {}
  void OnClose() override {}
  void OnChar(u32 c) override { input.OnChar(c); }
  Cinput &input;
};

bool HaveXdotool() { return std::system("command -v xdotool > /dev/null 2>&1") == 0; }

// This process's window with the given name. The search walks every window
// of the X server, and other tests' windows come and go meanwhile (an X error
// ends that walk), so it is tried again a few times.
std::string FindWindow(const std::string &title) {
  const std::string cmd = "xdotool search --all --onlyvisible --pid " + std::to_string(getpid()) + " --name '^" + title + "$' 2>/dev/null";
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (FILE *out = popen(cmd.c_str(), "r")) {
      char line[64] = {};
      const bool got = std::fgets(line, sizeof line, out) != nullptr;
      pclose(out);
      if (got && line[0] >= '0' && line[0] <= '9') return std::string(line, std::strcspn(line, "\n"));
    }
    usleep(50000);
  }
  return std::string();
}

// Sends keys straight to the window, so other tests' windows on the same X
// server cannot take them by taking the focus.
bool Xdotool(const std::string &window, const std::string &action, const std::string &keys) {
  const std::string cmd = "xdotool " + action + " --window " + window + " " + keys + " > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Pumps and polls until `done` says so or a second has passed.
template <typename Done>
bool PumpUntil(GameWindow &window, WindowEventSink &sink, Cinput &input, bool text, Done done, u32 boundMs = 10000) {
  // Returns as soon as `done`: the bound is for a machine busy with other work.
  const u32 start = GetMilliseconds();
  while (GetMilliseconds() - start < boundMs) {
    window.PumpEvents(sink, text);
    input.Update();
    if (done()) return true;
    usleep(5000);
  }
  return false;
}

// A game window of `title` on the display with the input object on it, its
// first events pumped, and its X id for xdotool; `ok` false when any of it
// failed.
struct WatchedWindow {
  WatchedWindow(const char *title, u32 width, u32 height) : window(GameWindow::Create(title, width, height, false)) {
    if (!window) return;
    input.Init(window.get());  // 0 only says no controller is plugged in
    NoSink none;
    window->PumpEvents(none, false);
    id = FindWindow(title);
    ok = !id.empty();
  }
  std::unique_ptr<GameWindow> window;
  Cinput input;
  std::string id;
  bool ok = false;
};

}  // namespace

TEST(InputDisplay, KeysTypedAtTheWindowReachTheInputObject) {
  if (!std::getenv("DISPLAY") || !HaveXdotool()) GTEST_SKIP() << "needs an X display and xdotool";
  const char *title = "Brindlemoor input check";
  WatchedWindow watched(title, 320, 240);
  ASSERT_TRUE(watched.ok);
  std::unique_ptr<GameWindow> &window = watched.window;
  Cinput &input = watched.input;
  const std::string &id = watched.id;
  NoSink none;

  // Escape, the volume keys and an arrow, as the game's scan codes.
  struct Case {
    const char *key;
    i32 code;
  } cases[] = {{"Escape", 1}, {"minus", 12}, {"equal", 13}, {"Left", 203}};
  for (const Case &c : cases) {
    // Other tests' windows open and close on this X server meanwhile; the
    // focus changes they cause release every held key, by design, and can
    // swallow a press. So a press is tried up to three times.
    bool pressed = false;
    for (int attempt = 0; attempt < 3 && !pressed; ++attempt) {
      ASSERT_TRUE(Xdotool(id, "keydown", c.key)) << c.key;
      pressed = PumpUntil(*window, none, input, false, [&] { return input.CheckState(c.code) == 2; });
      if (!pressed) Xdotool(id, "keyup", c.key);
    }
    EXPECT_TRUE(pressed) << c.key;
    ASSERT_TRUE(Xdotool(id, "keyup", c.key)) << c.key;
    EXPECT_TRUE(PumpUntil(*window, none, input, false, [&] { return input.CheckState(c.code) == 0; })) << c.key;
  }

  // Typed text arrives only while text entry is on; the main loop asks the
  // pump to translate text exactly then.
  TextSink sink(input);
  ASSERT_TRUE(Xdotool(id, "type", "a"));
  // A second for the letter to come and be dropped.
  PumpUntil(*window, sink, input, input.GetTextEntry() != 0, [] { return false; }, 1000);
  EXPECT_STREQ(input.PopCharEvent().text, "EMPTY");
  input.SetTextEntry(1);
  ASSERT_TRUE(Xdotool(id, "type", "b"));
  CharEvent typed{};
  EXPECT_TRUE(PumpUntil(*window, sink, input, input.GetTextEntry() != 0, [&] {
    typed = input.PopCharEvent();
    return std::strcmp(typed.text, "EMPTY") != 0;
  }));
  EXPECT_STREQ(typed.text, "b");
}

// A double click at the window: its second press comes with its count of
// clicks in a row, which the menus look at.
TEST(InputDisplay, ADoubleClickAtTheWindowCountsItsClicks) {
  if (!std::getenv("DISPLAY") || !HaveXdotool()) GTEST_SKIP() << "needs an X display and xdotool";
  const char *title = "Brindlemoor click check";
  WatchedWindow watched(title, 320, 240);
  ASSERT_TRUE(watched.ok);
  std::unique_ptr<GameWindow> &window = watched.window;
  Cinput &input = watched.input;
  const std::string &id = watched.id;
  NoSink none;
  ASSERT_TRUE(Xdotool(id, "click", "--repeat 2 --delay 50 1"));
  // Each press is seen pressed in a step of its own.
  for (u32 clicks : {1u, 2u}) {
    EXPECT_TRUE(PumpUntil(*window, none, input, false, [&] {
      return input.CheckState(1000) == Cinput::kStatePressed && input.GetClickCount(1000) == clicks;
    })) << "press " << clicks;
  }
  EXPECT_FALSE(input.IsClickDown(1000));
}

// A quick double click while the game is in a slow step: the game takes the
// second press in long after the first, yet counts it as the second click
// it was, by the X server's times of the presses.
TEST(InputDisplay, ADoubleClickDuringASlowStepIsStillADoubleClick) {
  if (!std::getenv("DISPLAY") || !HaveXdotool()) GTEST_SKIP() << "needs an X display and xdotool";
  u32 screenW = 0, screenH = 0;
  if (FILE *out = popen("xdotool getdisplaygeometry", "r")) {
    if (std::fscanf(out, "%u %u", &screenW, &screenH) != 2) screenW = screenH = 0;
    pclose(out);
  }
  if (screenW < 1000 || screenH < 800) GTEST_SKIP() << "needs a screen with room beside the other tests' windows";
  const char *title = "Brindlemoor slow click check";
  WatchedWindow watched(title, 160, 120);
  ASSERT_TRUE(watched.ok);
  std::unique_ptr<GameWindow> &window = watched.window;
  Cinput &input = watched.input;
  const std::string &id = watched.id;
  NoSink none;
  // The presses go where the pointer is (as a player's do, with the X
  // server's times): the window goes to the bottom right corner, away from
  // where the other display tests open theirs, and on top.
  const std::string place = "xdotool windowmove --sync " + id + " " + std::to_string(screenW - 170) + " " +
                            std::to_string(screenH - 130) + " windowraise " + id + " mousemove --window " + id +
                            " 80 60 > /dev/null 2>&1";
  ASSERT_EQ(std::system(place.c_str()), 0);
  ASSERT_EQ(std::system("xdotool click --repeat 2 --delay 150 1 > /dev/null 2>&1 &"), 0);
  EXPECT_TRUE(PumpUntil(*window, none, input, false, [&] {
    return input.CheckState(1000) == Cinput::kStatePressed && input.GetClickCount(1000) == 1;
  }));
  // The slow step: nothing is taken in while the second click comes.
  usleep(800000);
  EXPECT_TRUE(PumpUntil(*window, none, input, false, [&] {
    return input.CheckState(1000) == Cinput::kStatePressed && input.GetClickCount(1000) == 2;
  }));
}

TEST(InputDisplay, KeysTranslateToTheLayoutsCharactersWithTheHeldModifiers) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  // The layout is known once a window is open.
  std::unique_ptr<GameWindow> window = GameWindow::Create("Brindlemoor layout check", 160, 120, false);
  ASSERT_NE(window, nullptr);
  Cinput input;
  input.Init(window.get());
  ClearInputRecords();
  struct Case {
    std::vector<u32> held;  // scan codes down before the key is asked
    i32 code;
    int types;
    char out;
  } cases[] = {
      {{}, 30, 1, 'a'},        {{42}, 30, 1, 'A'},      {{54}, 2, 1, '!'},  {{}, 2, 1, '1'},
      {{29}, 30, 1, '\x01'},   {{}, 28, 1, '\r'},       {{}, 14, 1, '\b'},  {{}, 57, 1, ' '},
      {{42}, 53, 1, '?'},      {{}, 203, 0, '\0'},      {{}, 87, 0, '\0'},  {{}, 300, 0, '\0'},
  };
  for (const Case &c : cases) {
    for (u32 key : c.held) PushKeyRecord(key, true);
    input.Update();
    char out = 'x';
    EXPECT_EQ(input.KeyToAscii(c.code, &out), c.types) << c.code;
    EXPECT_EQ(out, c.out) << c.code;
    for (u32 key : c.held) PushKeyRecord(key, false);
    input.Update();
    input.Update();
  }
}
