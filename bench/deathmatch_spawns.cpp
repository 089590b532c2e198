// How often a DeathMatch spawn ends its player before the player could steer,
// on every shipped arena, and what ended it.
//
// Each round is a DeathMatch as a host runs it: the game server started on a
// free loopback port, the arena loaded into its world, one to three players
// joined over real connections (the handshake, their join), and the server's
// own step (its messages, the world, the top-up of computer drivers to seven
// as the world has room for, the trail passes, the player events and the
// drivers' respawns). The players never steer: the server moves each on as it
// moves a player whose state has not come, straight ahead. Each asks to be
// placed (message 208) as soon as a game may: once it has loaded the arena
// after joining, and after a death once its shield bubble has faded (the
// game shows "Press BOOST to spawn" then). Rounds last a minute; a spawn is
// judged when two seconds of the round are left after it. Round r with n
// players draws from seed r + 1000 (n - 1), and comes out the same at every
// run: the players' requests reach the server one at a time, each before
// the step that takes it.
//
// Per arena it prints the players' spawns, how many ended within two seconds
// and by what: an arena edge, a trail wall (already standing, or cut from a
// trail since), a live trail (the chain a driver lays now) or a vehicle; how
// many faced a heading turned from the spawn point's own and, where the game
// has the spawn rule's look along the way, how many were put where the look
// found no way free for two seconds; the same for the computer drivers' own
// respawns; and the CPU time of the server's steps, with and without a spawn
// in them. With -v, every early end of a player: where it was put, what the
// look saw, what ended it and where that rival was at the spawn.
//
// A measurement to read, not a test:
//   deathmatch_spawns [-v] [rounds per arena and player count [first seed]]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/Graphics.h"
#include "Engine/util/Geometry.h"
#include "Engine/util/Timer.h"
#include "Game/app/Game.h"
#include "Game/app/GameSetup.h"
#include "Game/app/GameStart.h"
#include "Game/app/MenuHooks.h"
#include "Game/data/CharacterList.h"
#include "Game/data/LevelList.h"
#include "Game/data/LevelLoader.h"
#include "Game/data/PartsData.h"
#include "Game/net/Protocol.h"
#include "Game/server/GameServer.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"
#include "Network/MasterServer.h"
#include "Network/Network.h"
#include "Platform/clock.h"
#include "Platform/messagebox.h"
#include "Platform/random.h"
#include "unit/support/raw_client.h"

// The spawn rule's look along the way, where the game has one (the bench
// also builds against a game from before it, for the figures to compare).
#if __has_include("Game/world/SpawnLook.h")
#include "Game/world/SpawnLook.h"
#define BENCH_HAS_SPAWN_LOOK 1
#endif

namespace {

constexpr i32 kRoundSeconds = 60;
constexpr i32 kDrivers = 7;
constexpr u32 kEarlySteps = 120;  // two seconds
// The client shows "Press BOOST to spawn" once its vehicle's shield bubble
// has faded: from full by a hundredth a step.
constexpr u32 kBubbleSteps = 100;
// A joining game shows it first once it has the roster and has loaded the
// arena the roster names: a second at the least.
constexpr u32 kFirstAskSteps = 60;
// How long a message sent on loopback may take to reach the server's queue.
constexpr auto kDeliveryBound = std::chrono::seconds(10);

i32 DeathMatchMode() { return kModeDeathMatch; }
int Idle() { return 1; }

enum Cause { kEdge, kWall, kLiveTrail, kVehicle, kOther, kCauses };
const char *const kCauseNames[kCauses] = {"arena edge", "trail wall", "live trail", "vehicle", "other"};

struct Tally {
  u32 spawns = 0;
  u32 early = 0;
  u32 by[kCauses] = {};
  u32 turned = 0;   // placed facing away from the spawn point's own heading
  u32 cramped = 0;  // placed where the look found no way free for two seconds
  void Add(const Tally &t) {
    spawns += t.spawns;
    early += t.early;
    turned += t.turned;
    cramped += t.cramped;
    for (u32 k = 0; k < kCauses; ++k) by[k] += t.by[k];
  }
};

// CPU time of this thread, in microseconds.
f64 ThreadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<f64>(t.tv_sec) * 1e6 + static_cast<f64>(t.tv_nsec) / 1e3;
}

// The server's steps: how many, their CPU time in all and the longest.
struct Steps {
  u64 count = 0;
  f64 total = 0, longest = 0;
  void Add(f64 us) {
    ++count;
    total += us;
    longest = std::max(longest, us);
  }
};
struct StepTimes {
  Steps withSpawn, without;  // steps in which a vehicle was put down, and the others
};

// What a player of the round goes through.
struct Player {
  std::unique_ptr<fixture::RawClient> client;
  u32 id = 0;
  bool waiting = true;   // dead or not yet placed: it asks to be placed when it may
  u32 mayAskAt = kFirstAskSteps;  // server tick
  bool died = false;     // the server ended it this step (its 207 is on the way)
  CframeAssembler frames;
};

constexpr u32 kIds = kFirstAiPlayerId + 64;

// One life, from its spawn: where and when, what the spawn rule's look saw
// along the way (-1 without a look), and where each living rival was.
struct Life {
  u32 spawnTick = 0;
  Vec3 at, heading;
  f32 clear = -1, unhunted = -1;
  bool present[kIds] = {};
  Vec3 rivals[kIds];
};

Life LifeFrom(const Cworld &world, const Cvehicle &v) {
  Life life;
  life.spawnTick = world.tick;
  life.at = v.position;
  life.heading = v.heading;
#ifdef BENCH_HAS_SPAWN_LOOK
  const SpawnRoom room = RoomAhead(world, v, v.position, v.heading, 2.0f);
  life.clear = room.clear;
  life.unhunted = room.unhunted;
#endif
  for (const Cvehicle *o : world.players) {
    if (o == &v || o->playerId >= kIds || !o->HasState(Cvehicle::kAlive)) continue;
    life.present[o->playerId] = true;
    life.rivals[o->playerId] = o->position;
  }
  return life;
}

bool Spheres(const Cvehicle &v, f32 out[3][4]) {
  if (!v.model) return false;
  for (u32 k = 0; k < 3; ++k) {
    CollisionSphere s;
    if (!v.model->GetBoundingSphere(k, &s)) return false;
    out[k][0] = s.x;
    out[k][1] = s.y;
    out[k][2] = s.z;
    out[k][3] = s.radius;
  }
  return true;
}

// What ended `v` this step, read from the server world between the step's
// collisions and its wall pass (walls killed by the hit are still listed).
// In the order the collision rules credit the killer: a vehicle collision
// last, so first here.
Cause WhatEnded(Cworld &world, const Cvehicle &v) {
  if (v.killerId == Cworld::kArenaKiller) return kEdge;
  f32 mine[3][4];
  if (!Spheres(v, mine)) return kOther;
  const i32 killerSlot = FindPlayerIndex(world, v.killerId);
  if (killerSlot >= 0 && world.GetPlayer(static_cast<u32>(killerSlot)) != &v) {
    f32 theirs[3][4];
    const Cvehicle &k = *world.GetPlayer(static_cast<u32>(killerSlot));
    // A later slot collided with `v` before it moved on in its own turn.
    const f32 step = k.HasEvent(Cvehicle::kBoostOn) ? k.speedPerTick + k.boostPerTick : k.speedPerTick;
    if (Spheres(k, theirs)) {
      for (const f32 back : {0.0f, step}) {
        for (u32 a = 0; a < 3; ++a) {
          for (u32 b = 0; b < 3; ++b) {
            f32 there[4] = {theirs[b][0] - k.heading.x * back, theirs[b][1], theirs[b][2] - k.heading.z * back,
                            theirs[b][3]};
            if (SpheresOverlap(mine[a], there)) return kVehicle;
          }
        }
      }
    }
  }
  for (CtrailSegment *wall = world.pools.FirstActiveSegment(); wall; wall = wall->NextActive()) {
    if (wall->alive || wall->owner != static_cast<i32>(v.killerId)) continue;
    const Vec3 &a = wall->corners[1], &b = wall->corners[0];
    const f32 ground[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    for (u32 k = 0; k < 3; ++k)
      if (SegmentHitsSphere(mine[k], ground)) return kWall;
  }
  if (killerSlot >= 0) {
    Cvehicle &k = *world.GetPlayer(static_cast<u32>(killerSlot));
    // A later slot's chain moved on in its own turn, a little.
    for (u32 s = 0; s < 3; ++s) {
      f32 wider[4] = {mine[s][0], mine[s][1], mine[s][2], mine[s][3] + 0.5f};
      if (k.trail.HitTest(&world.pools, wider, v.heading, 0, 0)) return kLiveTrail;
    }
  }
  return kOther;
}

const char *Name(const Cworld &world, u32 id) {
  if (id == Cworld::kArenaKiller) return "the arena";
  const i32 slot = FindPlayerIndex(world, id);
  return slot < 0 ? "someone gone" : world.GetPlayer(static_cast<u32>(slot))->entry.name;
}

i32 SpawnIndex(const Cworld &world, const Vec3 &at) {
  for (u32 i = 0; i < world.spawnPoints.size(); ++i) {
    const Vec3 &s = world.spawnPoints[i].position;
    if (std::hypot(s.x - at.x, s.z - at.z) < 0.01f) return static_cast<i32>(i);
  }
  return -1;
}

// Waits until the server's incoming queue holds at least `count` messages.
bool Delivered(i32 count) {
  const auto end = std::chrono::steady_clock::now() + kDeliveryBound;
  while (ServerIncoming().Count() < count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

class Bench {
 public:
  explicit Bench(bool verbose) : verbose_(verbose) {
    ready_ = graphics_.Init(0) == 1;
    game_ = std::make_unique<Cgame>(&graphics_, Idle);
    SetGame(game_.get());
    SetPlayerObjectLists(&graphics_.GetObjects());
    SetMenuHooks({.gameMode = DeathMatchMode});
    SetDeathMatchScope(ServerScope::Loopback);
    SetMasterServer("127.0.0.1", 9);  // nothing listens there: no real master server is told
    char text[kNetErrorTextSize] = {};
    ready_ = ready_ && InitializeNetwork(text);
    SetManualClock(clock_);
  }
  ~Bench() {
    ShutdownNetwork();
    GetServerWorld().Empty();
    SetMasterServer(nullptr, 0);
    SetDeathMatchScope(ServerScope::AllInterfaces);
    SetMenuHooks({});
    SetPlayerObjectLists(nullptr);
    SetGame(nullptr);
    ReleaseManualClock();
  }
  bool Ready() const { return ready_; }

  // One round; false when it could not be set up.
  bool Round(const LevelInfo &level, u32 seed, u32 playerCount, Tally *playerTally, Tally *driverTally,
             StepTimes *steps) {
    GameSrand(seed);
    ResetFrameCount();
    GameSetup *setup = GetGameSetup();
    *setup = GameSetup{};
    setup->port = FindFreeLoopbackPortPair();
    std::strcpy(setup->host, "127.0.0.1");
    std::memcpy(setup->levelName, level.name, sizeof(setup->levelName));
    setup->levelName[sizeof(setup->levelName) - 1] = 0;
    std::strcpy(setup->serverName, "Spawns");
    setup->playerLimit = 8;
    setup->driverCount = kDrivers;
    setup->roundTime = kRoundSeconds;
    setup->localCharacter = -1;
    Cworld &world = GetServerWorld();
    world.SetBatches(&graphics_.GetBatches());
    if (setup->port <= 0 || !StartServer()) return false;
    world.SetFlags(Cworld::kServerWorld);
    if (!LoadLevel(&world, level.data)) return false;
    RemoveAllPlayers(world);

    std::vector<Player> players(playerCount);
    for (u32 p = 0; p < playerCount; ++p) {
      players[p].client = std::make_unique<fixture::RawClient>();
      // Characters 0, 2 and 4: the drivers take the others.
      PlayerEntry entry;
      std::memset(&entry, 0, sizeof(entry));
      std::strcpy(entry.name, "Player");
      entry.characterIndex = static_cast<u8>(2 * p);
      if (!players[p].client->Join(setup->port, entry)) return End(false);
      players[p].id = players[p].client->slot;
      // Its connection event and its join.
      if (!Delivered(static_cast<i32>(2 * (p + 1)))) return End(false);
    }

    const u32 limit = static_cast<u32>(kRoundSeconds) * 60;
    std::vector<Life> lives;
    std::vector<i32> lifeOf(kIds, -1);
    std::vector<bool> alive(lifeOf.size(), false);
    // Spawns and deaths as the server world shows them; deaths judged.
    auto look = [&](bool deaths) {
      for (Cvehicle *v : world.players) {
        const u32 id = v->playerId;
        if (id >= lifeOf.size()) continue;
        const bool now = v->HasState(Cvehicle::kAlive);
        if (now && !alive[id]) {
          lifeOf[id] = static_cast<i32>(lives.size());
          lives.push_back(LifeFrom(world, *v));
        } else if (!now && alive[id] && deaths && lifeOf[id] >= 0) {
          for (Player &p : players)
            if (p.id == id) p.died = true;
          const Life &life = lives[static_cast<u32>(lifeOf[id])];
          if (life.spawnTick + kEarlySteps <= limit) {
            Judge(world, *v, life, id < kMaxHumanPlayers ? playerTally : driverTally, true);
          }
          lifeOf[id] = -1;
        }
        if (now || deaths) alive[id] = now;
      }
    };
    auto keepAlive = std::chrono::steady_clock::now();
    while (world.tick == 0xFFFFFFFFu || world.tick < limit) {
      // The players hear what the server said and ask as the game would.
      i32 sent = 0;
      const i32 waiting = ServerIncoming().Count();
      const bool talk = std::chrono::steady_clock::now() - keepAlive > std::chrono::milliseconds(300);
      if (talk) keepAlive = std::chrono::steady_clock::now();
      for (Player &p : players) {
        if (!Hear(p)) return End(false);
        const u32 now = world.tick + 1;
        if (p.died) {
          p.died = false;
          p.waiting = true;
          p.mayAskAt = now + kBubbleSteps;
        }
        if (talk) p.client->SendFrame(kMsgKeepAlive, nullptr, 0);
        // The client asks only while the round has time left.
        if (p.waiting && now >= p.mayAskAt && now < limit) {
          const u8 id = static_cast<u8>(p.id);
          // One at a time: two players' requests on their own connections
          // would otherwise reach the queue in either order.
          if (!p.client->SendFrame(kMsgRespawn, &id, 1) || !Delivered(waiting + sent + 1)) return End(false);
          p.waiting = false;
          ++sent;
        }
      }

      // The step as the network hook runs it (ServerTick), with a look at
      // the world between its collisions and its wall pass.
      clock_ += kClockSteps[phase_++ % 3];
      SetManualClock(clock_);
      UpdateSystemTime();
      IncrementFrameCount();
      u32 aliveBefore = 0;
      for (u32 i = 0; i < world.GetPlayerCount(); ++i) {
        if (world.GetPlayer(i)->HasState(Cvehicle::kAlive)) aliveBefore |= 1u << i;
      }
      const f64 t0 = ThreadCpuUs();
      ServerProcessMessages();
      const f64 t1 = ThreadCpuUs();
      if (game_->GetNetworkHook() != ServerTick) return End(false);
      ++world.tick;
      look(false);
      const f64 t2 = ThreadCpuUs();
      ServerUpdateWorld();
      const f64 t3 = ThreadCpuUs();
      look(true);
      const f64 t4 = ThreadCpuUs();
      ServerWorldPasses();
      ServerPlayerEvents();
      SendServerQueue();
      const f64 took = (t1 - t0) + (t3 - t2) + (ThreadCpuUs() - t4);
      bool spawned = false;
      for (u32 i = 0; i < world.GetPlayerCount(); ++i)
        spawned = spawned || (world.GetPlayer(i)->HasState(Cvehicle::kAlive) && !((aliveBefore >> i) & 1u));
      (spawned ? steps->withSpawn : steps->without).Add(took);
    }
    // Those still alive at the end of the round were not ended early.
    for (Cvehicle *v : world.players) {
      const u32 id = v->playerId;
      if (id >= lifeOf.size() || lifeOf[id] < 0) continue;
      const Life &life = lives[static_cast<u32>(lifeOf[id])];
      if (life.spawnTick + kEarlySteps > limit) continue;
      Judge(world, *v, life, id < kMaxHumanPlayers ? playerTally : driverTally, false);
    }
    return End(true);
  }

 private:
  bool End(bool result) {
    EndRound(nullptr, nullptr, 0);
    GetServerWorld().Empty();
    GetServerWorld().flags = 0;
    GetServerWorld().tick = 0;
    return result;
  }

  // Reads what has come in on the player's stream, so that the server can
  // always send; false when it broke. What a player does is decided from the
  // server world: when its 207 lands depends on the machine, and the rounds
  // must come out the same from run to run.
  bool Hear(Player &p) {
    u8 buffer[4096];
    while (NetReadable(p.client->tcp, 0)) {
      const i32 n = NetRecv(p.client->tcp, buffer, sizeof(buffer));
      if (n <= 0) return false;
      u32 offset = 0;
      while (offset < static_cast<u32>(n)) {
        u32 used = 0;
        NetMessage m{};
        const CframeAssembler::Status s = p.frames.Push(buffer + offset, static_cast<u32>(n) - offset, &used, &m);
        offset += used;
        if (s == CframeAssembler::Status::NeedMore) break;
        if (s != CframeAssembler::Status::Frame) return false;
        NetFree(m.data);
      }
    }
    return true;
  }

  void Judge(Cworld &world, const Cvehicle &v, const Life &life, Tally *tally, bool died) {
    ++tally->spawns;
    const i32 point = SpawnIndex(world, life.at);
    if (point >= 0) {
      const Vec3 own = Vec3Normalize(world.spawnPoints[static_cast<u32>(point)].heading);
      const f32 c = own.x * life.heading.x + own.z * life.heading.z;
      if (c < 0.9999f) ++tally->turned;
    }
    if (life.clear >= 0 && (life.clear < 2.0f || life.unhunted < 2.0f)) ++tally->cramped;
    if (!died || world.tick - life.spawnTick > kEarlySteps) return;
    const Cause cause = WhatEnded(world, v);
    ++tally->early;
    ++tally->by[cause];
    if (!verbose_ || !v.HasState(Cvehicle::kNetworkDriven)) return;
    std::printf("    %s (player %u) put down at tick %u at spawn %d (%.1f, %.1f) facing (%.2f, %.2f),"
                " look %.2f s clear,"
                " %.2f s unhunted\n      ended %.2f s later at (%.1f, %.1f) by %s's %s",
                v.entry.name, v.playerId, life.spawnTick, point, life.at.x, life.at.z, life.heading.x, life.heading.z,
                life.clear, life.unhunted, static_cast<f32>(world.tick - life.spawnTick) / 60.0f, v.position.x,
                v.position.z, Name(world, v.killerId), kCauseNames[cause]);
    if (v.killerId < kIds && v.killerId != v.playerId) {
      if (life.present[v.killerId]) {
        const Vec3 &k = life.rivals[v.killerId];
        std::printf(", who was %.1f away at (%.1f, %.1f) then", std::hypot(k.x - life.at.x, k.z - life.at.z), k.x, k.z);
      } else {
        std::printf(", who was put down after it");
      }
    }
    f32 nearest = -1;
    for (u32 id = 0; id < kIds; ++id) {
      if (!life.present[id]) continue;
      const f32 d = std::hypot(life.rivals[id].x - life.at.x, life.rivals[id].z - life.at.z);
      if (nearest < 0 || d < nearest) nearest = d;
    }
    std::printf("; the nearest rival was %.1f away\n", nearest);
  }

  static constexpr u32 kClockSteps[3] = {16, 17, 17};
  bool verbose_;
  bool ready_ = false;
  Cgraphics graphics_{GfxBackend::Headless};
  std::unique_ptr<Cgame> game_;
  u32 clock_ = 100000, phase_ = 0;
};

void Print(const StepTimes &t) {
  const auto mean = [](const Steps &s) { return s.count ? s.total / static_cast<f64>(s.count) : 0.0; };
  std::printf("  server step CPU: %.1f us on average, %.0f us at the longest; with a spawn in it %.1f us, %.0f us\n",
              mean(t.without), t.without.longest, mean(t.withSpawn), t.withSpawn.longest);
}

void Print(const char *what, const Tally &t) {
  std::printf("  %-8s %6u spawns, %4u ended within 2 s (%5.2f %%):", what, t.spawns, t.early,
              t.spawns ? 100.0 * t.early / t.spawns : 0.0);
  for (u32 k = 0; k < kCauses; ++k)
    if (t.by[k]) std::printf("  %s %u", kCauseNames[k], t.by[k]);
  std::printf("\n           %u facing a turned heading", t.turned);
#ifdef BENCH_HAS_SPAWN_LOOK
  std::printf(", %u with no way free for two seconds by the look", t.cramped);
#endif
  std::printf("\n");
}

}  // namespace

int main(int argc, char **argv) {
  bool verbose = false;
  std::vector<i32> numbers;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0) {
      verbose = true;
    } else {
      numbers.push_back(std::atoi(argv[i]));
    }
  }
  const u32 rounds = numbers.size() > 0 ? static_cast<u32>(std::max(1, numbers[0])) : 10;
  const u32 firstSeed = numbers.size() > 1 ? static_cast<u32>(std::max(0, numbers[1])) : 1;
  std::filesystem::current_path(BRIND_RUN_DIR);
  SetMessageBoxHandler([](const char *caption, const char *text, MessageBoxKind) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return MessageBoxAnswer::Ok;
  });
  int status = 0;
  {
    CpartsData parts;
    CcharacterList characters;
    ClevelList levels;
    Bench bench(verbose);
    if (!bench.Ready()) {
      std::fprintf(stderr, "the bench could not start\n");
      return 1;
    }
    std::printf("DeathMatch rounds of %d s, %d computer drivers as the server tops them up, 1 to 3 players who never"
                " steer; %u rounds per arena and player count from seed %u\n",
                kRoundSeconds, kDrivers, rounds, firstSeed);
    Tally allPlayers, allDrivers;
    for (const LevelInfo &level : levels.levels) {
      std::printf("\n%s\n", level.name);
      Tally players, drivers;
      StepTimes steps;
      for (u32 count = 1; count <= 3; ++count) {
        for (u32 seed = firstSeed; seed < firstSeed + rounds; ++seed) {
          if (!bench.Round(level, seed + 1000 * (count - 1), count, &players, &drivers, &steps)) {
            std::printf("  round %u with %u players could not be played\n", seed, count);
            status = 1;
          }
        }
      }
      Print("players", players);
      Print("drivers", drivers);
      Print(steps);
      allPlayers.Add(players);
      allDrivers.Add(drivers);
    }
    std::printf("\nall arenas\n");
    Print("players", allPlayers);
    Print("drivers", allDrivers);
  }
  SetMessageBoxHandler(nullptr);
  return status;
}
