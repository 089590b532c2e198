/*
 * Builds the part catalogues. The constructor registers the instance first, then takes each
 * catalogue file in turn: it opens the file, sizes the table with zeroed entries by counting the
 * file's open tags, and hands the rewound file to that catalogue's reader. Each reader gives
 * CtagReader::ReadRecords a default record, a lambda that maps keys to fields and a validity test;
 * ReadRecords stores every record at the index its ID names. A failing catalogue stops the
 * constructor, so the later tables stay empty while the instance stays registered.
 */
#include "Game/data/PartsData.h"

#include "Game/data/TagReader.h"
#include "Platform/files.h"
#include "Platform/messagebox.h"

namespace {

// Set before any catalogue is read, so it points at a partly filled instance when loading stops
// early.
CpartsData *g_partsData = nullptr;

using Text = std::string;

// Both sentinels come from the defaults each reader starts from. An id of -1 means no ID entry was
// read, and level 0 (the struct default) means there was no LEVEL entry or it was 0.
bool PartIsValid(i32 level, i32 id) { return id != -1 && level != 0; }

// One catalogue: open it, size its table by its open tags, read it. False
// stops the catalogues that follow.
template <typename Record>
bool LoadCatalogue(CpartsData &parts, const char *path, const char *tag, const char *missingText,
                   std::vector<Record> &table, int (CpartsData::*read)(FILE *)) {
  FileHandle file = OpenFileHandle(path, "rt");
  if (!file) {
    ShowMessageBox(missingText, "ERROR");
    return false;
  }
  // CountTags leaves the file rewound, so the reader sees every record. For example, three
  // <ENGINE> tags give three zeroed entries and ids 0 to 2 are accepted. An entry that no record
  // names stays zero, and when two records share an id the later one wins.
  table.assign(CountTags(file.get(), tag), Record{});
  // Only a reader result of exactly 1 lets the next catalogue load; 0 means the reader has already
  // shown its box.
  return (parts.*read)(file.get()) == 1;
}

}  // namespace

CpartsData *GetPartsData() { return g_partsData; }

CpartsData::CpartsData() {
  g_partsData = this;
  // A missing file leaves its own table empty. A bad file leaves its table sized, holding the
  // records read before the bad one. In both cases every later table stays empty.
  if (!LoadCatalogue(*this, "Data\\chassis.txt", "<CHASSIS>", "Chassis data not found.", chassis,
                     &CpartsData::ReadChassis))
    return;
  if (!LoadCatalogue(*this, "Data\\shield.txt", "<SHIELD>", "Shield data not found.", shields,
                     &CpartsData::ReadShield))
    return;
  if (!LoadCatalogue(*this, "Data\\engine.txt", "<ENGINE>", "Engine data not found.", engines,
                     &CpartsData::ReadEngine))
    return;
  if (!LoadCatalogue(*this, "Data\\fluxdrive.txt", "<FLUXDRIVE>", "Flux drive data not found.", fluxDrives,
                     &CpartsData::ReadFluxDrive))
    return;
  LoadCatalogue(*this, "Data\\neon.txt", "<NEON>", "Neon data not found.", neons, &CpartsData::ReadNeon);
}

CpartsData::~CpartsData() {
  // Cleared only while it still names this instance, so destroying some other instance leaves the
  // registered one in place.
  if (g_partsData == this) g_partsData = nullptr;
}

int CpartsData::ReadChassis(FILE *file) {
  ChassisInfo defaults;
  defaults.id = -1;
  auto set = [](ChassisInfo &r, const Text &key, const Text &value) -> const char * {
    // Unknown keys fall through every branch and are ignored. Only the text fields can fail, when
    // the value is longer than the field: 63 characters for name and model, 255 for description.
    if (CtagReader::SameText(key, "LEVEL")) r.level = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "NAME")) {
      // The chassis name and description turn '_' into blanks, because a word cannot hold a blank.
      // The model name keeps its underscores as written.
      if (!CtagReader::CopyField(r.name, sizeof r.name, value, true)) return "Chassis name too large.";
    } else if (CtagReader::SameText(key, "DESCRIPTION")) {
      if (!CtagReader::CopyField(r.description, sizeof r.description, value, true))
        return "Chassis description too large.";
    } else if (CtagReader::SameText(key, "ARMOR")) r.armor = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "TURN_ANGLE")) r.turnAngle = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "SHIELD_SLOTS")) r.shieldSlots = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "ENGINE_SLOTS")) r.engineSlots = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "FLUX_DRIVE_SLOTS")) r.fluxDriveSlots = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "NEON_SLOTS")) r.neonSlots = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "ID")) r.id = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "MODEL")) {
      if (!CtagReader::CopyField(r.model, sizeof r.model, value, false)) return "Model name too large.";
    }
    return nullptr;
  };
  auto valid = [](const ChassisInfo &r) { return PartIsValid(r.level, r.id); };
  // Every record starts as a copy of defaults, so a key missing from one record never inherits
  // another record's value.
  return CtagReader(file).ReadRecords(chassis, "<CHASSIS>", "</CHASSIS>", defaults, set, valid,
                                      "Problem reading chassis data file.", "Invalid chassis data.");
}

int CpartsData::ReadShield(FILE *file) {
  ShieldInfo defaults;
  // A shield without SLOTS keeps -1. The saved-game fit check compares it as a number, so it fits
  // any chassis with 0 or more shield slots.
  defaults.slots = -1;
  defaults.id = -1;
  auto set = [](ShieldInfo &r, const Text &key, const Text &value) -> const char * {
    if (CtagReader::SameText(key, "LEVEL")) r.level = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "NAME")) {
      // Unlike the chassis name, a shield name keeps its underscores.
      if (!CtagReader::CopyField(r.name, sizeof r.name, value, false)) return "Shield name too large.";
    } else if (CtagReader::SameText(key, "SLOTS")) r.slots = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "MAX_CHARGE")) r.maxCharge = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "CHARGE_RATE")) r.chargeRate = CtagReader::ToFloat(value);
    else if (CtagReader::SameText(key, "ID")) r.id = CtagReader::ToInt(value);
    return nullptr;
  };
  auto valid = [](const ShieldInfo &r) { return PartIsValid(r.level, r.id); };
  return CtagReader(file).ReadRecords(shields, "<SHIELD>", "</SHIELD>", defaults, set, valid,
                                      "Problem reading shield data file.", "Invalid shield data.");
}

int CpartsData::ReadEngine(FILE *file) {
  EngineInfo defaults;
  defaults.slots = -1;
  // An engine without SPEED gets 1 instead of 0.
  defaults.speed = 1;
  defaults.id = -1;
  auto set = [](EngineInfo &r, const Text &key, const Text &value) -> const char * {
    if (CtagReader::SameText(key, "LEVEL")) r.level = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "NAME")) {
      if (!CtagReader::CopyField(r.name, sizeof r.name, value, false)) return "Engine name too large.";
    } else if (CtagReader::SameText(key, "SLOTS")) r.slots = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "SPEED")) r.speed = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "ID")) r.id = CtagReader::ToInt(value);
    return nullptr;
  };
  auto valid = [](const EngineInfo &r) { return PartIsValid(r.level, r.id); };
  return CtagReader(file).ReadRecords(engines, "<ENGINE>", "</ENGINE>", defaults, set, valid,
                                      "Problem reading engine data file.", "Invalid engine data.");
}

int CpartsData::ReadFluxDrive(FILE *file) {
  FluxDriveInfo defaults;
  defaults.slots = -1;
  // A flux drive without USAGE_COST gets 100.
  defaults.usageCost = 100;
  defaults.id = -1;
  auto set = [](FluxDriveInfo &r, const Text &key, const Text &value) -> const char * {
    if (CtagReader::SameText(key, "LEVEL")) r.level = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "NAME")) {
      if (!CtagReader::CopyField(r.name, sizeof r.name, value, false)) return "Flux drive name too large.";
    } else if (CtagReader::SameText(key, "SLOTS")) r.slots = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "MAX_CHARGE")) r.maxCharge = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "USAGE_COST")) r.usageCost = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "DRAIN_RATE")) r.drainRate = CtagReader::ToFloat(value);
    else if (CtagReader::SameText(key, "CHARGE_RATE")) r.chargeRate = CtagReader::ToFloat(value);
    else if (CtagReader::SameText(key, "SPEED_BOOST")) r.speedBoost = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "ID")) r.id = CtagReader::ToInt(value);
    return nullptr;
  };
  auto valid = [](const FluxDriveInfo &r) { return PartIsValid(r.level, r.id); };
  return CtagReader(file).ReadRecords(fluxDrives, "<FLUXDRIVE>", "</FLUXDRIVE>", defaults, set, valid,
                                      "Problem reading flux drive data file.", "Invalid flux drive data.");
}

int CpartsData::ReadNeon(FILE *file) {
  NeonInfo defaults;
  defaults.slots = -1;
  defaults.id = -1;
  auto set = [](NeonInfo &r, const Text &key, const Text &value) -> const char * {
    if (CtagReader::SameText(key, "LEVEL")) r.level = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "NAME")) {
      if (!CtagReader::CopyField(r.name, sizeof r.name, value, false)) return "Neon name too large.";
    } else if (CtagReader::SameText(key, "SLOTS")) r.slots = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "DAMAGE")) r.damage = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "DURATION")) r.duration = CtagReader::ToInt(value);
    else if (CtagReader::SameText(key, "ID")) r.id = CtagReader::ToInt(value);
    return nullptr;
  };
  auto valid = [](const NeonInfo &r) { return PartIsValid(r.level, r.id); };
  return CtagReader(file).ReadRecords(neons, "<NEON>", "</NEON>", defaults, set, valid,
                                      "Problem reading neon data file.", "Invalid neon data.");
}
