// The player operations: putting vehicles into a world, fitting them with
// parts from the catalogues, placing them at spawn points, copying network
// state in and out, and taking them away again.
//
// The game start fills the server world with computer drivers, the game
// server adds joining players and tops up DeathMatch drivers, and the game
// client mirrors the roster in the client world.
//
// A world never holds more than eight vehicles: every operation that adds one
// refuses a ninth, and a vehicle goes into the world only once it is fully
// set up. An arena without spawn points places nobody: the operations that
// need one return 0 and change nothing.
//
// Part ids are indices into the catalogues. The shield ids 1337 (no part)
// and 57 (1337 as it survives in a byte of the roster record) both mean no
// shield. A bad id from the local catalogues or saved characters is shown in
// a box; ids from another machine are refused silently, since a box would
// stall the host for everyone.
#pragma once
#include "Game/world/PlayerState.h"
#include "Platform/types.h"

class C3dObject;
class C3dObjectLists;
class CaiDriver;
class Cvehicle;
class Cworld;
struct PlayerEntry;

// Computer drivers get player ids from here up.
constexpr u32 kFirstAiPlayerId = 8;
// The character index of a custom vehicle another machine sent: none of
// this machine's characters.
constexpr u32 kNoCharacter = 0xFFFFFFFFu;
// Roster ids a joining player may carry.
constexpr u32 kMaxNetworkPlayerId = 17;
// The server world's mode in AddNetworkPlayer; any other is the client's roster.
constexpr u32 kServerRoster = 2;

// Where the vehicles' models are made (in list 0) and deleted: the graphics
// system's object lists. Without them vehicles get no model, and a vehicle
// without a model touches nothing. Whoever clears list 0 while a world still
// holds vehicles removes those vehicles next, before any step runs.
void SetPlayerObjectLists(C3dObjectLists *objects);

// The spawn rotation: the next spawn point taken round-robin is the counter
// modulo the number of spawn points. The game start sets it back to 0.
u32 GetSpawnCounter();
void SetSpawnCounter(u32 value);
// The number of computer drivers the server world holds: while their ids
// run on from 8 unbroken, the next one gets 8 + this counter.
u32 GetAiCounter();
void IncrementAiCounter();
// Never goes below 0.
void DecrementAiCounter();

// First slot whose vehicle has that player id / character index, or -1.
i32 FindPlayerIndex(const Cworld &world, u32 playerId);
i32 FindPlayerByCharacter(const Cworld &world, u32 characterIndex);

// Fit one part by its catalogue id. 1, or 0 after an "ERROR" box naming the
// part ("Chassis ID incorrect." ...) with the vehicle unchanged.
int SetVehicleChassis(Cvehicle &vehicle, u32 id);
int SetVehicleShield(Cvehicle &vehicle, u32 id);
int SetVehicleEngine(Cvehicle &vehicle, u32 id);
int SetVehicleFluxDrive(Cvehicle &vehicle, u32 id);
int SetVehicleNeon(Cvehicle &vehicle, u32 id);

// Events and state cleared; alive at once in Circuit and Instant Action
// (DeathMatch players wait to be placed); the flux drive resting.
void ResetVehicleState(Cvehicle &vehicle);
// Chassis, shield and flux drive fitted again from the roster record, so
// armour, shield and flux are full; the boost ends. Returns 1.
int RefitVehicle(Cvehicle &vehicle);
// Fits the five parts of the character at the vehicle's character index and
// copies the character into the roster record (colour, part ids, ids, and
// its name cut to 23 characters). 0 when there is no such character.
int LoadCharacterIntoVehicle(Cvehicle &vehicle);

// Puts the vehicle of `playerId` at a spawn point, refitted, alive and with
// a fresh trail (the DeathMatch spawn). The point is the one farthest (by
// summed ground distance) from every other vehicle among those from which
// the vehicle, driving straight on at the speed it leaves with, has two
// seconds before anything can end it (SpawnLook.h); the first of equally
// far points wins. Where no point's own heading gives two seconds, the
// vehicle faces a heading turned as little as it takes to find them; where
// nothing gives them, the roomiest way out. 0 when the vehicle is not in the
// world or the arena has no spawn point.
int PlaceAtSpawn(Cworld &world, u32 playerId);

// Who a vehicle is to the players: one of this machine's characters, or, for
// a custom character another machine sent, only its name.
struct CharacterIdentity {
  u32 characterIndex = kNoCharacter;
  char name[24] = {};
};
CharacterIdentity IdentityOf(const Cvehicle &vehicle);
// Character `index` of this machine's list (no name when there is none).
CharacterIdentity IdentityOfCharacter(u32 index);
// Whether two show one character: the same one of this machine's list, or
// the same name, the only thing a custom character another machine sent has
// to tell it apart.
bool SameCharacter(const CharacterIdentity &a, const CharacterIdentity &b);
bool SameCharacter(const Cvehicle &a, const Cvehicle &b);

// Adds one computer driver to the server world with a character nobody else
// drives (nor the local player, nor any of the `keptCount` identities in
// `kept`: players the server expects back), its hidden model and its trail;
// it is not placed yet. Its id is the lowest computer driver's id no vehicle
// has. Returns its player id, or -1 when the world is full or no character
// is free. A character is held by a vehicle that drives it, or by one that
// shows its name (a custom character another machine sent).
i32 AddAIPlayer(const CharacterIdentity *kept = nullptr, u32 keptCount = 0);

// Empties the world and fills it with `count` computer drivers (ids 8 up)
// driving the circuit's opponents, each at the next spawn point of the
// rotation. 0 when count is above 7 (the local player still has to join) or
// the arena has no spawn point; nothing is changed then.
int InitRandPlayers(Cworld &world, u32 count);

// The identity a roster record gives a vehicle: the character it names
// (its parts, colour and name, from this machine's list) or, for a custom
// one (character byte outside the list), the record's own parts, colour and
// name, with character index kNoCharacter. The parts are fitted afresh, so
// armour, shield and flux are full. 0, with nothing changed, for a custom
// record naming a part the catalogues lack.
int TakeEntryIdentity(Cvehicle &vehicle, const PlayerEntry &entry);
// The identity TakeEntryIdentity would give a vehicle from `entry`, without
// a vehicle. 0 for a custom record naming a part the catalogues lack.
int EntryIdentity(const PlayerEntry &entry, CharacterIdentity *out);

// Sets up a joining player's vehicle from its roster record; the caller adds
// it to the world afterwards. In the client's roster (any mode but 2) it
// only gets its identity; in the server world (mode 2) it is placed too:
// alive at the next spawn point in Circuit and Instant Action, waiting at
// the farthest spawn point in DeathMatch. 0, with nothing set, for a player
// id above 17, a custom vehicle with a part id the catalogues do not have, or
// (mode 2) a full server world or one without spawn points.
int AddNetworkPlayer(Cvehicle &vehicle, const PlayerEntry &entry, u32 mode);

// Both models and the boost images hidden. 1, or -1 when no vehicle has
// that id.
int HidePlayer(Cworld &world, u32 playerId);
// Deletes the vehicle with its models, boost images and trail; the later
// slots and their score triples move down by one. 1, or -1 when absent.
int RemovePlayer(Cworld &world, u32 playerId);
// Deletes every vehicle as RemovePlayer does; the score table is left as it
// is. Returns 1.
int RemoveAllPlayers(Cworld &world);

// Applies a state received from the network. A record whose coordinates are
// not finite is ignored; a heading that is not finite or has no length keeps
// the old one. The server world decides deaths itself, so there the alive
// byte is not read; there a state that puts a living vehicle back behind
// where the server had moved it on takes back the walls its trail cut since
// the vehicle's spawn or last state, and starts the trail again from there.
void ApplyPlayerUpdate(Cworld &world, Cvehicle &vehicle, const PlayerState &state);
// The vehicle's state as sent, zeroed first; a vehicle with player id 255
// writes only its id.
void WritePlayerState(const Cvehicle &vehicle, PlayerState *out);

// A vehicle's trail from its place and heading, in its colour and owned by
// its player id.
void SetUpTrail(Cvehicle &v);
