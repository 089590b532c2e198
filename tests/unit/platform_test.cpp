// The platform core: path resolution, the settable clock, the game's random
// generator and message boxes routed to a test handler.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "Platform/clock.h"
#include "Platform/files.h"
#include "Platform/messagebox.h"
#include "Platform/random.h"

namespace fs = std::filesystem;

TEST(ResolvePath, BackslashesAndAnyCaseReachTheFile) {
  fs::path root = fs::temp_directory_path() / "brind_resolve_test";
  fs::remove_all(root);
  fs::create_directories(root / "GraphicsData");
  std::ofstream(root / "GraphicsData" / "DefaultLights.txt") << "x";
  std::string base = root.string();

  struct Case {
    std::string asked;
    bool found;
  } cases[] = {
      {base + "/GraphicsData/DefaultLights.txt", true},
      {base + "\\graphicsdata\\defaultlights.TXT", true},
      {base + "/GRAPHICSDATA/DefaultLights.txt", true},
      {base + "/graphicsdata/missing.txt", false},
  };
  for (const Case &c : cases) {
    FileHandle f = OpenFileHandle(c.asked.c_str(), "rb");
    EXPECT_EQ(f != nullptr, c.found) << c.asked;
  }
  // A file that does not exist yet resolves into the folder that does, so it can be created.
  EXPECT_EQ(ResolvePath((base + "\\graphicsdata\\new.cfg").c_str()), base + "/GraphicsData/new.cfg");
  fs::remove_all(root);
}

TEST(Clock, ManualClockHoldsUntilReleased) {
  SetManualClock(0xFFFFFFF0u);
  EXPECT_EQ(GetMilliseconds(), 0xFFFFFFF0u);
  SetManualClock(5);
  EXPECT_EQ(GetMilliseconds(), 5u);
  ReleaseManualClock();
  EXPECT_LT(GetMilliseconds(), 60u * 60u * 1000u);  // real time since start, not the manual value
}

TEST(Random, FifteenBitRangeAndReproducible) {
  GameSrand(1234);
  int first[16];
  std::set<int> seen;
  for (int i = 0; i < 10000; ++i) {
    int r = GameRand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, GAME_RAND_MAX);
    if (i < 16) first[i] = r;
    seen.insert(r / 1024);
  }
  EXPECT_EQ(seen.size(), 32u);  // the whole range is used
  GameSrand(1234);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(GameRand(), first[i]);
  for (int i = 0; i < 1000; ++i) {
    float v = GameRandRange(-2.0f, 3.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 3.0f);
  }
}

TEST(MessageBox, HandlerRecordsAndAnswers) {
  std::string seen;
  SetMessageBoxHandler([&](const char *caption, const char *text, MessageBoxKind kind) {
    seen = std::string(caption) + "|" + text;
    return kind == MessageBoxKind::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
  });
  EXPECT_EQ(ShowMessageBox("Chassis data not found.", "ERROR"), MessageBoxAnswer::Ok);
  EXPECT_EQ(seen, "ERROR|Chassis data not found.");
  EXPECT_EQ(ShowMessageBox("q", "BRINDLEMOOR ERROR", MessageBoxKind::YesNo), MessageBoxAnswer::Yes);
  SetMessageBoxHandler(nullptr);
  setenv("BRIND_NO_MSGBOX", "1", 1);
  // Without a handler and without a display the box goes to stderr and a question is answered No.
  EXPECT_EQ(ShowMessageBox("q", "c", MessageBoxKind::YesNo), MessageBoxAnswer::No);
}
