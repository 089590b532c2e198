// The levels catalogue and the level data reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Game/data/LevelList.h"
#include "Game/data/LevelLoader.h"
#include "Game/world/Grid.h"
#include "Platform/messagebox.h"
#include "unit/support/content_fixture.h"

namespace fs = std::filesystem;

namespace {

using LevelFolder = fixture::DataFolder;

// Records what a level asks of the world and the graphics system.
class RecordingTarget : public ClevelTarget {
 public:
  // The presentation flag decides whether ReadLevel makes the backdrop and 3D object calls; the
  // fill test expects those calls only when it is true.
  explicit RecordingTarget(bool presentation) : presentation(presentation) {}

  bool IsPresentation() const override { return presentation; }
  Cgrid &Grid() override { return grid; }
  void ClearSpawns() override { spawns.clear(); }
  void AddSpawn(const Vec3 &position, const Vec3 &heading) override { spawns.push_back({position, heading}); }
  // Always reports success, so any failure tied to the target comes only from LoadLights. The
  // string keeps the path exactly as ReadLevel built it.
  u32 LoadModelList(const char *path) override {
    calls.push_back(std::string("models ") + path);
    return 1;
  }
  // Returns lightsLoad, which LightsThatFailStopTheLoad sets to 0 to make ReadLevel stop after the
  // lights step.
  u32 LoadLights(const char *folder, const char *file) override {
    calls.push_back(std::string("lights ") + folder + " " + file);
    return lightsLoad;
  }
  void SetBackdrop(const char *sky1, const char *sky2, f32 skySpeed, const char *clouds, f32 cloudsSpeed,
                   const char *horizon) override {
    // Both speeds pass through std::to_string, so expected strings spell them with six decimals,
    // such as 0.500000 and -0.250000.
    calls.push_back(std::string("backdrop ") + sky1 + " " + sky2 + " " + std::to_string(skySpeed) + " " + clouds +
                    " " + std::to_string(cloudsSpeed) + " " + horizon);
  }
  // Only the model, position.x and scale.y are recorded, and the rotation is dropped, so the tests
  // cannot tell objects apart by rotation.
  void Create3dObject(const char *model, const Vec3 &position, const Vec3 &, const Vec3 &scale) override {
    calls.push_back(std::string("object ") + model + " " + std::to_string(position.x) + " " +
                    std::to_string(scale.y));
  }

  struct Spawn {
    Vec3 position, heading;
  };
  bool presentation;
  u32 lightsLoad = 1;
  Cgrid grid;
  // Both lists are appended in the order ReadLevel makes its requests; ClearSpawns empties spawns,
  // but calls is only ever appended to.
  std::vector<Spawn> spawns;
  std::vector<std::string> calls;
};

// The keys are listed in the order ReadLevel requires. HeaderMustComeWholeAndInOrder swaps or cuts
// lines of this text to make each header step fail in turn.
const char *const kHeader =
    "MODEL_FILE = arena_models.txt\n"
    "LEVEL_LIGHTS_PATH = Data\n"
    "LEVEL_LIGHTS_NAME = arena_lights.txt\n"
    "LEVEL_MODEL = arena.x\n"
    "SKY_MODEL1 = sky1.x\n"
    "SKY_MODEL2 = sky2.x\n"
    "SKY_ROT = 0.5\n"
    "CLOUDS_MODEL = clouds.x\n"
    "CLOUDS_ROT = -0.25\n"
    "HORIZON_MODEL = horizon.x\n";

// Writes five numbers: x, a y of 0, z, a height of 8 and the movable flag. The fill test reads the
// height and flag back from the grid.
std::string Point(int x, int z, int movable = 1) {
  return "<POINT> POINT = " + std::to_string(x) + " 0 " + std::to_string(z) + " 8 " + std::to_string(movable) + "\n";
}
// The third number becomes the edge's flags, which the fill test reads back as 1.
std::string Edge(int a, int b) { return "<EDGE> EDGE = " + std::to_string(a) + " " + std::to_string(b) + " 1\n"; }
const std::string kSpawn = "<SPAWN> POSITION = 10 0.6 -20 HEADING = 0 0 1\n";
// The corners come in the order (-50,-50), (50,-50), (50,50), (-50,50) and get indices 0 to 3.
// kSquareEdges joins them in a closed loop: edge 0 runs along z = -50, and edge 3 goes from point
// 3 back to point 0.
const std::string kSquare = Point(-50, -50) + Point(50, -50) + Point(50, 50) + Point(-50, 50);
const std::string kSquareEdges = Edge(0, 1) + Edge(1, 2) + Edge(2, 3) + Edge(3, 0);

TEST(LevelList, ReadsRecordsInFileOrderAndStopsAtTheFirstBadOne) {
  struct Case {
    const char *what;
    std::string file;  // empty: no catalogue at all
    std::vector<std::string> names;
    std::vector<std::string> boxes;
  };
  // Underscores in NAME come back as spaces, which is why the expected name is "World Space".
  const std::string first =
      "<LEVEL> NAME = World_Space DESCRIPTION = Wide_open OBSTACLE = pillars_2 DATA = world.txt </LEVEL>\n";
  // Reading stops at the first bad record, so in the second case the valid copy of the first
  // record that follows it is never added. A record cut off by the end of the file is still kept.
  // A 64-character name or data field is refused, so 63 characters is the longest accepted.
  const Case cases[] = {
      {"two records, comments between them", "// the arenas\n" + first + "note <LEVEL> NAME = Ring DATA = ring.txt </LEVEL>",
       {"World Space", "Ring"}, {}},
      {"second record without DATA keeps the first", first + "<LEVEL> NAME = Ring </LEVEL>\n" + first,
       {"World Space"}, {"ERROR: Invalid level data."}},
      {"record cut off by the end of the file", first + "<LEVEL> NAME = Last DATA = last.txt",
       {"World Space", "Last"}, {}},
      {"name one character too long", first + "<LEVEL> NAME = " + std::string(64, 'n') + " DATA = x.txt </LEVEL>",
       {"World Space"}, {"ERROR: Level name too large."}},
      {"data name too long", "<LEVEL> NAME = A DATA = " + std::string(64, 'd') + " </LEVEL>", {},
       {"ERROR: Level data too large."}},
      {"no catalogue", "", {}, {"ERROR: Levels data not found."}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh folder, so one case's levels.txt never reaches the next. An empty
    // file string writes nothing, leaving no catalogue at all.
    LevelFolder folder("brind_levels");
    if (!c.file.empty()) folder.Write("levels.txt", c.file);
    // ClevelList reads the catalogue while it is constructed, and GetLevels returns that live
    // instance. Once the list leaves scope at the end of the loop body, GetLevels returns null, as
    // the check after the loop shows.
    ClevelList list;
    EXPECT_EQ(GetLevels(), &list);
    std::vector<std::string> names;
    for (const LevelInfo &level : list.levels) names.push_back(level.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(folder.Boxes(), c.boxes);
  }
  EXPECT_EQ(GetLevels(), nullptr);
}

TEST(LevelList, KeepsEachFieldAsItsRuleSays) {
  LevelFolder folder("brind_levels");
  // Lower-case tags and keys and CRLF line endings are all accepted. Only name and description
  // turn underscores into spaces; obstacle and data keep them as written.
  folder.Write("levels.txt",
               "<level>\r\nname = Affine_Space\r\nDESCRIPTION = Lanes_that_never_meet\r\n"
               "OBSTACLE = slabs_and_pillars\r\nDATA = affine_space.txt\r\n</level>\r\n");
  ClevelList list;
  ASSERT_EQ(list.levels.size(), 1u);
  EXPECT_STREQ(list.levels[0].name, "Affine Space");
  EXPECT_STREQ(list.levels[0].description, "Lanes that never meet");
  EXPECT_STREQ(list.levels[0].obstacle, "slabs_and_pillars");
  EXPECT_STREQ(list.levels[0].data, "affine_space.txt");
  EXPECT_TRUE(folder.Boxes().empty());
}

TEST(ReadLevel, FillsTheGridAndSpawnsAndOnlyThePresentationWorldGetsScenery) {
  LevelFolder folder("brind_levels");
  // The level holds two spawns, the square with its edges, an offset object, one placed object
  // and, after </LEVEL>, a fifth point that must be ignored.
  folder.Write("level.txt", std::string(kHeader) + "EDGE_POINTS = 4\n" + kSpawn + kSpawn + kSquare + kSquareEdges +
                                "<OBJECT_OFFSET> MODEL = pylons.x\n"
                                "<OBJECT> MODEL = ramp.x POSITION = 30 0 40 ROTATION = 0 0 1 SCALE = 2 3 2\n"
                                "</LEVEL>\n" + Point(0, 0));
  // Both kinds of world must build the same grid and spawns; only the recorded graphics calls
  // differ between them.
  for (bool presentation : {true, false}) {
    SCOPED_TRACE(presentation ? "client world" : "server world");
    RecordingTarget target(presentation);
    ASSERT_EQ(ReadLevel(target, "level.txt"), 1);
    EXPECT_TRUE(folder.Boxes().empty());
    EXPECT_EQ(target.spawns.size(), 2u);
    EXPECT_EQ(target.spawns[0].position.z, -20.0f);
    EXPECT_EQ(target.spawns[0].heading.z, 1.0f);
    EXPECT_EQ(target.grid.GetCellsPerSide(), 25u);
    EXPECT_EQ(target.grid.GetCellSize(), 12.0f);
    // Words after </LEVEL> are never read.
    EXPECT_EQ(target.grid.GetPointCount(), 4u);
    EXPECT_EQ(target.grid.GetEdgeCount(), 4u);

    LevelPoint p;
    // Starting the iterator at 2 makes NextPoint give the third point read, the corner (50,50).
    // Both initialX and x hold the value from the file.
    u32 it = 2;
    ASSERT_EQ(target.grid.NextPoint(&p, &it), 1u);
    EXPECT_EQ(p.initialX, 50.0f);
    EXPECT_EQ(p.x, 50.0f);
    EXPECT_EQ(p.z, 50.0f);
    EXPECT_EQ(p.height, 8.0f);
    EXPECT_EQ(p.movable, 1u);
    LevelEdge *e = nullptr;
    // Iterator 3 gives the last edge, the one that closes the square from point 3 back to point 0.
    it = 3;
    ASSERT_EQ(target.grid.NextEdge(&e, &it), 1u);
    EXPECT_EQ(e->a, 3u);
    EXPECT_EQ(e->b, 0u);
    EXPECT_EQ(e->flags, 1u);
    // The edge along z = -50 is entered in the cells it crosses.
    u32 edge = 99, cellIt = 0;
    // The point (0,-50) is the middle of edge 0, which runs from (-50,-50) to (50,-50), so the
    // first edge listed in that cell is 0.
    EXPECT_EQ(target.grid.CellAt(0, -50)->NextEdge(&edge, &cellIt), 1u);
    EXPECT_EQ(edge, 0u);

    // The model list path reaches the target as "Data\" followed by MODEL_FILE, joined with a
    // backslash. The lights folder and file name arrive as separate arguments. Both worlds make
    // these two calls.
    std::vector<std::string> expected = {"models Data\\arena_models.txt", "lights Data arena_lights.txt"};
    if (presentation) {
      expected.push_back("backdrop sky1.x sky2.x 0.500000 clouds.x -0.250000 horizon.x");
      // LEVEL_MODEL and the OBJECT_OFFSET model are both placed at the origin with unit scale.
      // Only the OBJECT line supplies its own position and scale, here x 30 and y scale 3.
      expected.push_back("object arena.x 0.000000 1.000000");
      expected.push_back("object pylons.x 0.000000 1.000000");
      expected.push_back("object ramp.x 30.000000 3.000000");
    }
    EXPECT_EQ(target.calls, expected);
  }
}

TEST(ReadLevel, PointAndEdgeProblems) {
  struct Case {
    const char *what;
    std::string body;
    int result;
    u32 points, edges;
    std::vector<std::string> boxes;
  };
  // A surplus point is dropped and the load still returns 1, while a shortfall is found only at
  // the end of the file and fails the load. An edge naming a point not yet read is refused, but
  // the same edge after that point is read is kept. Lines with too few numbers are skipped
  // silently even when their values are bad, so the only message comes from the edge naming -1. A
  // missing or huge EDGE_POINTS stops the load before any point is read.
  const Case cases[] = {
      {"five points where four are declared", "EDGE_POINTS = 4\n" + kSquare + Point(0, 0) + kSquareEdges, 1, 4, 4,
       {"ERROR: Problem reading level data -Too Many Points- file."}},
      {"three points where four are declared, read to the end", "EDGE_POINTS = 4\n" + Point(1, 1) + Point(2, 2) +
           Point(3, 3) + Edge(0, 1) + kSpawn, 0, 3, 1,
       {"ERROR: Problem reading level data -Incorrect Number of Points- file."}},
      {"an edge that names a point not yet read",
       "EDGE_POINTS = 4\n" + Point(-50, -50) + Point(50, -50) + Point(50, 50) + Edge(2, 3) + Point(-50, 50) + Edge(2, 3),
       1, 4, 1, {"ERROR: Problem reading level data -Invalid Points On Edge- file."}},
      {"short lines are dropped before their values are judged",
       "EDGE_POINTS = 2\n" + Point(-50, -50) + "<POINT> POINT = 1 2 3\n" + Point(50, -50) +
           "<EDGE> EDGE = 7 9\n" + Edge(0, 1) + "<EDGE> EDGE = -1 0 1\n",
       1, 2, 1, {"ERROR: Problem reading level data -Invalid Points On Edge- file."}},
      {"a count far beyond any arena", "EDGE_POINTS = 4000000000\n" + kSquare, 0, 0, 0,
       {"ERROR: Problem reading level data -Edge Point Information- file."}},
      {"no count at all", kSquare, 0, 0, 0, {"ERROR: Problem reading level data -Edge Point Information- file."}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LevelFolder folder("brind_levels");
    // A non-presentation target, so no scenery calls are made and only the grid and the message
    // boxes are compared.
    folder.Write("level.txt", kHeader + c.body);
    RecordingTarget target(false);
    EXPECT_EQ(ReadLevel(target, "level.txt"), c.result);
    EXPECT_EQ(target.grid.GetPointCount(), c.points);
    EXPECT_EQ(target.grid.GetEdgeCount(), c.edges);
    EXPECT_EQ(folder.Boxes(), c.boxes);
  }
}

TEST(ReadLevel, SpawnNeedsBothEntriesWhole) {
  LevelFolder folder("brind_levels");
  // Only the second and third lines become spawns. A short position or a non-finite heading drops
  // the whole spawn, and an extra number after a full heading is skipped. EDGE_POINTS = 0 with no
  // points still loads.
  folder.Write("level.txt", std::string(kHeader) + "EDGE_POINTS = 0\n" +
                                "<SPAWN> POSITION = 1 2 HEADING = 0 0 1\n"  // a number short
                                "<SPAWN> POSITION = 1 2 3 HEADING = 1 0 0\n"
                                "<SPAWN> POSITION = 1 2 3 HEADING = 1 0 0 7\n"  // the stray 7 is skipped
                                "<SPAWN> POSITION = 4 5 6 HEADING = nan 0 1\n");
  RecordingTarget target(false);
  EXPECT_EQ(ReadLevel(target, "level.txt"), 1);
  ASSERT_EQ(target.spawns.size(), 2u);
  // spawns[1] comes from the third line; its heading of (1,0,0) shows the stray 7 did not shift
  // the values.
  EXPECT_EQ(target.spawns[1].heading.x, 1.0f);
}

TEST(ReadLevel, HeaderMustComeWholeAndInOrder) {
  const std::string header = kHeader;
  // Exchanges two whole header lines. a must come before b in the header: the later line is
  // replaced first, so pa still points at the right place when the two lines differ in length.
  auto swap = [&](const char *a, const char *b) {
    std::string h = header;
    size_t pa = h.find(a), pb = h.find(b);
    std::string la = h.substr(pa, h.find('\n', pa) - pa), lb = h.substr(pb, h.find('\n', pb) - pb);
    h.replace(pb, lb.size(), la);
    h.replace(pa, la.size(), lb);
    return h;
  };
  struct Case {
    std::string header;
    std::string box;
    size_t calls;  // graphics calls made before the failure
  };
  // The empty header writes no file at all. The models call comes before the lights call, so a
  // light-path failure comes after one call and a sky failure after two, before any backdrop call.
  const Case cases[] = {
      {"", "ERROR: Level data not found.", 0},
      {swap("MODEL_FILE", "LEVEL_LIGHTS_PATH"), "ERROR: Problem reading level data -model list incorrect- file.", 0},
      {swap("LEVEL_LIGHTS_PATH", "LEVEL_LIGHTS_NAME"), "ERROR: Problem reading level data -light path incorrect- file.",
       1},
      {header.substr(0, header.find("LEVEL_LIGHTS_NAME")) + "LEVEL_LIGHTS_NAME\n",
       "ERROR: Problem reading level data -lights name incorrect- file.", 1},
      {swap("SKY_MODEL1", "SKY_MODEL2"), "ERROR: Problem reading level data -arena model incorrect- file.", 2},
      {header.substr(0, header.find("HORIZON_MODEL")), "ERROR: Problem reading level data -arena model incorrect- file.",
       2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.box);
    LevelFolder folder("brind_levels");
    // The target is a presentation world, so a backdrop call made before the failure would show in
    // the call count.
    if (!c.header.empty()) folder.Write("level.txt", c.header + "EDGE_POINTS = 4\n" + kSquare);
    RecordingTarget target(true);
    EXPECT_EQ(ReadLevel(target, "level.txt"), 0);
    EXPECT_EQ(folder.Boxes(), std::vector<std::string>{c.box});
    EXPECT_EQ(target.calls.size(), c.calls);
    // No point is read after a header failure, even though the file holds the square.
    EXPECT_EQ(target.grid.GetPointCount(), 0u);
  }
}

TEST(ReadLevel, LightsThatFailStopTheLoad) {
  LevelFolder folder("brind_levels");
  folder.Write("level.txt", std::string(kHeader) + "EDGE_POINTS = 4\n" + kSquare);
  RecordingTarget target(true);
  target.lightsLoad = 0;
  EXPECT_EQ(ReadLevel(target, "level.txt"), 0);
  EXPECT_EQ(folder.Boxes(), std::vector<std::string>{"ERROR: Problem loading lights file"});
  // Both the models and the lights calls were made; the lights result of 0 stops the load before
  // the backdrop call.
  EXPECT_EQ(target.calls.size(), 2u);
}

TEST(ReadLevel, ReloadingStartsFromAnEmptySpawnListAndGrid) {
  LevelFolder folder("brind_levels");
  // a.txt has three spawns and b.txt has one. After loading b, one spawn and four points show that
  // nothing from the earlier load was kept.
  folder.Write("a.txt", std::string(kHeader) + "EDGE_POINTS = 4\n" + kSpawn + kSpawn + kSpawn + kSquare + kSquareEdges);
  folder.Write("b.txt", std::string(kHeader) + "EDGE_POINTS = 4\n" + kSpawn + kSquare + kSquareEdges);
  RecordingTarget target(false);
  ASSERT_EQ(ReadLevel(target, "a.txt"), 1);
  ASSERT_EQ(ReadLevel(target, "b.txt"), 1);
  EXPECT_EQ(target.spawns.size(), 1u);
  EXPECT_EQ(target.grid.GetPointCount(), 4u);
  // Even a level that is not there leaves no old spawn behind.
  EXPECT_EQ(ReadLevel(target, "missing.txt"), 0);
  EXPECT_TRUE(target.spawns.empty());
}

}  // namespace
