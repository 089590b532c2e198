#include "Game/world/Players.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/3dObjectLists.h"
#include "Engine/util/Timer.h"
#include "Game/app/GameSetup.h"
#include "Game/data/CharacterList.h"
#include "Game/data/PartsData.h"
#include "Game/world/AiDriver.h"
#include "Game/world/SpawnLook.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Platform/messagebox.h"
#include "Platform/random.h"

namespace {

C3dObjectLists *objectLists = nullptr;
u32 spawnCounter = 0;
u32 aiCounter = 0;

// The shield ids that fit no shield: "no part", and the same as a roster byte.
constexpr u32 kNoShield = 1337;
constexpr u32 kNoShieldByte = 57;
constexpr u8 kCustomCharacter = 255;
constexpr u8 kNoPlayer = 255;
// The built-in characters; a driver of a later one travels as a custom one.
constexpr u32 kBuiltInCharacters = 8;
// Random draws before the free character is simply looked up.
constexpr u32 kCharacterDraws = 1000;
// A state that puts its vehicle no more than this behind where the server
// had moved it on to leaves the trail as it is: the newest wall stands
// several units behind a vehicle, out of reach of so small a step back.
constexpr f32 kGuessSlack = 1.0f;

enum class Part { Chassis, Shield, Engine, FluxDrive, Neon };

const char *const kBadIdText[] = {"Chassis ID incorrect.", "Shield ID incorrect.", "Engine ID incorrect.",
                                  "Flux Drive ID incorrect.", "Neon ID incorrect."};

size_t CatalogueSize(Part part) {
  const CpartsData *parts = GetPartsData();
  if (!parts) return 0;
  switch (part) {
    case Part::Chassis: return parts->chassis.size();
    case Part::Shield: return parts->shields.size();
    case Part::Engine: return parts->engines.size();
    case Part::FluxDrive: return parts->fluxDrives.size();
    case Part::Neon: return parts->neons.size();
  }
  return 0;
}

bool IsNoShield(u32 id) { return id == kNoShield || id == kNoShieldByte; }

bool ValidPart(Part part, u32 id) {
  if (part == Part::Shield && IsNoShield(id)) return true;
  return id < CatalogueSize(part);
}

int Refuse(Part part) {
  ShowMessageBox(kBadIdText[static_cast<int>(part)], "ERROR");
  return 0;
}

// Fitting without the range check: the id is known to be good.
void FitChassis(Cvehicle &v, u32 id) {
  const ChassisInfo &c = GetPartsData()->chassis[id];
  v.armourMax = static_cast<u32>(c.armor);
  v.armour = static_cast<f32>(c.armor);
  v.SetTurnAngle(static_cast<f32>(c.turnAngle));
}

void FitShield(Cvehicle &v, u32 id) {
  if (IsNoShield(id)) {
    v.shieldMax = 0;
    v.shield = 0;
    v.shieldRate = 0;
    return;
  }
  const ShieldInfo &s = GetPartsData()->shields[id];
  v.shieldMax = static_cast<u32>(s.maxCharge);
  v.shield = static_cast<f32>(s.maxCharge);
  v.shieldRate = Cvehicle::PerTick(s.chargeRate);
}

void FitEngine(Cvehicle &v, u32 id) { v.SetEngineSpeed(static_cast<f32>(GetPartsData()->engines[id].speed)); }

void FitFluxDrive(Cvehicle &v, u32 id) {
  const FluxDriveInfo &f = GetPartsData()->fluxDrives[id];
  v.SetBoostSpeed(static_cast<f32>(f.speedBoost));
  v.fluxMax = static_cast<u32>(f.maxCharge);
  v.flux = static_cast<f32>(f.maxCharge);
  v.usageCost = static_cast<u32>(f.usageCost);
  v.fluxRate = Cvehicle::PerTick(f.chargeRate);
  v.fluxDrain = Cvehicle::PerTick(f.drainRate);
}

void FitNeon(Cvehicle &v, u32 id) {
  const NeonInfo &n = GetPartsData()->neons[id];
  v.neonDamage = static_cast<f32>(n.damage);
  v.neonDuration = static_cast<f32>(n.duration);
}

const CharacterInfo *CharacterAt(u32 index) {
  const CcharacterList *list = GetCharacters();
  if (!list || index >= list->characters.size()) return nullptr;
  return &list->characters[index];
}

u32 CharacterCount() {
  const CcharacterList *list = GetCharacters();
  return list ? static_cast<u32>(list->characters.size()) : 0;
}

// Through the list the object was made in: the world's list, or -1 for one
// that stands alone.
void DestroyObject(C3dObject *object) {
  if (object && objectLists) objectLists->Destroy3dObject(object, object->GetListIndex());
}

// The hull and shield bubble, and the boost images when asked.
void DropModels(Cvehicle &v, bool freeBoostImages) {
  DestroyObject(v.model);
  DestroyObject(v.model2);
  v.model = v.model2 = nullptr;
  if (freeBoostImages) v.FreeTrail(DestroyObject);
}

void DeleteVehicle(Cvehicle *v, bool freeBoostImages) {
  DropModels(*v, freeBoostImages);
  v->trail.Destroy();
  delete v;
}

// A spawn heading of no length (or no number) would leave the vehicle
// facing nowhere; it faces +z instead.
Vec3 SpawnHeading(const Vec3 &heading) {
  const Vec3 h = Vec3Normalize(heading);
  if (!std::isfinite(h.x) || !std::isfinite(h.y) || !std::isfinite(h.z) || Vec3LengthSq(h) == 0.0f) {
    return Vec3(0, 0, 1);
  }
  return h;
}

const SpawnPoint &NextRotationSpawn(const Cworld &world) {
  const SpawnPoint &s = world.spawnPoints[spawnCounter % world.spawnPoints.size()];
  ++spawnCounter;
  return s;
}

// A player who spawns and does not steer must have this long before
// anything can end it: time to see where it is and take the wheel.
constexpr f32 kSpawnClearSeconds = 2.0f;
// Where no spawn point's own heading gives that long, headings turned by
// this much at a time are tried, up to a half turn either way.
constexpr f32 kSpawnTurnStep = 15.0f * 0.017453292f;
constexpr u32 kSpawnTurns = 12;

f32 SummedDistance(const Cworld &world, const Vec3 &at, u32 playerId) {
  f32 sum = 0.0f;
  for (const Cvehicle *v : world.players) {
    if (v->playerId == playerId) continue;
    const f32 dx = at.x - v->position.x, dz = at.z - v->position.z;
    sum += std::sqrt(dx * dx + dz * dz);
  }
  return sum;
}

// A spawn point with a heading to leave it by, and what the look along that
// way found.
struct SpawnChoice {
  u32 point = 0;
  u32 turn = 0;  // steps of kSpawnTurnStep away from the point's own heading
  Vec3 heading;
  SpawnRoom room{};
};

bool Clear(const SpawnRoom &room) { return room.clear >= kSpawnClearSeconds; }
bool Unhunted(const SpawnRoom &room) { return room.unhunted >= kSpawnClearSeconds; }

// Whether `a` is a better way out than `b` when no way is wholly free: one
// clear of everything the courses show beats one that is not, the longer
// before a driver could cut across beats the shorter; then the longer clear,
// the smaller turn, the larger summed distance; the earlier wins a tie.
bool Roomier(const SpawnChoice &a, const SpawnChoice &b, const std::vector<f32> &sums) {
  if (Clear(a.room) != Clear(b.room)) return Clear(a.room);
  if (Clear(a.room)) {
    if (a.room.unhunted != b.room.unhunted) return a.room.unhunted > b.room.unhunted;
  } else {
    if (a.room.clear != b.room.clear) return a.room.clear > b.room.clear;
    if (a.room.unhunted != b.room.unhunted) return a.room.unhunted > b.room.unhunted;
  }
  if (a.turn != b.turn) return a.turn < b.turn;
  return sums[a.point] > sums[b.point];
}

// The spawn point and heading for a DeathMatch spawn of `vehicle`. Among
// the points from which the way straight ahead is free (SpawnLook.h) for
// kSpawnClearSeconds, the one with the largest summed ground distance to
// every vehicle but this one; the first wins a tie. Where no point's way is
// free, the same among the points whose heading, turned as little as it
// takes, faces a free way. Where none does at all, the roomiest way out.
// The world has spawn points.
SpawnPoint FarthestSpawn(const Cworld &world, const Cvehicle &vehicle) {
  const u32 count = static_cast<u32>(world.spawnPoints.size());
  std::vector<f32> sums(count);
  for (u32 i = 0; i < count; ++i) sums[i] = SummedDistance(world, world.spawnPoints[i].position, vehicle.playerId);

  bool anyTried = false;
  SpawnChoice roomiest;
  for (u32 turn = 0; turn <= kSpawnTurns; ++turn) {
    bool found = false;
    SpawnChoice best;
    for (u32 i = 0; i < count; ++i) {
      const SpawnPoint &s = world.spawnPoints[i];
      const Vec3 own = SpawnHeading(s.heading);
      for (const f32 side : {1.0f, -1.0f}) {
        if (turn == 0 && side < 0.0f) continue;
        SpawnChoice c;
        c.point = i;
        c.turn = turn;
        c.heading = turn == 0 ? own
                              : Vec3Normalize(Vec3TransformNormal(
                                    own, MatrixRotationY(side * kSpawnTurnStep * static_cast<f32>(turn))));
        c.room = RoomAhead(world, vehicle, s.position, c.heading, kSpawnClearSeconds);
        if (!anyTried || Roomier(c, roomiest, sums)) roomiest = c;
        anyTried = true;
        if (!Clear(c.room) || !Unhunted(c.room)) continue;
        if (!found || sums[i] > sums[best.point]) best = c;
        found = true;
      }
    }
    if (found) return SpawnPoint{world.spawnPoints[best.point].position, best.heading};
  }
  return SpawnPoint{world.spawnPoints[roomiest.point].position, roomiest.heading};
}

// Refitted, at the spawn point, alive, with its trail starting there.
void PutAtSpawn(Cvehicle &v, const SpawnPoint &spawn) {
  RefitVehicle(v);
  v.position = spawn.position;
  v.heading = SpawnHeading(spawn.heading);
  // PlaceModels rebuilds the world matrix and spheres at once, so the next
  // collision pass sees the vehicle where it now stands.
  v.PlaceModels();
  v.ClearState(Cvehicle::kDead);
  v.SetState(Cvehicle::kAlive);
  v.trail.Deactivate();
  v.trail.Reset(v.position, v.heading);
  v.reportedAt = GetFrameCount();
  v.spawnedAt = v.reportedAt;
}

// The chassis model where the vehicle stands, in the world's object list but
// hidden: the server world is never drawn, but collisions read the model's
// spheres.
void CreateHiddenModel(Cvehicle &v) {
  const CpartsData *parts = GetPartsData();
  if (!objectLists || !parts || v.entry.chassisId >= parts->chassis.size()) return;
  C3dObject *model =
      objectLists->Create3dObject(0, parts->chassis[v.entry.chassisId].model, v.position, v.heading, Vec3(1, 1, 1));
  if (!model) return;
  model->SetVisible(0);
  v.model = model;
  v.PlaceModels();
}

// Names as the boards and the feed show them: the field's first 23
// characters. An empty name is nobody's.
bool SameName(const char *a, const char *b) {
  return a[0] != 0 && std::strncmp(a, b, sizeof(PlayerEntry::name) - 1) == 0;
}

// Held by the local player, by a vehicle of the world as its character or
// under its name (a custom character another machine sent has only its name
// to go by, and so has a custom one of this machine a driver holds), or by
// one of the players the server keeps a character for.
bool CharacterTaken(const Cworld &world, u32 index, const CharacterIdentity *kept, u32 keptCount) {
  if (GetGameSetup()->localCharacter == static_cast<i32>(index)) return true;
  const CharacterIdentity candidate = IdentityOfCharacter(index);
  for (const Cvehicle *v : world.players) {
    if (SameCharacter(IdentityOf(*v), candidate)) return true;
  }
  for (u32 k = 0; k < keptCount; ++k) {
    if (SameCharacter(kept[k], candidate)) return true;
  }
  return false;
}

// A character nobody holds, drawn at random, or the list's size when there
// is none.
u32 DrawFreeCharacter(const Cworld &world, const CharacterIdentity *kept, u32 keptCount) {
  const u32 count = CharacterCount();
  const auto taken = [&](u32 i) { return CharacterTaken(world, i, kept, keptCount); };
  // Draw until a character nobody drives comes up; with none free the draw
  // would never end, so look first.
  u32 freeCharacter = count;
  for (u32 i = 0; i < count && freeCharacter == count; ++i) {
    if (!taken(i)) freeCharacter = i;
  }
  if (freeCharacter == count) return count;
  for (u32 draw = 0; draw < kCharacterDraws; ++draw) {
    const u32 candidate = static_cast<u32>(GameRand()) % count;
    if (!taken(candidate)) return candidate;
  }
  return freeCharacter;
}

// The lowest computer driver's id that no vehicle of the world has. While
// drivers only ever leave newest first it is 8 + the driver count; a driver
// that made room for a player with its character leaves a gap, and the next
// driver fills it rather than take an id still in use.
u32 FreeDriverId(const Cworld &world) {
  u32 id = kFirstAiPlayerId;
  while (FindPlayerIndex(world, id) >= 0) ++id;
  return id;
}

// The driver takes character r: how it drives, its parts, colour and name.
// A character after the built-in ones travels as a custom one.
void DriveCharacter(CaiDriver &driver, u32 r) {
  driver.characterIndex = r;
  driver.LoadPersonality();
  LoadCharacterIntoVehicle(driver);
  if (r >= kBuiltInCharacters) driver.entry.characterIndex = kCustomCharacter;
}

bool CustomPartsValid(const PlayerEntry &entry) {
  return ValidPart(Part::Chassis, entry.chassisId) && ValidPart(Part::Shield, entry.shieldId) &&
         ValidPart(Part::Engine, entry.engineId) && ValidPart(Part::FluxDrive, entry.fluxDriveId) &&
         ValidPart(Part::Neon, entry.neonId);
}

bool BuiltInEntry(const PlayerEntry &entry) {
  const i8 character = static_cast<i8>(entry.characterIndex);
  return character >= 0 && static_cast<u32>(character) < CharacterCount();
}

bool IsFinite(f32 v) { return std::isfinite(v); }

// Between its driver's states the server moves a vehicle on as it last
// heard, and the trail cuts walls behind that guess. A state that puts the
// vehicle back behind the guess (its driver's game or link was held up, or
// its spawn was taken a while after the server made it) would leave it
// behind walls it never drove past, straight in its path: those walls go,
// and the trail starts again where the vehicle really is.
void TakeBackGuess(Cworld &world, Cvehicle &v, const Vec3 &guessed, const Vec3 &guessedHeading) {
  const u32 since = v.reportedAt;
  v.reportedAt = GetFrameCount();
  if (!v.HasState(Cvehicle::kAlive)) return;
  const f32 behind = (guessed.x - v.position.x) * guessedHeading.x + (guessed.z - v.position.z) * guessedHeading.z;
  if (!(behind > kGuessSlack)) return;
  world.TakeBackWalls(static_cast<i32>(v.playerId), since);
  v.trail.Deactivate();
  v.trail.Reset(v.position, v.heading);
}

}  // namespace

void SetUpTrail(Cvehicle &v) {
  v.trail.Init(VehicleTrail(v.position, v.heading));
  v.trail.SetColour(v.colour[0], v.colour[1], v.colour[2], v.colour[3]);
  v.trail.SetOwner(static_cast<i32>(v.playerId));
}

void SetPlayerObjectLists(C3dObjectLists *objects) { objectLists = objects; }

u32 GetSpawnCounter() { return spawnCounter; }
void SetSpawnCounter(u32 value) { spawnCounter = value; }
u32 GetAiCounter() { return aiCounter; }
void IncrementAiCounter() { ++aiCounter; }
void DecrementAiCounter() {
  if (aiCounter > 0) --aiCounter;
}

i32 FindPlayerIndex(const Cworld &world, u32 playerId) {
  for (u32 i = 0; i < world.GetPlayerCount(); ++i) {
    if (world.players[i]->playerId == playerId) return static_cast<i32>(i);
  }
  return -1;
}

i32 FindPlayerByCharacter(const Cworld &world, u32 characterIndex) {
  for (u32 i = 0; i < world.GetPlayerCount(); ++i) {
    if (world.players[i]->characterIndex == characterIndex) return static_cast<i32>(i);
  }
  return -1;
}

int SetVehicleChassis(Cvehicle &vehicle, u32 id) {
  if (!ValidPart(Part::Chassis, id)) return Refuse(Part::Chassis);
  FitChassis(vehicle, id);
  return 1;
}

int SetVehicleShield(Cvehicle &vehicle, u32 id) {
  if (!ValidPart(Part::Shield, id)) return Refuse(Part::Shield);
  FitShield(vehicle, id);
  return 1;
}

int SetVehicleEngine(Cvehicle &vehicle, u32 id) {
  if (!ValidPart(Part::Engine, id)) return Refuse(Part::Engine);
  FitEngine(vehicle, id);
  return 1;
}

int SetVehicleFluxDrive(Cvehicle &vehicle, u32 id) {
  if (!ValidPart(Part::FluxDrive, id)) return Refuse(Part::FluxDrive);
  FitFluxDrive(vehicle, id);
  return 1;
}

int SetVehicleNeon(Cvehicle &vehicle, u32 id) {
  if (!ValidPart(Part::Neon, id)) return Refuse(Part::Neon);
  FitNeon(vehicle, id);
  return 1;
}

void ResetVehicleState(Cvehicle &vehicle) {
  vehicle.events = 0;
  vehicle.state = 0;
  if (IsLocalGameMode(CurrentGameMode())) vehicle.SetState(Cvehicle::kAlive);
  vehicle.SetEvent(Cvehicle::kBoostOff);
}

int RefitVehicle(Cvehicle &vehicle) {
  SetVehicleChassis(vehicle, vehicle.entry.chassisId);
  SetVehicleShield(vehicle, vehicle.entry.shieldId);
  SetVehicleFluxDrive(vehicle, vehicle.entry.fluxDriveId);
  vehicle.events = 0;
  vehicle.SetEvent(Cvehicle::kBoostOff);
  return 1;
}

int LoadCharacterIntoVehicle(Cvehicle &vehicle) {
  const CharacterInfo *c = CharacterAt(vehicle.characterIndex);
  if (!c) return 0;
  // Ids outside u32's reach (negative ones) fail the range test as huge ones.
  SetVehicleChassis(vehicle, static_cast<u32>(c->chassisId));
  SetVehicleShield(vehicle, static_cast<u32>(c->shieldId));
  SetVehicleEngine(vehicle, static_cast<u32>(c->engineId));
  SetVehicleFluxDrive(vehicle, static_cast<u32>(c->fluxDriveId));
  SetVehicleNeon(vehicle, static_cast<u32>(c->neonId));
  PlayerEntry &e = vehicle.entry;
  vehicle.colour[0] = e.red = c->red;
  vehicle.colour[1] = e.green = c->green;
  vehicle.colour[2] = e.blue = c->blue;
  vehicle.colour[3] = e.alpha = 255;
  e.chassisId = static_cast<u8>(c->chassisId);
  e.shieldId = static_cast<u8>(c->shieldId);
  e.engineId = static_cast<u8>(c->engineId);
  e.fluxDriveId = static_cast<u8>(c->fluxDriveId);
  e.neonId = static_cast<u8>(c->neonId);
  e.playerId = static_cast<u8>(vehicle.playerId);
  e.characterIndex = static_cast<u8>(vehicle.characterIndex);
  // The roster's name field holds 23 characters and the terminator.
  std::memset(e.name, 0, sizeof(e.name));
  std::memcpy(e.name, c->name, strnlen(c->name, sizeof(e.name) - 1));
  return 1;
}

int PlaceAtSpawn(Cworld &world, u32 playerId) {
  if (world.spawnPoints.empty()) return 0;
  const i32 slot = FindPlayerIndex(world, playerId);
  if (slot < 0) return 0;
  Cvehicle &v = *world.players[static_cast<u32>(slot)];
  PutAtSpawn(v, FarthestSpawn(world, v));
  return 1;
}

i32 AddAIPlayer(const CharacterIdentity *kept, u32 keptCount) {
  Cworld &world = GetServerWorld();
  const u32 count = CharacterCount();
  if (world.GetPlayerCount() >= Cworld::kMaxPlayers || count == 0) return -1;
  const u32 r = DrawFreeCharacter(world, kept, keptCount);
  if (r == count) return -1;

  CaiDriver *driver = new CaiDriver;
  driver->playerId = FreeDriverId(world);
  ++aiCounter;
  DriveCharacter(*driver, r);
  ResetVehicleState(*driver);
  driver->SetState(Cvehicle::kControlledHere | Cvehicle::kComputerDriver);
  SetUpTrail(*driver);
  CreateHiddenModel(*driver);
  world.AddPlayer(driver);
  return static_cast<i32>(driver->playerId);
}

int InitRandPlayers(Cworld &world, u32 count) {
  if (count > Cworld::kMaxPlayers - 1 || world.spawnPoints.empty()) return 0;
  RemoveAllPlayers(world);
  const CircuitStandings *standings = GetCircuitStandings();
  for (u32 k = 0; k < count; ++k) {
    CaiDriver *driver = new CaiDriver;
    driver->playerId = kFirstAiPlayerId + k;
    driver->characterIndex = static_cast<u32>(standings->slots[k + 1].characterIndex);
    if (!LoadCharacterIntoVehicle(*driver)) {
      delete driver;
      return 0;
    }
    driver->LoadPersonality();
    ResetVehicleState(*driver);
    driver->SetState(Cvehicle::kControlledHere | Cvehicle::kComputerDriver);
    const SpawnPoint &spawn = NextRotationSpawn(world);
    driver->position = spawn.position;
    driver->heading = SpawnHeading(spawn.heading);
    SetUpTrail(*driver);
    CreateHiddenModel(*driver);
    world.AddPlayer(driver);
  }
  return 1;
}

CharacterIdentity IdentityOfCharacter(u32 index) {
  CharacterIdentity identity;
  identity.characterIndex = index;
  if (const CharacterInfo *c = CharacterAt(index))
    std::memcpy(identity.name, c->name, strnlen(c->name, sizeof(identity.name) - 1));
  return identity;
}

CharacterIdentity IdentityOf(const Cvehicle &vehicle) {
  CharacterIdentity identity;
  identity.characterIndex = vehicle.characterIndex;
  std::memcpy(identity.name, vehicle.entry.name, strnlen(vehicle.entry.name, sizeof(identity.name) - 1));
  return identity;
}

bool SameCharacter(const CharacterIdentity &a, const CharacterIdentity &b) {
  return (a.characterIndex == b.characterIndex && a.characterIndex != kNoCharacter) || SameName(a.name, b.name);
}

bool SameCharacter(const Cvehicle &a, const Cvehicle &b) { return SameCharacter(IdentityOf(a), IdentityOf(b)); }

int TakeEntryIdentity(Cvehicle &vehicle, const PlayerEntry &entry) {
  if (BuiltInEntry(entry)) {
    vehicle.characterIndex = static_cast<u32>(static_cast<i8>(entry.characterIndex));
    // The name then comes from the character, not from the entry.
    return LoadCharacterIntoVehicle(vehicle);
  }
  // A custom vehicle names its parts itself; what another machine sends is
  // checked before anything is fitted.
  if (!CustomPartsValid(entry)) return 0;
  // None of this machine's characters: only its name tells it apart.
  vehicle.characterIndex = kNoCharacter;
  FitChassis(vehicle, entry.chassisId);
  FitShield(vehicle, entry.shieldId);
  FitEngine(vehicle, entry.engineId);
  FitFluxDrive(vehicle, entry.fluxDriveId);
  FitNeon(vehicle, entry.neonId);
  vehicle.colour[0] = entry.red;
  vehicle.colour[1] = entry.green;
  vehicle.colour[2] = entry.blue;
  vehicle.colour[3] = entry.alpha;
  std::memcpy(&vehicle.entry, &entry, sizeof(PlayerEntry));
  // The peer's name may fill its field to the last byte.
  vehicle.entry.name[sizeof(vehicle.entry.name) - 1] = 0;
  return 1;
}

int EntryIdentity(const PlayerEntry &entry, CharacterIdentity *out) {
  if (BuiltInEntry(entry)) {
    *out = IdentityOfCharacter(static_cast<u32>(static_cast<i8>(entry.characterIndex)));
    return 1;
  }
  if (!CustomPartsValid(entry)) return 0;
  CharacterIdentity identity;
  std::memcpy(identity.name, entry.name, strnlen(entry.name, sizeof(identity.name) - 1));
  *out = identity;
  return 1;
}

int AddNetworkPlayer(Cvehicle &vehicle, const PlayerEntry &entry, u32 mode) {
  if (entry.playerId > kMaxNetworkPlayerId) return 0;
  if (!BuiltInEntry(entry) && !CustomPartsValid(entry)) return 0;
  Cworld &server = GetServerWorld();
  if (mode == kServerRoster) {
    if (server.spawnPoints.empty()) return 0;
    bool present = false;
    for (const Cvehicle *v : server.players) present = present || v == &vehicle;
    if (!present && server.GetPlayerCount() >= Cworld::kMaxPlayers) return 0;
  }

  ResetVehicleState(vehicle);
  vehicle.playerId = entry.playerId;
  TakeEntryIdentity(vehicle, entry);

  if (mode != kServerRoster) {
    vehicle.heading = Vec3(0, 0, 1);
    vehicle.position = Vec3(0, 1, 0);
    vehicle.spawned = 0;
    return 1;
  }

  const i32 gameMode = CurrentGameMode();
  if (IsLocalGameMode(gameMode)) {
    const SpawnPoint &spawn = NextRotationSpawn(server);
    vehicle.position = spawn.position;
    vehicle.heading = SpawnHeading(spawn.heading);
    vehicle.SetState(Cvehicle::kAlive);
    // Circuit points reach the local player's standings slot by character.
    vehicle.characterIndex = static_cast<u32>(GetGameSetup()->localCharacter);
  } else if (IsDeathMatchMode(gameMode)) {
    PutAtSpawn(vehicle, FarthestSpawn(server, vehicle));
    vehicle.ClearState(Cvehicle::kAlive);
    vehicle.SetState(Cvehicle::kDead);
  }
  SetUpTrail(vehicle);
  vehicle.spawned = 1;
  return 1;
}

int HidePlayer(Cworld &world, u32 playerId) {
  const i32 slot = FindPlayerIndex(world, playerId);
  if (slot < 0) return -1;
  Cvehicle *v = world.players[static_cast<u32>(slot)];
  // The boost images go as HideTrail hides them, but the hull stays hidden:
  // shown again it would stand in the arena as if its driver still raced,
  // and put a cockpit camera inside its own hull.
  v->HideTrail();
  if (v->model) v->model->SetVisible(0);
  if (v->model2) v->model2->SetVisible(0);
  return 1;
}

int RemovePlayer(Cworld &world, u32 playerId) {
  const i32 found = FindPlayerIndex(world, playerId);
  if (found < 0) return -1;
  const u32 slot = static_cast<u32>(found);
  DeleteVehicle(world.players[slot], world.IsClient());
  world.players.erase(world.players.begin() + slot);
  for (u32 i = slot; i < world.GetPlayerCount() && i + 1 < Cworld::kMaxPlayers; ++i) {
    world.scores[i] = world.scores[i + 1];
  }
  return 1;
}

int RemoveAllPlayers(Cworld &world) {
  for (Cvehicle *v : world.players) DeleteVehicle(v, true);
  std::vector<Cvehicle *>().swap(world.players);
  return 1;
}

void ApplyPlayerUpdate(Cworld &world, Cvehicle &vehicle, const PlayerState &state) {
  if (!IsFinite(state.x) || !IsFinite(state.z)) return;
  const Vec3 guessed = vehicle.position;
  const Vec3 guessedHeading = vehicle.heading;
  vehicle.position.x = state.x;
  vehicle.position.z = state.z;
  if (IsFinite(state.headingX) && IsFinite(state.headingZ) && (state.headingX != 0.0f || state.headingZ != 0.0f)) {
    const Vec3 h = Vec3Normalize(Vec3(state.headingX, vehicle.heading.y, state.headingZ));
    if (IsFinite(h.x) && IsFinite(h.y) && IsFinite(h.z) && Vec3LengthSq(h) > 0.0f) vehicle.heading = h;
  }
  vehicle.events = state.events;
  if (world.IsServer()) {
    TakeBackGuess(world, vehicle, guessed, guessedHeading);
    return;
  }
  if (state.alive) {
    vehicle.ClearState(Cvehicle::kDead);
    vehicle.SetState(Cvehicle::kAlive);
    if (world.IsClient() && vehicle.model) vehicle.model->SetVisible(1);
  } else {
    vehicle.ClearState(Cvehicle::kAlive);
    vehicle.SetState(Cvehicle::kDead);
  }
}

void WritePlayerState(const Cvehicle &vehicle, PlayerState *out) {
  std::memset(out, 0, sizeof(*out));
  out->playerId = static_cast<u8>(vehicle.playerId);
  if (out->playerId == kNoPlayer) return;
  out->events = static_cast<u8>(vehicle.events);
  out->x = vehicle.position.x;
  out->z = vehicle.position.z;
  out->headingX = vehicle.heading.x;
  out->headingZ = vehicle.heading.z;
  out->alive = vehicle.HasState(Cvehicle::kAlive) ? 1 : 0;
}
