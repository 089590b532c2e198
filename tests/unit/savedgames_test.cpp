// Saved custom characters: file names and format, start-up reading, repair,
// create, save, delete, and what a failed write leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Game/data/CharacterList.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"
#include "Platform/messagebox.h"

namespace fs = std::filesystem;

namespace {

// A working folder with a small catalogue: chassis 1 carries a class-2 shield
// but only class-1 engines; eight built-in characters, as the game has.
class SavedGamesTest : public ::testing::Test {
 protected:
  // Each process gets its own working folder (by pid), and the test moves into it because the game
  // reads "Data/..." and "Saved Games" relative to the current folder.
  void SetUp() override {
    previous = fs::current_path();
    root = fs::temp_directory_path() / ("brind_saved_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Data");
    fs::current_path(root);
    // Only the text is kept; TearDown expects that no box was shown at all.
    SetMessageBoxHandler([this](const char *, const char *text, MessageBoxKind) {
      boxes.push_back(text);
      return MessageBoxAnswer::Ok;
    });
    // Chassis 0 has level 1 and one slot of each kind; chassis 1 has level 2 and two shield slots,
    // but still a single engine slot.
    Write("Data/chassis.txt",
          "<CHASSIS> ID = 0 LEVEL = 1 SHIELD_SLOTS = 1 ENGINE_SLOTS = 1 FLUX_DRIVE_SLOTS = 1 NEON_SLOTS = 1 </CHASSIS>\n"
          "<CHASSIS> ID = 1 LEVEL = 2 SHIELD_SLOTS = 2 ENGINE_SLOTS = 1 FLUX_DRIVE_SLOTS = 1 NEON_SLOTS = 1 </CHASSIS>\n");
    // Shields and engines have ids 0 and 1 at levels 1 and 2; flux drives and neons exist only as
    // id 0.
    Write("Data/shield.txt", "<SHIELD> ID = 0 LEVEL = 1 SLOTS = 1 </SHIELD> <SHIELD> ID = 1 LEVEL = 2 SLOTS = 2 </SHIELD>");
    Write("Data/engine.txt", "<ENGINE> ID = 0 LEVEL = 1 SLOTS = 1 </ENGINE> <ENGINE> ID = 1 LEVEL = 2 SLOTS = 2 </ENGINE>");
    Write("Data/fluxdrive.txt", "<FLUXDRIVE> ID = 0 LEVEL = 1 SLOTS = 1 </FLUXDRIVE>");
    Write("Data/neon.txt", "<NEON> ID = 0 LEVEL = 1 SLOTS = 1 </NEON>");
    std::string characters;
    // Ids 0 to 7 with MAGNITUDE i+1, so Driver0 has 1.0, which a new character's driving is later
    // checked against.
    for (int i = 0; i < 8; ++i) {
      characters += "<CHARACTER> ID = " + std::to_string(i) + " NAME = Driver" + std::to_string(i) +
                    " TURN_MIN = 0.25 MAGNITUDE = " + std::to_string(i + 1) + " </CHARACTER>\n";
    }
    Write("Data/characters.txt", characters);
    // The parts catalogue is built before the character list and the saved games.
    parts = std::make_unique<CpartsData>();
    StartUp();
  }

  // Objects are released in the reverse order of creation, and the old folder is restored before
  // the scratch folder is removed.
  void TearDown() override {
    saved.reset();
    characters.reset();
    parts.reset();
    SetMessageBoxHandler(nullptr);
    fs::current_path(previous);
    fs::remove_all(root);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
  }

  // The characters list and the saved games as a fresh start of the game builds them.
  void StartUp() {
    // The old saved games go first, then a fresh character list is built, then saved games that
    // append each loaded custom character to that list (8 built-ins plus the customs).
    saved.reset();
    characters = std::make_unique<CcharacterList>();
    saved = std::make_unique<CsavedGames>();
  }

  // Binary mode, so the bytes reach the file with no newline translation.
  static void Write(const fs::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A save file is a 4-byte size word followed by the raw record; a good one carries 484, which
  // makes 488 bytes in all, as the save test checks.
  static std::string FileBytes(const SavedGame &record, u32 sizeWord = 484) {
    std::string bytes(reinterpret_cast<const char *>(&sizeWord), 4);
    bytes.append(reinterpret_cast<const char *>(&record), sizeof record);
    return bytes;
  }

  // What the new-character screen hands over.
  static SavedGame NewRecord(const char *name) {
    // Only the name, the custom flag, alpha and the owned masks are set; each mask is 1, the bit
    // for part id 0, which matches the record's default equipment.
    SavedGame r;
    std::snprintf(r.character.name, sizeof r.character.name, "%s", name);
    r.character.custom = 1;
    r.character.alpha = 255;
    r.ownedChassis = r.ownedEngines = r.ownedShields = r.ownedFluxDrives = r.ownedNeons = 1;
    return r;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const SavedGame &g : saved->games) names.push_back(g.character.name);
    return names;
  }

  fs::path previous, root;
  std::vector<std::string> boxes;
  std::unique_ptr<CpartsData> parts;
  std::unique_ptr<CcharacterList> characters;
  std::unique_ptr<CsavedGames> saved;
};

// "Ace" is the bytes 0x41 0x63 0x65, written as lowercase hex digits with the .bmor extension.
const fs::path kAceFile = fs::path("Saved Games") / "416365.bmor";

}  // namespace

TEST(SavedGameNames, HexDigitsPerByte) {
  char digits[2];
  // Two lowercase digits, high nibble first, with no terminator written.
  HexNibbles(0xA7, digits);
  EXPECT_EQ(std::string(digits, 2), "a7");

  // "x\\" plus six digits and a NUL needs 9 of 14 bytes, so the first call succeeds; the second
  // would need 8 + 6 + 1 = 15, so it returns 0 and leaves the path as it was.
  char path[14] = "x\\";
  EXPECT_EQ(AppendHexName(path, "Ace", sizeof path), 1);
  EXPECT_STREQ(path, "x\\416365");
  EXPECT_EQ(AppendHexName(path, "Ace", sizeof path), 0);  // 15 bytes needed
  EXPECT_STREQ(path, "x\\416365");

  char big[260] = "";
  char unterminated[64];
  std::memset(unterminated, 'A', sizeof unterminated);
  // Only the first 63 bytes of a name without a terminator are used, giving 126 digits.
  EXPECT_EQ(AppendHexName(big, unterminated, sizeof big), 1);
  EXPECT_EQ(std::strlen(big), 126u);  // the name's field holds 63 characters
}

TEST_F(SavedGamesTest, MissingFolderIsCreatedAndOffersNothing) {
  // Building CsavedGames creates the folder when it is missing.
  EXPECT_TRUE(fs::is_directory("Saved Games"));
  EXPECT_TRUE(saved->games.empty());
  EXPECT_EQ(characters->characters.size(), 8u);
  EXPECT_EQ(GetSavedGames(), saved.get());
}

TEST_F(SavedGamesTest, NewCharacterIsWrittenUnderItsHexNameAndSurvivesARestart) {
  SavedGame ace = NewRecord("Ace");
  ace.character.red = 200;
  // SaveNew returns the new character's id, 8 because it comes right after the eight built-ins.
  ASSERT_EQ(saved->SaveNew(ace), 8);

  std::string bytes = Read(kAceFile);
  ASSERT_EQ(bytes.size(), 488u);
  u32 sizeWord;
  std::memcpy(&sizeWord, bytes.data(), 4);
  EXPECT_EQ(sizeWord, 484u);
  SavedGame onDisk;
  std::memcpy(&onDisk, bytes.data() + 4, sizeof onDisk);
  EXPECT_STREQ(onDisk.character.name, "Ace");
  EXPECT_EQ(onDisk.size, 484u);
  // The new record takes its driving from character 0, whose magnitude is 0 + 1.
  EXPECT_FLOAT_EQ(onDisk.character.driver.magnitude, 1.0f);  // the first character's driving
  EXPECT_EQ(characters->characters[8].custom, 1);

  // A name already taken, built-in or custom, writes nothing.
  SavedGame again = NewRecord("Ace");
  again.character.red = 1;
  // A second "Ace" returns 0 and leaves the file byte for byte as it was; a built-in name is
  // refused the same way.
  EXPECT_EQ(saved->SaveNew(again), 0);
  EXPECT_EQ(Read(kAceFile), bytes);
  SavedGame builtIn = NewRecord("Driver3");
  EXPECT_EQ(saved->SaveNew(builtIn), 0);
  EXPECT_EQ(saved->games.size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator("Saved Games"), fs::directory_iterator()), 1);

  // The listed record itself is changed, then saved through a copy that still matches it.
  saved->games[0].cash = 4321;
  SavedGame edited = saved->games[0];
  ASSERT_EQ(saved->Save(edited), 1);

  // A restart reads everything back from the folder.
  StartUp();
  ASSERT_EQ(Names(), std::vector<std::string>{"Ace"});
  const SavedGame &loaded = saved->games[0];
  EXPECT_EQ(loaded.cash, 4321u);
  EXPECT_EQ(loaded.character.red, 200);
  // On load the record gets id 8 and list index 0, whatever it had before.
  EXPECT_EQ(loaded.character.id, 8);
  EXPECT_EQ(loaded.listIndex, 0u);
  EXPECT_STREQ(characters->characters[8].name, "Ace");
}

TEST_F(SavedGamesTest, StartUpTakesGoodFilesInNameOrderAndSkipsTheRest) {
  fs::path folder = "Saved Games";
  // b is written before a, yet loading follows the file names.
  Write(folder / "b.bmor", FileBytes(NewRecord("Bee")));
  Write(folder / "a.bmor", FileBytes(NewRecord("Ant")));
  Write(folder / "c.bmor", FileBytes(NewRecord("Cat"), 485));          // wrong size word
  Write(folder / "d.bmor", FileBytes(NewRecord("Dog")).substr(0, 300));  // cut short
  // The extension match ignores case, so e.BMOR loads; f.bmor.tmp does not end in .bmor.
  Write(folder / "e.BMOR", FileBytes(NewRecord("Eel")));
  Write(folder / "f.bmor.tmp", FileBytes(NewRecord("Fox")));  // a save that never finished
  Write(folder / "g.bmor", FileBytes(NewRecord("Ant")));      // name taken by a.bmor
  Write(folder / "h.bmor", FileBytes(NewRecord("Driver0")));  // name of a built-in character
  StartUp();

  // c fails on its size word, d is too short, f has the wrong extension, g repeats a name, and h
  // takes a built-in's name.
  ASSERT_EQ(Names(), (std::vector<std::string>{"Ant", "Bee", "Eel"}));
  ASSERT_EQ(characters->characters.size(), 11u);
  // Each loaded record gets list index i and id 8+i, is marked custom, and is paired by name with
  // character 8+i.
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(saved->games[i].listIndex, i);
    EXPECT_EQ(saved->games[i].character.id, static_cast<i32>(8 + i));
    EXPECT_EQ(saved->games[i].character.custom, 1);
    EXPECT_STREQ(characters->characters[8 + i].name, saved->games[i].character.name);
  }
}

// Validate either leaves the record unchanged byte for byte or resets the equipment to part 0 with
// no shield and clears the owned masks, the cash and reserved; name, colour, driving and kept
// always stay.
TEST_F(SavedGamesTest, EquipmentThatDoesNotFitIsReset) {
  struct Case {
    const char *what;
    void (*edit)(SavedGame &);
    bool kept;
  } cases[] = {
      {"a new character", [](SavedGame &) {}, true},
      {"a class-2 shield on a chassis that carries it",
       [](SavedGame &r) {
         // A mask of 3 owns ids 0 and 1, and chassis 1's two shield slots take the level-2 shield.
         r.ownedChassis = r.ownedShields = 3;
         r.character.chassisId = r.character.shieldId = 1;
       },
       true},
      {"no shield", [](SavedGame &r) { r.character.shieldId = NO_PART; }, true},
      {"a chassis not owned", [](SavedGame &r) { r.character.chassisId = 1; }, false},
      {"an owned engine of a higher class than the chassis takes",
       [](SavedGame &r) {
         // Engine 1 is owned, but it is level 2 with two slots, while chassis 0 has level 1 and
         // one engine slot.
         r.ownedEngines = 3;
         r.character.engineId = 1;
       },
       false},
      {"shield 57", [](SavedGame &r) { r.character.shieldId = 57; }, false},
      {"an engine id of 40 with every bit owned",
       [](SavedGame &r) {
         // An id of 40 lies past the 32 bits of the mask, so owning every bit does not make it
         // valid.
         r.ownedEngines = 0xFFFFFFFFu;
         r.character.engineId = 40;
       },
       false},
      {"a negative chassis id", [](SavedGame &r) { r.character.chassisId = -1; }, false},
      {"an owned neon the catalogue lacks",
       [](SavedGame &r) {
         // The mask owns id 5, but the neon catalogue has only id 0.
         r.ownedNeons = 0xFFFFFFFFu;
         r.character.neonId = 5;
       },
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SavedGame r = NewRecord("Kit");
    r.character.green = 77;
    r.character.driver.side = 9.0f;
    r.cash = 5000;
    // reserved and kept get nonzero values to show which of them a reset clears.
    r.reserved[0] = r.reserved[1] = 7;
    r.kept[3] = 9;
    c.edit(r);
    SavedGame before = r;
    saved->Validate(r);
    if (c.kept) {
      // The whole struct is compared, padding included, which works because r and before are
      // copies of the same bytes.
      EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
      continue;
    }
    EXPECT_EQ(r.character.chassisId, 0);
    EXPECT_EQ(r.character.engineId, 0);
    EXPECT_EQ(r.character.fluxDriveId, 0);
    EXPECT_EQ(r.character.neonId, 0);
    EXPECT_EQ(r.character.shieldId, NO_PART);
    // After a reset, no part is owned, even though part 0 is equipped.
    EXPECT_EQ(r.ownedChassis | r.ownedEngines | r.ownedShields | r.ownedFluxDrives | r.ownedNeons, 0u);
    EXPECT_EQ(r.cash, 0u);
    EXPECT_EQ(r.reserved[0] | r.reserved[1], 0u);
    EXPECT_STREQ(r.character.name, "Kit");
    EXPECT_EQ(r.character.green, 77);
    EXPECT_EQ(r.character.driver.side, 9.0f);
    EXPECT_EQ(r.kept[3], 9);
  }
}

TEST_F(SavedGamesTest, AFileWithAnUnterminatedNameAndAWildPartIdLoadsSafely) {
  // The name and the description are filled with no terminator.
  SavedGame wild = NewRecord("");
  std::memset(wild.character.name, 'W', sizeof wild.character.name);
  std::memset(wild.character.description, 'd', sizeof wild.character.description);
  wild.ownedEngines = 0xFFFFFFFFu;
  wild.character.engineId = 40;
  wild.cash = 999;
  Write(fs::path("Saved Games") / "77.bmor", FileBytes(wild));
  StartUp();

  ASSERT_EQ(saved->games.size(), 1u);
  const SavedGame &g = saved->games[0];
  // Loading cuts the name to 63 characters and the description to 255, so both read as C strings.
  EXPECT_EQ(std::string(g.character.name), std::string(63, 'W'));
  EXPECT_EQ(std::strlen(g.character.description), 255u);
  // The wild engine id triggers the full reset, so the cash goes as well.
  EXPECT_EQ(g.character.engineId, 0);
  EXPECT_EQ(g.cash, 0u);
  EXPECT_EQ(std::string(characters->characters[8].name), std::string(63, 'W'));
}

TEST_F(SavedGamesTest, DeletingTheMiddleOfThreeKeepsRecordsAndCharactersPaired) {
  for (const char *name : {"A", "B", "C"}) {
    SavedGame r = NewRecord(name);
    // SaveNew returns 8 plus the count before the add: 8, 9, 10.
    ASSERT_EQ(saved->SaveNew(r), static_cast<int>(8 + saved->games.size()));
  }
  // Copies taken before the delete keep B's and C's old list index and id.
  const SavedGame staleB = saved->games[1];
  const SavedGame staleC = saved->games[2];

  // After B goes, C moves to list index 1 and id 9, and the character list shrinks to 10 with C
  // renumbered; 42.bmor (B) is removed, while 41 (A) and 43 (C) stay.
  ASSERT_EQ(saved->Delete(saved->games[1]), 1);
  ASSERT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
  for (u32 i = 0; i < 2; ++i) {
    EXPECT_EQ(saved->games[i].listIndex, i);
    EXPECT_EQ(saved->games[i].character.id, static_cast<i32>(8 + i));
  }
  ASSERT_EQ(characters->characters.size(), 10u);
  EXPECT_STREQ(characters->characters[9].name, "C");
  EXPECT_EQ(characters->characters[9].id, 9);
  EXPECT_FALSE(fs::exists(fs::path("Saved Games") / "42.bmor"));
  EXPECT_TRUE(fs::exists(fs::path("Saved Games") / "41.bmor"));
  EXPECT_TRUE(fs::exists(fs::path("Saved Games") / "43.bmor"));

  // Copies taken before the delete no longer name what the list holds: they
  // must not remove or overwrite anyone.
  EXPECT_EQ(saved->Delete(staleB), 0);
  SavedGame oldC = staleC;
  oldC.cash = 1;
  // staleC still says list index 2 and id 10, which no longer match, so Save refuses it and C's
  // cash stays 0.
  EXPECT_EQ(saved->Save(oldC), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(fs::exists(fs::path("Saved Games") / "43.bmor"));
  EXPECT_EQ(saved->games[1].cash, 0u);

  SavedGame c = saved->games[1];
  c.cash = 250;
  // A copy taken after the delete matches, saves, and survives a restart.
  EXPECT_EQ(saved->Save(c), 1);
  StartUp();
  ASSERT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(saved->games[1].cash, 250u);
}

TEST_F(SavedGamesTest, SaveRefusesARecordThatIsNotTheOneListed) {
  for (const char *name : {"Ace", "Bo"}) {
    SavedGame r = NewRecord(name);
    ASSERT_GT(saved->SaveNew(r), 0);
  }
  // Ace's bytes are kept to prove that no refused case rewrites the file.
  const std::string aceBytes = Read(kAceFile);
  struct Case {
    const char *what;
    void (*edit)(SavedGame &);
  } cases[] = {
      {"list index of another name", [](SavedGame &r) { r.listIndex = 1; }},
      {"list index past the end", [](SavedGame &r) { r.listIndex = 2; }},
      {"another character id", [](SavedGame &r) { r.character.id = 9; }},
      {"not a custom character", [](SavedGame &r) { r.character.custom = 0; }},
      {"a renamed copy", [](SavedGame &r) { std::snprintf(r.character.name, 64, "Acer"); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SavedGame r = saved->games[0];
    r.cash = 777;
    c.edit(r);
    // Both calls refuse; the 777 cash reaches neither memory nor disk, and the folder still holds
    // two files.
    EXPECT_EQ(saved->Save(r), 0);
    EXPECT_EQ(saved->Delete(r), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ace", "Bo"}));
    EXPECT_EQ(saved->games[0].cash, 0u);
    EXPECT_EQ(saved->games[1].cash, 0u);
    EXPECT_EQ(Read(kAceFile), aceBytes);
    EXPECT_EQ(std::distance(fs::directory_iterator("Saved Games"), fs::directory_iterator()), 2);
  }
}

TEST_F(SavedGamesTest, AWriteThatFailsHalfwayLeavesTheOldFileIntact) {
  SavedGame ace = NewRecord("Ace");
  ASSERT_EQ(saved->SaveNew(ace), 8);
  const std::string before = Read(kAceFile);

  // The temporary file lands on a full disk.
  fs::path temporary = kAceFile;
  temporary += ".tmp";
  fs::create_symlink("/dev/full", temporary);
  SavedGame edited = saved->games[0];
  edited.cash = 999;
  edited.character.red = 7;
  const u8 red = saved->games[0].character.red;
  EXPECT_EQ(saved->Save(edited), 0);
  EXPECT_EQ(Read(kAceFile), before);
  // symlink_status looks at the link itself, since its target /dev/full always exists; the failed
  // save removed the link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
  // Memory must still agree with the file, or the next save would build on
  // money and parts that were never stored.
  EXPECT_EQ(saved->games[0].cash, 0u);
  // Neither the saved record nor character 8 took the new colour.
  EXPECT_EQ(saved->games[0].character.red, red);
  EXPECT_EQ(characters->characters[8].red, red);

  // With the link gone, the same edit saves and survives a restart.
  EXPECT_EQ(saved->Save(edited), 1);
  StartUp();
  ASSERT_EQ(saved->games.size(), 1u);
  EXPECT_EQ(saved->games[0].cash, 999u);
}
