// Cameras and camera scripts without a display: the matrices against values
// worked out by hand, timed moves and turns on the game-step stopwatch,
// script files and script lists (good and bad), editing, and playback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "Engine/graphics/Camera.h"
#include "Engine/graphics/Graphics.h"
#include "Engine/graphics/CameraScript.h"
#include "Engine/graphics/CameraScriptList.h"
#include "Engine/util/Timer.h"
#include "support/content_fixture.h"

namespace {

// Compares each component within an absolute tolerance, 1e-4 by default, so positions reached
// after many float steps still match values worked out by hand.
void ExpectVec(const Vec3 &v, f32 x, f32 y, f32 z, f32 tolerance = 1e-4f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// Walks all sixteen entries row by row and returns false at the first NaN or infinity; used to
// show that degenerate lens or look inputs never poison a matrix.
bool Finite(const Mat4 &m) {
  for (const auto &row : m.m)
    for (f32 v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

// Runs `steps` game steps, updating the camera once per step as the frame does.
void Steps(Ccamera &camera, int steps) {
  // The frame counter is advanced before Update, so after N calls the camera has seen exactly N
  // elapsed steps; an Update with no step in between moves nothing.
  for (int i = 0; i < steps; ++i) {
    IncrementFrameCount();
    camera.Update();
  }
}

// The flags that say what the camera does, without the matrix bookkeeping.
u32 Behaviour(const Ccamera &camera) {
  // Masks out kViewStale and kProjectionStale so a before/after comparison around a script is not
  // upset by matrices that merely need rebuilding.
  return camera.GetFlags() & ~(Ccamera::kViewStale | Ccamera::kProjectionStale);
}

// Every waypoint built here faces +z and says it has both a position and a direction. A second is
// 60 steps in these tests: a 1.0 second move is a quarter done after 15 steps.
Waypoint Point(f32 x, f32 y, f32 z, i32 next, f64 seconds = 1.0) {
  Waypoint w;
  w.pos = Vec3(x, y, z);
  w.dir = Vec3(0, 0, 1);
  w.nextWaypoint = next;
  w.seconds = seconds;
  w.flags = Waypoint::kHasPosition | Waypoint::kHasDirection;
  return w;
}

// A script of these waypoints chained in order, the last leading to `end`.
void Chain(CcameraScript &script, std::vector<Waypoint> points, i32 end) {
  // Only the first waypoint's link is read: an empty script keeps it as given, and each later
  // insert after the current last passes that end link on. With end -1, three points give links
  // {1, 2, -1}; with end 0, two points give {1, 0}.
  script.Clear();
  points.front().nextWaypoint = end;
  // Inserting at count - 1, or at 0 while empty, puts each waypoint after the current last one.
  for (const Waypoint &w : points) script.InsertWaypoint(script.GetWaypointCount() ? script.GetWaypointCount() - 1 : 0, w);
}

// GetWaypoint returns 0 once the index passes the count, which ends the loop; an empty script
// gives an empty vector.
std::vector<i32> Links(const CcameraScript &s) {
  std::vector<i32> links;
  Waypoint w;
  for (u32 i = 0; s.GetWaypoint(i, &w); ++i) links.push_back(w.nextWaypoint);
  return links;
}

// A script file: a header and one waypoint block per body.
std::string ScriptText(const std::string &header, const std::vector<std::string> &waypoints) {
  // Each body goes in its own waypoint block, so a vector of n bodies declares n waypoints in the
  // order given.
  std::string text = "<header>\n" + header + "\n</header>\n";
  for (const std::string &w : waypoints) text += "<waypoint>\n" + w + "\n</waypoint>\n";
  return text;
}

// Every box shown, as "caption: text".
std::vector<std::string> Errors(std::initializer_list<std::string> texts) {
  // An empty list gives an empty vector, which is how the cases say that no box at all was shown.
  std::vector<std::string> out;
  for (const std::string &t : texts) out.push_back("ERROR: " + t);
  return out;
}

// Runs the test from another folder, as the game runs from its run folder.
class WorkingDir {
 public:
  // The old folder is saved before switching, and the destructor restores it. A failing ASSERT
  // that leaves the test early still puts the folder back for the tests that follow.
  explicit WorkingDir(const std::filesystem::path &dir) : old(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDir() { std::filesystem::current_path(old); }

 private:
  std::filesystem::path old;
};

class CameraTest : public ::testing::Test {
 protected:
  // Each test starts its step count from zero, so timed moves are measured only from the steps
  // that test makes.
  void SetUp() override { ResetFrameCount(); }
};

}  // namespace

TEST_F(CameraTest, ViewAndProjectionAreLeftHandedAndFollowTheCamera) {
  // A new camera is off until Enable is called.
  Ccamera camera;
  EXPECT_EQ(camera.IsActive(), 0u);
  camera.SetPosition({0, 0, -10}, 1);
  // A direction of length 5 is stored at unit length.
  camera.SetDirection({0, 0, 5}, 1);
  ExpectVec(camera.GetDirection(), 0, 0, 1);
  Mat4 view = camera.GetViewMatrix();
  // The camera stands 10 behind the world origin looking along +z, so the origin lies 10 ahead in
  // view space; x and y carry over unchanged.
  ExpectVec(Vec3TransformCoord({0, 0, 0}, view), 0, 0, 10);
  ExpectVec(Vec3TransformCoord({1, 2, 0}, view), 1, 2, 10);

  // Looking along +x with y up, +z lies to the left.
  camera.SetPosition({2, 0, 0}, 1);
  camera.SetDirection({1, 0, 0}, 1);
  view = camera.GetViewMatrix();
  // Five units ahead along +x gives view z 5, and one unit towards world +z lands at view x -1: in
  // this left-handed view, +z is on the left.
  ExpectVec(Vec3TransformCoord({7, 0, 0}, view), 0, 0, 5);
  ExpectVec(Vec3TransformCoord({2, 0, 1}, view), -1, 0, 0);
  // The zoom is not part of either matrix.
  const Mat4 before = camera.GetProjectionMatrix();
  camera.SetZoom(3);
  const Mat4 after = camera.GetProjectionMatrix();
  // A byte compare of the whole matrix shows SetZoom leaves the projection untouched.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

  // 90 degrees, 4:3, near 1, far 101.
  camera.SetFov(kPi / 2);
  camera.SetAspect(4.0f / 3.0f);
  // Both calls must succeed before the entries are read, since a near plane set beyond the far one
  // is refused.
  ASSERT_EQ(camera.SetFar(101), 1u);
  ASSERT_EQ(camera.SetNear(1), 1u);
  const Mat4 proj = camera.GetProjectionMatrix();
  // With a 90 degree fov the half-angle cotangent is 1: m[0][0] = 1 / (4/3) = 0.75 and m[1][1] =
  // 1. Depth scales by f/(f-n) = 101/100 = 1.01 and offsets by -n*f/(f-n) = -1.01. The w column
  // takes z (m[2][3] = 1), so the far plane maps to depth 1.
  EXPECT_NEAR(proj.m[0][0], 0.75f, 1e-5f);
  EXPECT_NEAR(proj.m[1][1], 1.0f, 1e-5f);
  EXPECT_NEAR(proj.m[2][2], 1.01f, 1e-5f);
  EXPECT_NEAR(proj.m[3][2], -1.01f, 1e-5f);
  EXPECT_EQ(proj.m[2][3], 1.0f);
  ExpectVec(Vec3TransformCoord({0, 0, 101}, proj), 0, 0, 1);
}

TEST_F(CameraTest, LensValuesThatMakeNoPictureAreRefusedOrIgnored) {
  Ccamera camera;
  camera.SetFar(100);
  camera.SetNear(1);
  struct Case {
    const char *what;
    bool nearCall;
    f32 value;
    u32 result;
    f32 nearAfter, farAfter;
  } cases[] = {
      {"near beyond far", true, 150, 0, 1, 100},
      {"far before near", false, 0.5f, 0, 1, 100},
      {"near on far", true, 100, 1, 100, 100},
      {"far further", false, 2000, 1, 100, 2000},
  };
  // The cases run in order on the same camera, so each starts from the planes the one before left.
  // A refused call returns 0 and changes neither plane, and a near plane equal to the far plane is
  // accepted.
  for (const Case &c : cases) {
    const u32 r = c.nearCall ? camera.SetNear(c.value) : camera.SetFar(c.value);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(camera.GetNear(), c.nearAfter) << c.what;
    EXPECT_EQ(camera.GetFar(), c.farAfter) << c.what;
  }

  // A camera with no aspect yet, or a zero look direction, gives no NaN.
  Ccamera fresh;
  fresh.SetFov(1.0f);
  EXPECT_TRUE(Finite(fresh.GetProjectionMatrix()));
  fresh.SetAspect(1.0f);
  // Once the aspect is set, m[1][1] is the cotangent of half the 1.0 fov, that is 1 / tan(0.5).
  EXPECT_NEAR(fresh.GetProjectionMatrix().m[1][1], 1.0f / std::tan(0.5f), 1e-5f);
  fresh.SetPosition({1, 2, 3}, 1);
  EXPECT_TRUE(Finite(fresh.GetViewMatrix()));
}

TEST_F(CameraTest, TimedMovesAndTurnsRunOnGameStepsNotMilliseconds) {
  Ccamera camera;
  camera.SetDirection({0, 0, 1}, 1);
  // The move takes 1.0 second (60 steps), the turn 0.5 (30 steps) and the fov change 1.0, all
  // counted in steps.
  camera.MoveTo({60, 0, 30}, 1.0, 0);
  camera.TurnTo({1, 0, 0}, 0.5);
  camera.ChangeFov(1.0f, 1.0);
  // However long a frame takes, nothing moves until a game step has passed.
  camera.Update();
  ExpectVec(camera.GetPosition(), 0, 0, 0);

  Steps(camera, 15);
  // 15 of the move's 60 steps is a quarter of (60, 0, 30). The same 15 steps are half the turn,
  // and the direction halfway from +z to +x comes out as (h, 0, h) with h = sqrt(0.5). That is a
  // point on the arc at unit length, not the straight-line midpoint (0.5, 0, 0.5).
  ExpectVec(camera.GetPosition(), 15, 0, 7.5f);
  const f32 h = std::sqrt(0.5f);
  ExpectVec(camera.GetDirection(), h, 0, h);
  EXPECT_NE(camera.GetFlags() & Ccamera::kTurning, 0u);

  Steps(camera, 15);
  ExpectVec(camera.GetDirection(), 1, 0, 0);
  EXPECT_EQ(camera.GetFlags() & Ccamera::kTurning, 0u);  // the turn has ended
  Steps(camera, 30);
  ExpectVec(camera.GetPosition(), 60, 0, 30);
  EXPECT_EQ(camera.GetFlags() & (Ccamera::kMoving | Ccamera::kChangingFov), 0u);
  // The fov has changed, yet with no aspect set the projection is still the identity, whose
  // m[2][3] is 0.
  EXPECT_EQ(camera.GetProjectionMatrix().m[2][3], 0.0f);  // no aspect yet: still the identity
  // Extra steps after a move has finished do not carry the camera past its target.
  Steps(camera, 30);
  ExpectVec(camera.GetPosition(), 60, 0, 30);

  // A move that is cancelled stops where it stands.
  camera.MoveTo({0, 0, 0}, 1.0, 0);
  // Halfway through this 60-step move back to the origin the camera is at (30, 0, 15). Setting it
  // to the position it already has cancels the move, and 60 more steps leave it there.
  Steps(camera, 30);
  camera.SetPosition(camera.GetPosition(), 1);
  Steps(camera, 60);
  ExpectVec(camera.GetPosition(), 30, 0, 15);
}

TEST_F(CameraTest, TurnsThatHaveNoPlaneStayUnitLength) {
  struct Case {
    const char *what;
    Vec3 from, to, halfway, end;
  } cases[] = {
      {"same direction", {0, 0, 1}, {0, 0, 3}, {0, 0, 1}, {0, 0, 1}},
      {"opposite, level", {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 0, -1}},
      {"opposite, straight up", {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, -1, 0}},
      {"towards nothing", {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
  };
  for (const Case &c : cases) {
    // SetUp runs once per test, so each case resets the counter itself to time its own turn from
    // zero.
    ResetFrameCount();
    Ccamera camera;
    camera.SetDirection(c.from, 1);
    camera.TurnTo(c.to, 1.0);
    Steps(camera, 30);
    SCOPED_TRACE(c.what);
    // A turn between opposite directions is halfway at a perpendicular: +x for a level turn, +z
    // for a turn from straight up to straight down. A turn to the same direction keeps it, and a
    // turn towards a zero vector leaves the direction where it was.
    ExpectVec(camera.GetDirection(), c.halfway.x, c.halfway.y, c.halfway.z);
    EXPECT_NEAR(Vec3Length(camera.GetDirection()), 1.0f, 1e-5f);
    Steps(camera, 30);
    ExpectVec(camera.GetDirection(), c.end.x, c.end.y, c.end.z);
    EXPECT_TRUE(Finite(camera.GetViewMatrix()));
  }
}

TEST_F(CameraTest, ScriptFileLoadsWhatSaveWrites) {
  fixture::ScratchDir dir("brind_camera_save");
  CcameraScript script;
  // Each insert goes after the index given, so the three waypoints sit in the order (0,10,-50),
  // (40,10,0), (0,20,50).
  script.InsertWaypoint(0, Point(0, 10, -50, 0, 2.0));
  script.InsertWaypoint(0, Point(40, 10, 0, 0, 1.5));
  script.InsertWaypoint(1, Point(0, 20, 50, 0, 0.25));
  // A last argument of 1 makes the last waypoint lead back to 0, so the links are {1, 2, 0}; with
  // 0 the last link is -1.
  ASSERT_EQ(script.Save(dir.Path("loop.txt").c_str(), "FlyBy", 1), 1u);
  ASSERT_EQ(script.Save(dir.Path("once.txt").c_str(), "FlyBy", 0), 1u);

  CcameraScript loaded;
  ASSERT_EQ(loaded.Load(dir.Path("loop.txt").c_str()), 1u);
  EXPECT_STREQ(loaded.GetName(), "FlyBy");
  EXPECT_EQ(loaded.GetVersion(), 1);
  EXPECT_EQ(Links(loaded), (std::vector<i32>{1, 2, 0}));
  Waypoint w;
  ASSERT_EQ(loaded.GetWaypoint(2, &w), 1u);
  ExpectVec(w.pos, 0, 20, 50);
  EXPECT_DOUBLE_EQ(w.seconds, 0.25);
  // Only position and direction flags come back, since those are the only values the file holds.
  EXPECT_EQ(w.flags, Waypoint::kHasPosition | Waypoint::kHasDirection);
  ASSERT_EQ(loaded.Load(dir.Path("once.txt").c_str()), 1u);
  EXPECT_EQ(Links(loaded), (std::vector<i32>{1, 2, -1}));

  // The file is written exactly so.
  std::FILE *f = std::fopen(dir.Path("once.txt").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  // Every written line ends in a space before its newline, and times have three decimals.
  const std::string head =
      "<header> \nversion = 1 \nscriptName = FlyBy \n</header> \n\n\n<waypoint> \nIndex = 0 \n"
      "NextWayPoint = 1 \nSeconds = 2.000 \n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("NextWayPoint = -1 \nSeconds = 0.250 \nPosX = 0.000 \nPosY = 20.000 \n"
                      "PosZ = 50.000 \nDirX = 0.000 \nDirY = 0.000 \nDirZ = 1.000 \n</waypoint> \n \n"),
            std::string::npos);

  // A folder that does not exist cannot be written to.
  fixture::BoxRecorder boxes;
  // A failed save returns 0 and shows exactly one error box.
  EXPECT_EQ(script.Save(dir.Path("no/such/folder/x.txt").c_str(), "x", 0), 0u);
  EXPECT_EQ(boxes.boxes, Errors({"Could not save camera script"}));
}

TEST_F(CameraTest, ScriptFilesAreReadOrRefusedWithTheirMessage) {
  fixture::ScratchDir dir("brind_camera_load");
  // The smallest waypoint body that loads: the three keys every waypoint needs.
  const std::string full = "index = 0 nextwaypoint = -1 seconds = 1";
  const std::string name63(63, 'n'), name64(64, 'n');
  struct Case {
    const char *what;
    std::string text;
    // A case with a message must show exactly that one box; a null message means the load fails
    // and no box is shown.
    const char *message;  // "" loads; null fails without a message of its own
    const char *name = nullptr;
  } cases[] = {
      {"keys in any case, extras", ScriptText("Version = 3 NAME = Intro",
                                             {"INDEX = 0 NextWayPoint = -1 SECONDS = 2.5 PosX = 1 "
                                              "zoom = 2 FOV = 0.5 aspect = 1.5 numspins = 1 "
                                              "colour = red"}),
       "", "Intro"},
      {"last header pair names the script", ScriptText("name = Intro version = 7", {full}), "", "7"},
      {"name of 63 characters", ScriptText("name = " + name63, {full}), "", name63.c_str()},
      {"name of 64 characters", ScriptText("name = " + name64, {full}), "Problems Reading from script file"},
      {"no index", ScriptText("name = a", {"nextwaypoint = -1 seconds = 1"}),
       "You must specify a NextWayPoint, when declaring a waypoint"},
      {"no successor", ScriptText("name = a", {"index = 0 seconds = 1"}),
       "You must specify a NextWayPoint, when declaring a waypoint"},
      {"file ends after the tag", "<header> name = a </header>\n<waypoint>",
       "You must specify a NextWayPoint, when declaring a waypoint"},
      {"no seconds", ScriptText("name = a", {"index = 0 nextwaypoint = -1"}),
       "You must specify Seconds, when declaring a waypoint"},
      {"index beyond the count", ScriptText("name = a", {full, "index = 2 nextwaypoint = -1 seconds = 1"}),
       nullptr},
      {"negative index", ScriptText("name = a", {"index = -1 nextwaypoint = -1 seconds = 1"}), nullptr},
      {"successor names no waypoint", ScriptText("name = a", {"index = 0 nextwaypoint = 1 seconds = 1"}),
       nullptr},
      {"seconds not a number", ScriptText("name = a", {"index = 0 nextwaypoint = -1 seconds = soon"}),
       "Problems Reading from script file"},
      {"position not finite", ScriptText("name = a", {full + " posx = inf"}),
       "Problems Reading from script file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("script.txt", c.text);
    fixture::BoxRecorder boxes;
    CcameraScript script;
    const u32 ok = script.Load(dir.Path("script.txt").c_str());
    // An empty message means the load must succeed; continue skips the failure checks, which would
    // not hold here.
    if (c.message && !*c.message) {
      ASSERT_EQ(ok, 1u);
      EXPECT_TRUE(boxes.boxes.empty());
      EXPECT_STREQ(script.GetName(), c.name);
      EXPECT_EQ(script.GetWaypointCount(), 1u);
      continue;
    }
    EXPECT_EQ(ok, 0u);
    // A refused file leaves the script with no waypoints at all, even when some blocks before the
    // fault were good.
    EXPECT_EQ(script.GetWaypointCount(), 0u);
    EXPECT_EQ(boxes.boxes, c.message ? Errors({c.message}) : Errors({}));
  }

  // Values read into a waypoint, and the flags they raise.
  dir.Write("script.txt", cases[0].text);
  CcameraScript script;
  ASSERT_EQ(script.Load(dir.Path("script.txt").c_str()), 1u);
  EXPECT_EQ(script.GetVersion(), 3);
  Waypoint w;
  ASSERT_EQ(script.GetWaypoint(0, &w), 1u);
  // PosX alone raises kHasPosition and no direction flag appears. Spins, zoom, fov and aspect each
  // raise their own flag, and the unknown colour key raises none.
  EXPECT_EQ(w.flags, Waypoint::kHasPosition | Waypoint::kHasSpins | Waypoint::kHasZoom | Waypoint::kHasFov |
                         Waypoint::kHasAspect);
  EXPECT_FLOAT_EQ(w.aspect, 1.5f);
  EXPECT_EQ(w.nextWaypoint, -1);

  fixture::BoxRecorder boxes;
  const std::string missing = dir.Path("missing.txt");
  EXPECT_EQ(script.Load(missing.c_str()), 0u);
  // The box for a missing file names the path exactly as it was passed.
  EXPECT_EQ(boxes.boxes, Errors({"Could not open file " + missing}));
}

TEST_F(CameraTest, EditingKeepsEveryLinkOnItsWaypoint) {
  CcameraScript script;
  // An empty script has nothing to delete and takes an insert only at index 0.
  EXPECT_EQ(script.DeleteWaypoint(0), 0u);
  EXPECT_EQ(script.InsertWaypoint(3, Point(0, 0, 0, -1)), 0u);
  ASSERT_EQ(script.InsertWaypoint(0, Point(0, 0, 0, -1)), 1u);  // an empty script takes its first
  script.InsertWaypoint(0, Point(1, 0, 0, 0));
  script.InsertWaypoint(1, Point(2, 0, 0, 0));
  EXPECT_EQ(Links(script), (std::vector<i32>{1, 2, -1}));

  // In the middle of a chain: the end stays the end.
  ASSERT_EQ(script.InsertWaypoint(1, Point(9, 0, 0, 0)), 1u);
  EXPECT_EQ(Links(script), (std::vector<i32>{1, 2, 3, -1}));
  Waypoint w;
  script.GetWaypoint(2, &w);
  EXPECT_EQ(w.pos.x, 9.0f);
  ASSERT_EQ(script.DeleteWaypoint(2), 1u);
  EXPECT_EQ(Links(script), (std::vector<i32>{1, 2, -1}));
  // The last one goes: the one before it now ends the script.
  ASSERT_EQ(script.DeleteWaypoint(2), 1u);
  EXPECT_EQ(Links(script), (std::vector<i32>{1, -1}));
  // Index 2 no longer exists once the script is down to two waypoints.
  EXPECT_EQ(script.DeleteWaypoint(2), 0u);

  // A loop stays a loop when its last waypoint gets a follower.
  CcameraScript loop;
  loop.InsertWaypoint(0, Point(0, 0, 0, 0));
  loop.InsertWaypoint(0, Point(1, 0, 0, 0));
  loop.InsertWaypoint(1, Point(2, 0, 0, 0));
  ASSERT_EQ(Links(loop), (std::vector<i32>{1, 2, 0}));
  loop.InsertWaypoint(2, Point(3, 0, 0, 0));
  EXPECT_EQ(Links(loop), (std::vector<i32>{1, 2, 3, 0}));
  // Deleting the first waypoint of the loop {1, 2, 3, 0} renumbers the rest and keeps the loop:
  // {1, 2, 0}.
  loop.DeleteWaypoint(0);
  EXPECT_EQ(Links(loop), (std::vector<i32>{1, 2, 0}));
}

TEST_F(CameraTest, ScriptListLoadsEveryBlockAndStopsAtTheFirstFault) {
  fixture::ScratchDir dir("brind_camera_list");
  const std::string script = ScriptText("scriptName = %s", {"index = 0 nextwaypoint = -1 seconds = 1"});
  auto named = [&](const char *name) {
    std::string s = script;
    // Replaces the %s placeholder with the given name, so each file differs only in its
    // scriptName.
    return s.replace(s.find("%s"), 2, name);
  };
  dir.Write("scripts/one.txt", named("Alpha"));
  dir.Write("scripts/deep/two.txt", named("Beta"));
  dir.Write("three.txt", named("Gamma"));
  // The list mixes a comment line, upper-case tags and keys, and CRLF line ends. three.txt is
  // written at the root and listed under path root, so that path resolves to the run folder.
  const std::string good =
      "// the game's scripts\n<script>\npath = scripts\nfilename = one.txt\n</script>\n"
      "<SCRIPT>\r\nPATH = scripts/deep\r\nFILENAME = two.txt\r\n</SCRIPT>\r\n"
      "<script>\npath = root\nfilename = three.txt\n</script>\n";
  // One character over kMaxPathPart, which the reader refuses as a whole list.
  const std::string longName(CcameraScriptList::kMaxPathPart + 1, 'x');
  struct Case {
    const char *what;
    std::string list;
    u32 result;
    std::vector<std::string> messages;
    u32 loaded;
  } cases[] = {
      {"three scripts", good, 1, {}, 3},
      {"empty", "", 0, {"Error reading file"}, 0},
      {"block never closed", "<script>\npath = scripts\nfilename = one.txt\n", 0,
       {"Error found in file while reading script info"}, 0},
      {"a script that is not there", good + "<script>\npath = scripts\nfilename = gone.txt\n</script>\n", 0,
       {"Could not open file scripts/gone.txt", "Could not load script scripts/gone.txt"}, 3},
      {"a name too long", "<script>\npath = scripts\nfilename = " + longName + "\n</script>\n", 0,
       {"Problems Reading scripts info"}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("scripts/gamescripts.txt", c.list);
    // Script paths in the list are relative to the run folder.
    WorkingDir run(dir.root);
    fixture::BoxRecorder boxes;
    CcameraScriptList list;
    EXPECT_EQ(list.LoadScriptList("scripts", "gamescripts.txt"), c.result);
    std::vector<std::string> expected;
    for (const std::string &m : c.messages) expected.push_back("ERROR: " + m);
    EXPECT_EQ(boxes.boxes, expected);
    EXPECT_EQ(list.GetCount(), c.loaded);
    if (c.loaded == 3) {
      // FindScript matches names in any letter case and returns null for a name that is not in the
      // list.
      EXPECT_STREQ(list.FindScript("BETA")->GetName(), "Beta");
      EXPECT_NE(list.FindScript("gamma"), nullptr);
      EXPECT_EQ(list.FindScript("Delta"), nullptr);
    }
  }

  WorkingDir run(dir.root);
  fixture::BoxRecorder boxes;
  CcameraScriptList list;
  EXPECT_EQ(list.LoadScriptList("nowhere", "gamescripts.txt"), 0u);
  // The box shows the folder and file joined with a slash.
  EXPECT_EQ(boxes.boxes, Errors({"Could not open file nowhere/gamescripts.txt"}));
}

TEST_F(CameraTest, ScriptFliesItsLegsAndFinishesWhereItEnds) {
  CcameraScript script;
  // Only the last waypoint faces +x, so the final leg turns the camera as well as moving it.
  Waypoint last = Point(60, 0, 60, 0, 0.5);
  last.dir = Vec3(1, 0, 0);
  Chain(script, {Point(0, 0, 0, 0, 0.5), Point(60, 0, 0, 0, 1.0), last}, -1);
  ASSERT_EQ(Links(script), (std::vector<i32>{1, 2, -1}));

  Ccamera camera;
  camera.Enable(1);
  camera.SetPosition({5, 5, 5}, 1);
  camera.SetDirection({0, 0, 1}, 1);
  const u32 before = Behaviour(camera);
  // PlayScript returns 0 while no script is attached.
  EXPECT_EQ(camera.PlayScript(1.0), 0u);  // nothing attached
  camera.SetScript(&script);
  ASSERT_EQ(camera.PlayScript(1.0), 1u);
  EXPECT_EQ(camera.IsScriptPlaying(), 1u);

  camera.Update();  // no step yet: the camera stands where it was
  ExpectVec(camera.GetPosition(), 5, 5, 5);
  // The first waypoint is reached on the very first step even though its own seconds are 0.5.
  // After that, the leg from 0 to 1 takes waypoint 1's 1.0 second, or 60 steps.
  Steps(camera, 1);  // the first leg takes no time at all
  ExpectVec(camera.GetPosition(), 0, 0, 0);
  Steps(camera, 30);
  ExpectVec(camera.GetPosition(), 30, 0, 0);
  Steps(camera, 30);
  ExpectVec(camera.GetPosition(), 60, 0, 0);
  EXPECT_EQ(camera.GetCurrentWaypoint(), 1u);
  EXPECT_EQ(camera.GetNextWaypoint(), 2u);
  Steps(camera, 15);
  // Leg 1 to 2 takes waypoint 2's 0.5 second (30 steps); after 15 steps the position and the turn
  // to +x are both halfway.
  ExpectVec(camera.GetPosition(), 60, 0, 30);
  const f32 h = std::sqrt(0.5f);
  ExpectVec(camera.GetDirection(), h, 0, h);
  EXPECT_EQ(camera.IsScriptFinished(), 0u);
  Steps(camera, 15);
  EXPECT_EQ(camera.IsScriptFinished(), 1u);
  EXPECT_EQ(camera.IsScriptPlaying(), 0u);
  // At the end of the script the camera's behaviour flags are what they were before it played, and
  // it keeps the last waypoint's pose.
  EXPECT_EQ(Behaviour(camera), before);
  ExpectVec(camera.GetPosition(), 60, 0, 60);
  ExpectVec(camera.GetDirection(), 1, 0, 0);
  Steps(camera, 60);
  ExpectVec(camera.GetPosition(), 60, 0, 60);

  // Played again, it starts over from the camera's pose and is not finished.
  ASSERT_EQ(camera.PlayScript(1.0), 1u);
  EXPECT_EQ(camera.IsScriptFinished(), 0u);
  Steps(camera, 1);
  // Playing again restarts at waypoint 0, which the camera again jumps to on the first step.
  ExpectVec(camera.GetPosition(), 0, 0, 0);
  Steps(camera, 30);
  ExpectVec(camera.GetPosition(), 30, 0, 0);
  Steps(camera, 60);
  EXPECT_EQ(camera.IsScriptFinished(), 1u);
}

TEST_F(CameraTest, LoopingScriptPlaysOnAndPausingHoldsTheLeg) {
  CcameraScript script;
  Chain(script, {Point(0, 0, 0, 0, 1.0), Point(0, 0, 60, 0, 1.0)}, 0);
  ASSERT_EQ(Links(script), (std::vector<i32>{1, 0}));
  Ccamera camera;
  camera.SetScript(&script);
  camera.PlayScript(0);
  // After the jump to waypoint 0, each lap is 120 steps: 60 out to z = 60 and 60 back along the
  // link to 0.
  Steps(camera, 1);
  for (int lap = 0; lap < 5; ++lap) {
    Steps(camera, 30);
    ExpectVec(camera.GetPosition(), 0, 0, 30);
    Steps(camera, 30);
    ExpectVec(camera.GetPosition(), 0, 0, 60);
    Steps(camera, 30);
    ExpectVec(camera.GetPosition(), 0, 0, 30);
    Steps(camera, 30);
    ExpectVec(camera.GetPosition(), 0, 0, 0);
  }
  EXPECT_EQ(camera.IsScriptPlaying(), 1u);
  EXPECT_EQ(camera.IsScriptFinished(), 0u);

  Steps(camera, 15);
  ExpectVec(camera.GetPosition(), 0, 0, 15);
  camera.PauseScript();
  Steps(camera, 100);
  // While paused, steps pass without moving the camera along the leg.
  ExpectVec(camera.GetPosition(), 0, 0, 15);
  ASSERT_EQ(camera.PlayScript(5.0), 1u);  // resumes; the leg keeps its length
  Steps(camera, 15);
  // The 5.0 passed on resume does not change the leg already under way: the remaining 45 of its 60
  // steps still carry the camera from z = 15 to 60.
  ExpectVec(camera.GetPosition(), 0, 0, 30);
  Steps(camera, 30);
  ExpectVec(camera.GetPosition(), 0, 0, 60);

  // Stopping gives the flags back; a paused script stops too.
  camera.PauseScript();
  EXPECT_EQ(camera.StopScript(), 1u);
  EXPECT_EQ(camera.IsScriptPlaying(), 0u);
  // A second stop with nothing playing returns 0, and the camera then stays where the script left
  // it.
  EXPECT_EQ(camera.StopScript(), 0u);
  Steps(camera, 30);
  ExpectVec(camera.GetPosition(), 0, 0, 60);
}

TEST_F(CameraTest, ScriptsAreFoundByNameAndSteppedThroughForEditing) {
  fixture::ScratchDir dir("brind_camera_named");
  dir.Write("scripts/a.txt", ScriptText("scriptName = Tour", {"index = 0 nextwaypoint = 1 seconds = 1",
                                                             "index = 1 nextwaypoint = 2 seconds = 1",
                                                             "index = 2 nextwaypoint = 0 seconds = 1"}));
  dir.Write("scripts/list.txt", "<script>\npath = scripts\nfilename = a.txt\n</script>\n");
  WorkingDir run(dir.root);
  CcameraScriptList list;
  ASSERT_EQ(list.LoadScriptList("scripts", "list.txt"), 1u);

  Ccamera camera;
  fixture::BoxRecorder boxes;
  EXPECT_EQ(camera.SetScriptByName(list, "nothere"), 0u);
  // The name is found in any letter case; an unknown name shows a box, leaves no script attached
  // and the name reads NONE.
  EXPECT_EQ(boxes.boxes, Errors({"Could not find script nothere "}));
  EXPECT_EQ(camera.GetScript(), nullptr);
  EXPECT_STREQ(camera.GetScriptName(), "NONE");
  EXPECT_EQ(camera.PlayScript(1.0), 0u);

  ASSERT_EQ(camera.SetScriptByName(list, "TOUR"), 1u);
  EXPECT_STREQ(camera.GetScriptName(), "Tour");
  struct Move {
    bool next;
    u32 result, c, n;
  } moves[] = {
      {false, 0, 0, 0}, {true, 1, 0, 1}, {true, 1, 1, 2}, {true, 1, 2, 0},
      {true, 0, 2, 0},  {false, 1, 1, 2}, {false, 1, 0, 1}, {false, 0, 0, 1},
  };
  for (const Move &m : moves) {
    EXPECT_EQ(m.next ? camera.NextWaypoint() : camera.PreviousWaypoint(), m.result);
    EXPECT_EQ(camera.GetCurrentWaypoint(), m.c);
    EXPECT_EQ(camera.GetNextWaypoint(), m.n);
  }
}

TEST_F(CameraTest, ShippedScriptsLoadAndTheIntrosFinishInView) {
  WorkingDir run(BRIND_SOURCE_DIR "/assets");
  fixture::BoxRecorder boxes;
  CcameraScriptList list;
  ASSERT_EQ(list.LoadScriptList("scripts", "gamescripts.txt"), 1u);
  EXPECT_TRUE(boxes.boxes.empty());

  for (const char *name : {"instantintro", "circuitintro"}) {
    SCOPED_TRACE(name);
    CcameraScript *script = list.FindScript(name);
    ASSERT_NE(script, nullptr);
    Ccamera camera;
    camera.SetPosition({0, 2, 0}, 1);  // where the client puts camera 1 before the intro
    camera.SetDirection({-1, 0, -1}, 1);
    camera.SetScript(script);
    camera.PlayScript(0);
    int steps = 0;
    // The cap is 60 seconds at 60 steps a second, so a script that never finishes fails the length
    // checks instead of hanging the test.
    while (!camera.IsScriptFinished() && steps < 60 * 60) {
      Steps(camera, 1);
      ++steps;
      // Above the floor, inside the sky, never looking straight up or down.
      const Vec3 p = camera.GetPosition(), d = camera.GetDirection();
      // The shipped intros must stay above y = 5, within 400 of the origin in |x| + |z|, and never
      // look straight up or down.
      ASSERT_GT(p.y, 5.0f) << steps;
      ASSERT_LT(std::fabs(p.x) + std::fabs(p.z), 400.0f) << steps;
      ASSERT_LT(std::fabs(d.y), 0.9f) << steps;
      ASSERT_TRUE(Finite(camera.GetViewMatrix())) << steps;
    }
    // Long enough to see the arena, short enough not to keep anyone waiting.
    EXPECT_GE(steps, 60 * 6);
    EXPECT_LE(steps, 60 * 20);
    EXPECT_EQ(camera.IsScriptFinished(), 1u);
  }

  // The free camera's lap never ends.
  Ccamera camera;
  ASSERT_EQ(camera.SetScriptByName(list, "Script00"), 1u);
  camera.PlayScript(0);
  Steps(camera, 60 * 60);
  EXPECT_EQ(camera.IsScriptPlaying(), 1u);
}

TEST_F(CameraTest, TheFrameDrawsThroughTheActiveCamerasOnly) {
  namespace fs = std::filesystem;
  fixture::ScratchDir dir("brind_camera_frame");
  // Init reads its config and lights and the scripts from the run folder, so copies of them go
  // into the scratch root together with a box model.
  fs::create_directories(dir.root / "GraphicsData");
  for (const char *file : {"graphics.cfg", "DefaultLights.txt"})
    fs::copy_file(fs::path(BRIND_SOURCE_DIR "/assets/GraphicsData") / file, dir.root / "GraphicsData" / file);
  fs::copy(BRIND_SOURCE_DIR "/assets/scripts", dir.root / "scripts", fs::copy_options::recursive);
  dir.Write("Models/box.x", fixture::BoxModel(2, 2, 2));
  WorkingDir run(dir.root);
  fixture::BoxRecorder boxes;
  Cgraphics graphics(GfxBackend::Headless);
  ASSERT_EQ(graphics.Init(0), 1u);
  EXPECT_TRUE(boxes.boxes.empty());
  ASSERT_NE(graphics.FindScript("circuitintro"), nullptr);
  // An index past the last camera gives null, not a camera.
  EXPECT_EQ(graphics.GetCamera(4), nullptr);
  for (i32 i = 0; i < Cgraphics::kCameraCount; ++i) {
    Ccamera *camera = graphics.GetCamera(i);
    EXPECT_EQ(camera->IsActive(), 0u);
    ExpectVec(camera->GetDirection(), 0, 0, 1);
    EXPECT_FLOAT_EQ(camera->GetAspect(), 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(camera->GetNear(), 0.1f);
    EXPECT_FLOAT_EQ(camera->GetFar(), 2000.0f);
    // m[1][1] = 1 is the cotangent of 45 degrees, so every camera starts with a 90 degree fov.
    EXPECT_NEAR(camera->GetProjectionMatrix().m[1][1], 1.0f, 1e-6f);  // 90 degrees
  }

  GfxDevice *device = graphics.GetDevice();
  ASSERT_EQ(graphics.GetModels().LoadModel("Models", "box.x"), 1u);
  C3dObject *ahead = graphics.GetObjects().Create3dObject(0, "box.x", {0, 0, 0}, {0, 0, 1}, {1, 1, 1});
  // The main camera is later placed at z = -20 facing +z, so the box at the origin is ahead of it
  // and the one at z = -60 is behind it.
  C3dObject *behind = graphics.GetObjects().Create3dObject(1, "box.x", {0, 0, -60}, {0, 0, 1}, {1, 1, 1});
  ASSERT_TRUE(ahead && behind);
  graphics.GetObjects().Update3dObjects();

  // No camera on: one clear, no 3D drawn.
  device->ResetStats();
  ASSERT_EQ(graphics.RenderFrame(), 1u);
  EXPECT_EQ(device->GetStats().clears, 1u);
  EXPECT_EQ(graphics.GetFacesDrawn(), 0u);

  Ccamera *main = graphics.GetCamera(1);
  main->Enable(1);
  main->SetPosition({0, 2, -20}, 1);
  ASSERT_EQ(graphics.RenderFrame(), 1u);
  const Mat4 view = main->GetViewMatrix();
  // The frame hands the device exactly the main camera's view matrix.
  EXPECT_EQ(std::memcmp(&device->GetTransform(GfxTransform::View), &view, sizeof view), 0);
  EXPECT_EQ(ahead->IsInView(), 1u);
  EXPECT_EQ(behind->IsInView(), 0u);
  EXPECT_GT(graphics.GetFacesDrawn(), 0u);

  // Cameras 0 and 3 each clear and fill their own target.
  graphics.GetCamera(0)->Enable(1);
  graphics.GetCamera(3)->Enable(1);
  device->ResetStats();
  ASSERT_EQ(graphics.RenderFrame(), 1u);
  // Cameras 0 and 3 add one clear each on top of the main camera's, for 3.
  EXPECT_EQ(device->GetStats().clears, 3u);
  graphics.GetCamera(2)->Enable(1);  // never drawn by the frame
  device->ResetStats();
  ASSERT_EQ(graphics.RenderFrame(), 1u);
  EXPECT_EQ(device->GetStats().clears, 3u);

  // The frame runs the main camera's script: the intro flies as steps pass.
  ASSERT_EQ(main->SetScriptByName(graphics.GetScripts(), "instantintro"), 1u);
  main->PlayScript(0);
  for (int i = 0; i < 30; ++i) {
    // Each frame follows one counted step, so RenderFrame's camera updates move the intro on.
    IncrementFrameCount();
    graphics.RenderFrame();
  }
  EXPECT_GT(main->GetPosition().y, 30.0f);
  EXPECT_EQ(main->IsScriptPlaying(), 1u);
}
