// The part catalogues: every chassis, shield, engine, flux drive and neon a
// vehicle can be built from.
//
// Read once at start-up from Data\chassis.txt, shield.txt, engine.txt,
// fluxdrive.txt and neon.txt, in that order; a missing or bad file shows its
// box and the later catalogues are not read. A part's id is its index in its
// table, so the tables are read directly by index. Every shield, engine, flux
// drive and neon has a slot class (SLOTS, 1 to 3); a chassis gives for each of
// those kinds the highest slot class it accepts. Speeds are km/h, angles
// degrees per second, durations seconds. Part id 1337 means "no part" wherever
// a part id is stored; no record has it.
#pragma once
#include <cstdio>
#include <vector>

#include "Platform/types.h"

constexpr i32 NO_PART = 1337;

struct ChassisInfo {
  i32 level = 0;
  char name[64] = {};
  char description[256] = {};
  i32 armor = 0;
  i32 turnAngle = 0;
  i32 shieldSlots = 0;
  i32 engineSlots = 0;
  i32 fluxDriveSlots = 0;
  i32 neonSlots = 0;
  i32 id = 0;
  char model[64] = {};  // the vehicle model's name in the model list
};

struct ShieldInfo {
  i32 level = 0;
  char name[64] = {};
  i32 slots = 0;
  i32 maxCharge = 0;
  f32 chargeRate = 0.0f;  // per second
  i32 id = 0;
};

struct EngineInfo {
  i32 level = 0;
  char name[64] = {};
  i32 slots = 0;
  i32 speed = 0;
  i32 id = 0;
};

struct FluxDriveInfo {
  i32 level = 0;
  char name[64] = {};
  i32 slots = 0;
  i32 maxCharge = 0;
  i32 usageCost = 0;      // paid once when a boost starts
  f32 drainRate = 0.0f;   // per second while boosting
  f32 chargeRate = 0.0f;  // per second while resting
  i32 speedBoost = 0;     // added to the engine's speed
  i32 id = 0;
};

struct NeonInfo {
  i32 level = 0;
  char name[64] = {};
  i32 slots = 0;
  i32 damage = 0;    // of a fresh trail wall
  i32 duration = 0;  // a trail wall's lifetime
  i32 id = 0;
};

class CpartsData {
 public:
  // Reads the five catalogues and becomes the instance GetPartsData returns.
  CpartsData();
  ~CpartsData();
  CpartsData(const CpartsData &) = delete;
  CpartsData &operator=(const CpartsData &) = delete;

  // Each reads its catalogue from an open file into its table (sized to the
  // file's open tags; entries no record fills stay zero). 1, or 0 after one
  // box: a word that cannot be read, a name, description or model too long
  // for its field, or a record without ID or LEVEL, with LEVEL 0, or whose ID
  // lies outside the table.
  int ReadChassis(FILE *file);
  int ReadShield(FILE *file);
  int ReadEngine(FILE *file);
  int ReadFluxDrive(FILE *file);
  int ReadNeon(FILE *file);

  std::vector<ChassisInfo> chassis;
  std::vector<ShieldInfo> shields;
  std::vector<EngineInfo> engines;
  std::vector<FluxDriveInfo> fluxDrives;
  std::vector<NeonInfo> neons;
};

// The catalogue built at start-up (null before it and after its end).
CpartsData *GetPartsData();
