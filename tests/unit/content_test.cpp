// The catalogues the game ships: they load without a single complaint and
// hold a game worth playing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Game/data/CharacterList.h"
#include "Game/data/PartsData.h"
#include "Game/data/SavedGames.h"
#include "Platform/messagebox.h"

namespace fs = std::filesystem;

namespace {

// The shipped Data folder copied into a scratch working folder, so the saved
// games the test makes never land in the repository.
class ShippedContent : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    root = fs::temp_directory_path() / ("brind_content_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(fs::path(BRIND_SOURCE_DIR) / "assets" / "Data", root / "Data", fs::copy_options::recursive);
    fs::current_path(root);
    SetMessageBoxHandler([this](const char *caption, const char *text, MessageBoxKind) {
      boxes.push_back(std::string(caption) + "|" + text);
      return MessageBoxAnswer::Ok;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler(nullptr);
    fs::current_path(previous);
    fs::remove_all(root);
  }
  fs::path previous, root;
  std::vector<std::string> boxes;
};

// Ids run 0..n-1 (a gap leaves a zero entry of level 0), slot classes and
// levels in range, and each part at least as good and as dear as the one before.
template <typename Part, typename Stat>
void CheckKind(const char *kind, const std::vector<Part> &table, size_t atLeast, Stat stat) {
  SCOPED_TRACE(kind);
  EXPECT_GE(table.size(), atLeast);
  EXPECT_LE(table.size(), 32u);  // owned parts are bits of a 32-bit mask
  for (size_t i = 0; i < table.size(); ++i) {
    const Part &p = table[i];
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.id, static_cast<i32>(i));
    EXPECT_GE(p.level, 1);
    EXPECT_LE(p.level, 3);
    EXPECT_GE(p.slots, 1);
    EXPECT_LE(p.slots, 3);
    EXPECT_GT(std::strlen(p.name), 0u);
    if (i > 0) {
      EXPECT_GE(p.level, table[i - 1].level);
      EXPECT_GE(p.slots, table[i - 1].slots);
      EXPECT_GT(stat(p), stat(table[i - 1]));
    }
  }
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table[0].slots, 1);  // a new character's part 0 fits chassis 0
}

}  // namespace

TEST_F(ShippedContent, PartCataloguesLoadCleanAndProgress) {
  CpartsData parts;
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  ASSERT_EQ(parts.chassis.size(), 11u);
  for (size_t i = 0; i < parts.chassis.size(); ++i) {
    const ChassisInfo &c = parts.chassis[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.id, static_cast<i32>(i));
    EXPECT_EQ(std::string(c.model), "Models\\chassis" + std::to_string(i) + ".x");
    EXPECT_GE(c.level, 1);
    EXPECT_LE(c.level, 4);  // the shop prices hulls in four tiers
    if (i > 0) {
      EXPECT_GE(c.level, parts.chassis[i - 1].level);
    }
    EXPECT_GT(c.armor, 0);
    EXPECT_GE(c.turnAngle, 30);
    EXPECT_GT(std::strlen(c.description), 0u);
    for (i32 slots : {c.shieldSlots, c.engineSlots, c.fluxDriveSlots, c.neonSlots}) {
      EXPECT_GE(slots, 1);
      EXPECT_LE(slots, 3);
    }
  }

  // The shop offers 3 engines and 9 of each other kind; the garage lists three at a time.
  CheckKind("shields", parts.shields, 9, [](const ShieldInfo &s) { return s.maxCharge; });
  CheckKind("engines", parts.engines, 3, [](const EngineInfo &e) { return e.speed; });
  CheckKind("flux drives", parts.fluxDrives, 9, [](const FluxDriveInfo &f) { return f.speedBoost; });
  CheckKind("neons", parts.neons, 9, [](const NeonInfo &n) { return n.damage; });

  for (const ShieldInfo &s : parts.shields) EXPECT_GE(s.chargeRate, 1.0f) << s.name;  // whole points per second
  for (const EngineInfo &e : parts.engines) EXPECT_GE(e.speed, 60) << e.name;
  for (const FluxDriveInfo &f : parts.fluxDrives) {
    SCOPED_TRACE(f.name);
    EXPECT_LT(f.usageCost, f.maxCharge);  // else a full drive could never start a boost
    EXPECT_GE(f.drainRate, 1.0f);
    EXPECT_GE(f.chargeRate, 1.0f);
  }
  for (const NeonInfo &n : parts.neons) EXPECT_GE(n.duration, 1) << n.name;
}

TEST_F(ShippedContent, BuiltInCharactersDriveSensibly) {
  CpartsData parts;
  CcharacterList list;
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  ASSERT_EQ(list.characters.size(), 8u);
  std::set<std::string> names;
  for (size_t i = 0; i < list.characters.size(); ++i) {
    const CharacterInfo &c = list.characters[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.id, static_cast<i32>(i));
    EXPECT_EQ(c.custom, 0);
    size_t length = std::strlen(c.name);
    EXPECT_GE(length, 1u);
    EXPECT_LE(length, 23u);  // the roster entry holds 23
    EXPECT_TRUE(names.insert(c.name).second);
    EXPECT_GT(std::strlen(c.description), 0u);
    EXPECT_GT(c.red + c.green + c.blue, 200);  // a neon you can see
    EXPECT_EQ(c.alpha, 255);

    ASSERT_GE(c.chassisId, 0);
    ASSERT_LT(c.chassisId, static_cast<i32>(parts.chassis.size()));
    const ChassisInfo &hull = parts.chassis[c.chassisId];
    ASSERT_GE(c.engineId, 0);
    ASSERT_LT(c.engineId, static_cast<i32>(parts.engines.size()));
    EXPECT_LE(parts.engines[c.engineId].slots, hull.engineSlots);
    ASSERT_GE(c.fluxDriveId, 0);
    ASSERT_LT(c.fluxDriveId, static_cast<i32>(parts.fluxDrives.size()));
    EXPECT_LE(parts.fluxDrives[c.fluxDriveId].slots, hull.fluxDriveSlots);
    ASSERT_GE(c.neonId, 0);
    ASSERT_LT(c.neonId, static_cast<i32>(parts.neons.size()));
    EXPECT_LE(parts.neons[c.neonId].slots, hull.neonSlots);
    if (c.shieldId != NO_PART) {
      ASSERT_GE(c.shieldId, 0);
      ASSERT_LT(c.shieldId, static_cast<i32>(parts.shields.size()));
      EXPECT_LE(parts.shields[c.shieldId].slots, hull.shieldSlots);
    }

    const DriverValues &d = c.driver;
    for (f32 hold : {d.turnMin, d.boostTurnMin, d.boostHoldMin}) {
      EXPECT_GE(hold * 60.0f, 1.0f);  // at least one game step
      EXPECT_LE(hold, 2.0f);
    }
    for (f32 reach : {d.side, d.forward, d.backward, d.maxDist}) {
      EXPECT_GT(reach, 0.0f);
      EXPECT_LE(reach, 150.0f);  // half the arena
    }
    EXPECT_GT(d.forward, d.backward);
    for (f32 modifier : {d.edgeModifier, d.neonModifier, d.playerModifier, d.attackModifier}) {
      EXPECT_GT(modifier, 0.0f);
    }
    EXPECT_GT(d.attackPointDistance, 0.0f);
    for (f32 cosine : {d.behindAngle, d.ignoreAngle, d.boostBehindAngle}) {
      EXPECT_GE(cosine, -1.0f);
      EXPECT_LE(cosine, 1.0f);
    }
    EXPECT_GT(d.magnitude, 0.0f);
    EXPECT_GE(d.behindMagnitude, d.magnitude);
    EXPECT_GT(d.boostMagnitude, 0.0f);
    EXPECT_GE(d.boostBehindMagnitude, d.boostMagnitude);
  }
}

TEST_F(ShippedContent, ANewCustomCharacterIsValidAndSaves) {
  CpartsData parts;
  CcharacterList list;
  CsavedGames saved;

  SavedGame rookie;
  std::snprintf(rookie.character.name, sizeof rookie.character.name, "Rookie");
  rookie.character.custom = 1;
  rookie.character.alpha = 255;
  rookie.ownedChassis = rookie.ownedEngines = rookie.ownedShields = rookie.ownedFluxDrives = rookie.ownedNeons = 1;
  SavedGame checked = rookie;
  saved.Validate(checked);
  EXPECT_EQ(std::memcmp(&checked, &rookie, sizeof rookie), 0);

  EXPECT_EQ(saved.SaveNew(rookie), 8);
  EXPECT_TRUE(fs::exists(fs::path("Saved Games") / "526f6f6b6965.bmor"));
  EXPECT_EQ(list.characters[8].driver.maxDist, list.characters[0].driver.maxDist);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}
