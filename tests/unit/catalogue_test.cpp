// The part and character catalogues: the tagged-file readers, AddCustom and
// Erase.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Game/data/CharacterList.h"
#include "Game/data/PartsData.h"
#include "Game/data/TagReader.h"
#include "Platform/messagebox.h"
#include "unit/support/content_fixture.h"

namespace fs = std::filesystem;

namespace {

using CatalogueFolder = fixture::DataFolder;

// One good record per catalogue; each case replaces the files it is about.
const std::map<std::string, std::string> kBaseline = {
    {"chassis.txt", "<CHASSIS> ID = 0 LEVEL = 1 NAME = Base ENGINE_SLOTS = 1 MODEL = Models\\chassis0.x </CHASSIS>"},
    {"shield.txt", "<SHIELD> ID = 0 LEVEL = 1 NAME = Ward SLOTS = 1 </SHIELD>"},
    {"engine.txt", "<ENGINE> ID = 0 LEVEL = 1 NAME = Ion SLOTS = 1 SPEED = 60 </ENGINE>"},
    {"fluxdrive.txt", "<FLUXDRIVE> ID = 0 LEVEL = 1 NAME = Coil SLOTS = 1 </FLUXDRIVE>"},
    {"neon.txt", "<NEON> ID = 0 LEVEL = 1 NAME = Glow SLOTS = 1 </NEON>"},
    {"characters.txt", "<CHARACTER> ID = 0 NAME = Vex </CHARACTER>"},
};

// One row of the reader table: the files written over the baseline, the single error box the load
// must raise (text without its "ERROR: " prefix), and an optional check run on the loaded
// catalogues whether or not a box was expected.
struct ReaderCase {
  const char *what;
  std::map<std::string, std::string> files;  // an empty text removes the file
  const char *box;                           // the one box expected, or null for none
  // Null when the box alone is the point of the case; the loop skips it.
  std::function<void(const CpartsData &, const CcharacterList &)> check;
};

// Builds the long names and descriptions used to probe the length limits, such as 63 against 64
// characters for a name.
std::string Repeat(char c, size_t n) { return std::string(n, c); }

}  // namespace

// Each case gets a fresh folder, so no file or box from one case can reach the next.
TEST(Catalogues, ReadersTable) {
  // 63 characters is the longest name the table expects to load; 64 must raise a "name too large"
  // box.
  const std::string name63 = Repeat('n', 63), name64 = Repeat('n', 64);
  const ReaderCase cases[] = {
      {"tags and keys in any case; underscores become blanks only in chassis and character text",
       {{"chassis.txt", "<chassis>\n id = 0\n Level = 1\n name = Dune_Racer\n description = Built_for_sand\n</chassis>\n"},
        {"shield.txt", "<Shield> iD = 0 LEVEL = 2 Name = Dune_Racer SLOTS = 1 </shield>"},
        {"characters.txt", "<character> id = 0 name = Mara_Kell description = Fast_and_loud </CHARACTER>"}},
       nullptr,
       [](const CpartsData &p, const CcharacterList &c) {
         // Tags and keys match whatever their case, but only chassis and character text has
         // underscores turned into blanks; the shield keeps "Dune_Racer".
         ASSERT_EQ(p.chassis.size(), 1u);
         EXPECT_STREQ(p.chassis[0].name, "Dune Racer");
         EXPECT_STREQ(p.chassis[0].description, "Built for sand");
         ASSERT_EQ(p.shields.size(), 1u);
         EXPECT_STREQ(p.shields[0].name, "Dune_Racer");
         // LEVEL is written as "LEVEL = 2" in a mixed-case record and still read, so keys are not
         // compared by exact case.
         EXPECT_EQ(p.shields[0].level, 2);
         ASSERT_EQ(c.characters.size(), 1u);
         EXPECT_STREQ(c.characters[0].name, "Mara Kell");
         EXPECT_STREQ(c.characters[0].description, "Fast and loud");
       }},
      {"CRLF lines, comments and unknown keys; records stored by id; a last record may end with the file",
       {{"engine.txt",
         "Engines, fastest last.\r\n<ENGINE>\r\nID = 2\r\nLEVEL = 3\r\nNAME = Core\r\nSPEED = 90\r\nCOLOUR = red\r\n</ENGINE>\r\n"
         "a comment = between records\r\n<engine>\r\nID = 0\r\nLEVEL = 1\r\nNAME = Ion\r\n</ENGINE>\r\n"
         "<ENGINE>\r\nID = 1\r\nLEVEL = 2\r\nNAME = Turbine\r\nSPEED = 76\r\n"}},
       nullptr,
       [](const CpartsData &p, const CcharacterList &) {
         // Records land at the index given by their ID, not by file order: the ID 2 record comes
         // first in the file yet ends up at engines[2].
         ASSERT_EQ(p.engines.size(), 3u);
         for (int i = 0; i < 3; ++i) EXPECT_EQ(p.engines[i].id, i);
         EXPECT_STREQ(p.engines[2].name, "Core");
         EXPECT_EQ(p.engines[2].speed, 90);
         EXPECT_STREQ(p.engines[1].name, "Turbine");
         EXPECT_EQ(p.engines[1].speed, 76);
         // The flux drive baseline loaded, so an unclosed last engine record did not stop the
         // readers that follow.
         EXPECT_EQ(p.fluxDrives.size(), 1u);  // reading went on after the engines
       }},
      {"defaults of keys a record leaves out",
       {{"engine.txt", "<ENGINE> ID = 0 LEVEL = 1 NAME = Ion </ENGINE>"},
        {"fluxdrive.txt", "<FLUXDRIVE> ID = 0 LEVEL = 1 NAME = Coil </FLUXDRIVE>"},
        {"characters.txt", "<CHARACTER> ID = 0 NAME = Vex </CHARACTER>"}},
       nullptr,
       [](const CpartsData &p, const CcharacterList &c) {
         ASSERT_EQ(p.engines.size(), 1u);
         ASSERT_EQ(p.fluxDrives.size(), 1u);
         ASSERT_EQ(c.characters.size(), 1u);
         // Defaults the cases expect for absent keys: speed 1, slots -1, usage cost 100, part ids
         // -1 and alpha 255.
         EXPECT_EQ(p.engines[0].speed, 1);
         EXPECT_EQ(p.engines[0].slots, -1);
         EXPECT_EQ(p.fluxDrives[0].usageCost, 100);
         EXPECT_EQ(p.fluxDrives[0].slots, -1);
         const CharacterInfo &v = c.characters[0];
         EXPECT_EQ(v.chassisId, -1);
         EXPECT_EQ(v.shieldId, -1);
         EXPECT_EQ(v.alpha, 255);
       }},
      {"custom flag, driver values and model start over at each record",
       {{"characters.txt",
         "<CHARACTER> ID = 0 NAME = A CUSTOM = 1 TURN_MIN = 0.5 BOOST_BEHIND_ANGLE = 0.25 COLOR_RED = 300 </CHARACTER> "
         "<CHARACTER> ID = 1 NAME = B </CHARACTER>"},
        {"chassis.txt",
         "<CHASSIS> ID = 0 LEVEL = 1 MODEL = Models\\chassis0.x </CHASSIS> <CHASSIS> ID = 1 LEVEL = 1 </CHASSIS>"}},
       nullptr,
       [](const CpartsData &p, const CcharacterList &c) {
         ASSERT_EQ(c.characters.size(), 2u);
         ASSERT_EQ(p.chassis.size(), 2u);
         EXPECT_EQ(c.characters[0].custom, 1);
         EXPECT_FLOAT_EQ(c.characters[0].driver.turnMin, 0.5f);
         EXPECT_FLOAT_EQ(c.characters[0].driver.boostBehindAngle, 0.25f);
         // The colour keeps only its low byte, so 300 is read as 300 % 256 = 44.
         EXPECT_EQ(c.characters[0].red, 300 % 256);  // cut to one byte
         // Character B sets none of these keys, and none of A's values carry over into it.
         EXPECT_EQ(c.characters[1].custom, 0);
         EXPECT_EQ(c.characters[1].driver.turnMin, 0.0f);
         EXPECT_EQ(c.characters[1].driver.boostBehindAngle, 0.0f);
         EXPECT_STREQ(p.chassis[0].model, "Models\\chassis0.x");
         // The second chassis has no MODEL and gets an empty string rather than the first
         // chassis's model.
         EXPECT_STREQ(p.chassis[1].model, "");
       }},
      {"a record without ID stops the catalogue and the ones after it",
       {{"chassis.txt", "<CHASSIS> LEVEL = 1 NAME = Nameless </CHASSIS>"}},
       "Invalid chassis data.",
       [](const CpartsData &p, const CcharacterList &) { EXPECT_TRUE(p.shields.empty()); }},
      {"LEVEL 0", {{"engine.txt", "<ENGINE> ID = 0 LEVEL = 0 </ENGINE>"}}, "Invalid engine data.", nullptr},
      {"no LEVEL", {{"neon.txt", "<NEON> ID = 0 NAME = Glow </NEON>"}}, "Invalid neon data.", nullptr},
      {"the file ends right after an open tag", {{"shield.txt", "<SHIELD>"}}, "Invalid shield data.", nullptr},
      {"an id past the table", {{"engine.txt", "<ENGINE> ID = 1 LEVEL = 1 </ENGINE>"}}, "Invalid engine data.",
       nullptr},
      {"a negative id", {{"characters.txt", "<CHARACTER> ID = -2 NAME = X </CHARACTER>"}}, "Invalid character data.",
       nullptr},
      {"an id beyond any integer",
       {{"fluxdrive.txt", "<FLUXDRIVE> ID = 99999999999999 LEVEL = 1 </FLUXDRIVE>"}},
       "Invalid flux drive data.", nullptr},
      {"63 characters fit a name",
       {{"chassis.txt", "<CHASSIS> ID = 0 LEVEL = 1 NAME = " + name63 + " </CHASSIS>"}},
       nullptr,
       [name63](const CpartsData &p, const CcharacterList &) {
         ASSERT_EQ(p.chassis.size(), 1u);
         // The full 63-character name is kept, with nothing cut off.
         EXPECT_EQ(p.chassis[0].name, name63);
       }},
      {"64 refused", {{"shield.txt", "<SHIELD> ID = 0 LEVEL = 1 NAME = " + name64 + " </SHIELD>"}},
       "Shield name too large.", nullptr},
      {"64 refused in flux drives", {{"fluxdrive.txt", "<FLUXDRIVE> ID = 0 LEVEL = 1 NAME = " + name64 + " </FLUXDRIVE>"}},
       "Flux drive name too large.", nullptr},
      {"a model name too long", {{"chassis.txt", "<CHASSIS> ID = 0 LEVEL = 1 MODEL = " + name64 + " </CHASSIS>"}},
       "Model name too large.", nullptr},
      {"a character description of 256",
       {{"characters.txt", "<CHARACTER> ID = 0 DESCRIPTION = " + Repeat('d', 256) + " </CHARACTER>"}},
       "Character descrition too large.", nullptr},
      {"a missing catalogue stops the ones after it", {{"shield.txt", ""}}, "Shield data not found.",
       [](const CpartsData &p, const CcharacterList &) {
         // Catalogues load in a fixed order with chassis before shield, so the chassis baseline is
         // loaded, while the engine and neon catalogues after the missing shield file stay empty.
         EXPECT_EQ(p.chassis.size(), 1u);
         EXPECT_TRUE(p.engines.empty());
         EXPECT_TRUE(p.neons.empty());
       }},
      {"no character catalogue", {{"characters.txt", ""}}, "Character data not found.",
       [](const CpartsData &, const CcharacterList &c) { EXPECT_TRUE(c.characters.empty()); }},
  };

  for (const ReaderCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Baseline files go in first and the case's files second, so a case replaces only the
    // catalogues it is about; an empty text removes the file instead.
    CatalogueFolder folder("brind_catalogue");
    for (const auto &[name, text] : kBaseline) folder.Write(name, text);
    for (const auto &[name, text] : c.files) folder.Write(name, text);
    // The catalogues are read as these objects are built, and the test expects the global getters
    // to return these very objects.
    CpartsData parts;
    CcharacterList characters;
    EXPECT_EQ(GetPartsData(), &parts);
    EXPECT_EQ(GetCharacters(), &characters);
    if (c.box) {
      // Exactly one box, with "ERROR: " in front of the case's text; a second box or a different
      // one fails the case.
      EXPECT_EQ(folder.Boxes(), std::vector<std::string>{std::string("ERROR: ") + c.box});
    } else {
      EXPECT_TRUE(folder.Boxes().empty()) << folder.Boxes().front();
    }
    // The check also runs for error cases, so it can confirm which catalogues were left unread.
    if (c.check) c.check(parts, characters);
  }
}

TEST(Catalogues, CountTagsCountsInAnyCaseAndRewinds) {
  FILE *f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("<ENGINE> a </ENGINE>\r\n<engine> x<ENGINE> <Engine>\n", f);
  // fputs leaves the position at the end, so the file is rewound before counting, which lets the
  // ftell check below show that CountTags restores the start itself.
  std::rewind(f);
  EXPECT_EQ(CountTags(f, "<ENGINE>"), 3u);
  // After counting, the position is back at 0, so a reader can go through the records from the
  // top.
  EXPECT_EQ(std::ftell(f), 0);
  std::fclose(f);
}

namespace {

// Only the name is set; snprintf cuts it to the buffer and always ends it with a terminator.
CharacterInfo Named(const char *name) {
  CharacterInfo c;
  std::snprintf(c.name, sizeof c.name, "%s", name);
  return c;
}

}  // namespace

// The baseline holds one character, "Vex", so the catalogue starts with one entry.
TEST(Catalogues, AddCustomRefusesATakenNameCaseCounts) {
  CatalogueFolder folder("brind_catalogue");
  for (const auto &[name, text] : kBaseline) folder.Write(name, text);
  CcharacterList list;
  ASSERT_EQ(list.characters.size(), 1u);

  CharacterInfo same = Named("Vex");
  // An exact duplicate name gives -1 and the list stays as it was.
  EXPECT_EQ(list.AddCustom(same), -1);
  EXPECT_EQ(list.characters.size(), 1u);

  CharacterInfo other = Named("vex");
  // A name that differs only by case is accepted; AddCustom returns the new index 1 and also
  // writes it into the argument's id.
  EXPECT_EQ(list.AddCustom(other), 1);
  EXPECT_EQ(other.id, 1);
  ASSERT_EQ(list.characters.size(), 2u);
  EXPECT_STREQ(list.characters[1].name, "vex");
  EXPECT_EQ(list.characters[1].id, 1);

  CharacterInfo again = Named("vex");
  // Once "vex" is in the list, the same spelling is refused too.
  EXPECT_EQ(list.AddCustom(again), -1);
  EXPECT_EQ(list.characters.size(), 2u);
}

TEST(Catalogues, EraseMovesLaterEntriesDownAndRenumbersThem) {
  CatalogueFolder folder("brind_catalogue");
  for (const auto &[name, text] : kBaseline) folder.Write(name, text);
  CcharacterList list;
  // The four customs get ids 1 to 4, after Vex at 0.
  for (const char *name : {"A", "B", "C", "D"}) {
    CharacterInfo c = Named(name);
    ASSERT_GE(list.AddCustom(c), 0);
  }
  ASSERT_EQ(list.characters.size(), 5u);  // Vex, A, B, C, D

  // A copy of "B", whose id is 2; Erase is handed this copy, not a reference into the list.
  CharacterInfo gone = list.characters[2];
  // 1 means an entry was removed.
  EXPECT_EQ(list.Erase(gone), 1);
  ASSERT_EQ(list.characters.size(), 4u);
  const char *names[] = {"Vex", "A", "C", "D"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(list.characters[i].name, names[i]);
    if (i > 0) {
      // Later entries move down one place and take their new index as id: C goes from 3 to 2 and D
      // from 4 to 3.
      EXPECT_EQ(list.characters[i].id, i);
    }
  }

  // With four entries left, valid ids are 0 to 3: -1, 4 and 1337 each give 0 and remove nothing.
  for (i32 bad : {-1, 4, 1337}) {
    CharacterInfo c = Named("X");
    c.id = bad;
    EXPECT_EQ(list.Erase(c), 0) << bad;
  }
  EXPECT_EQ(list.characters.size(), 4u);
}
