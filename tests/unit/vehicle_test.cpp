// The vehicle on its own: boosting and flux, shield and damage, steering and
// motion, the local keys, network-driven steps and the chat line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Game/world/Vehicle.h"
#include "Game/world/World.h"

namespace {

// Key states as ScriptedInput reports them; a key absent from keys, and both turn keys after
// NextStep, read as kUp.
constexpr u32 kUp = 0, kHeld = 1, kPressed = 2, kReleased = 3;

// This step's key states, as the input system would report them.
class ScriptedInput : public CvehicleInput {
 public:
  // Only codes a test has put into keys read as anything but up, so each test sets just the keys
  // it means to press.
  u32 CheckState(i32 code) override {
    auto it = keys.find(code);
    return it == keys.end() ? kUp : it->second;
  }
  u32 CheckLeft() override { return left; }
  u32 CheckRight() override { return right; }
  u8 GetTextEntry() override { return textEntry; }
  void SetTextEntry(u8 on) override { textEntry = on; }
  // Hands out one queued entry per call and writes "EMPTY" once the queue is empty; snprintf cuts
  // an entry to 31 characters plus the terminator.
  void PopCharEvent(char text[32]) override {
    std::string e = "EMPTY";
    if (!typed.empty()) {
      e = typed.front();
      typed.pop_front();
    }
    std::snprintf(text, 32, "%s", e.c_str());
  }
  // Clears only the keys and turns: textEntry and the typed queue carry over, as they would from
  // one poll to the next.
  void NextStep() {
    keys.clear();
    left = right = kUp;
  }

  std::map<i32, u32> keys;
  u32 left = kUp, right = kUp;
  u8 textEntry = 0;
  std::deque<std::string> typed;
};

struct SentMessage {
  u32 type;
  std::vector<u8> payload;
};
// Every message the vehicle sends through the installed sender lands here; SetUp clears it for
// each test.
std::vector<SentMessage> sent;
// A null payload is stored as an empty vector, so a test can check for a message without a
// payload, as the pause test does.
void RecordMessage(u32 type, const u8 *payload, u32 size) {
  sent.push_back({type, payload ? std::vector<u8>(payload, payload + size) : std::vector<u8>()});
}

class VehicleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sent.clear();
    SetVehicleMessageSender(RecordMessage);
    // A turn angle of 90 degrees a second is 1.5 degrees a tick; the steering tests below check
    // that number.
    v.SetTurnAngle(90);
    v.SetEngineSpeed(108);  // 30 m/s, half a metre per tick
    // 54 is half of 108, so the boost adds 0.25 a tick to the engine's 0.5.
    v.SetBoostSpeed(54);
    v.SetEvent(Cvehicle::kBoostOff);
  }
  // The sender is process-wide, so it is reset here rather than left pointing at the recorder
  // after the test.
  void TearDown() override { SetVehicleMessageSender(nullptr); }

  // The clamp keeps acos in its domain when rounding pushes the dot product of two unit vectors
  // just past 1 or -1; the divisor is radians per degree.
  f32 Degrees(const Vec3 &a, const Vec3 &b) {
    return std::acos(std::clamp(Vec3Dot(a, b), -1.0f, 1.0f)) / 0.017453292f;
  }

  Cvehicle v;
  ScriptedInput input;
};

// Rates are divided by 60 steps a second: 30 gives 0.5, 120 gives 2, and NaN gives 0.
TEST(VehicleRates, PerSecondRatesBecomeFractionalPerTickRates) {
  EXPECT_FLOAT_EQ(Cvehicle::PerTick(30.0f), 0.5f);  // an integer division would give 0
  EXPECT_FLOAT_EQ(Cvehicle::PerTick(59.9f), 59.0f / 60.0f);
  EXPECT_FLOAT_EQ(Cvehicle::PerTick(120.0f), 2.0f);
  EXPECT_EQ(Cvehicle::PerTick(std::nanf("")), 0.0f);
}

// Key 200 asks for a boost; flux must be strictly above the cost, so 20 against 20 is refused and
// 20.5 against 20 leaves 0.5; a refusal keeps kBoostOff and leaves flux alone.
TEST_F(VehicleTest, BoostStartsOnlyWithMoreFluxThanItCosts) {
  struct Case {
    f32 flux;
    u32 cost;
    bool boosts;
    f32 fluxAfter;
  } cases[] = {{20, 20, false, 20}, {20.5f, 20, true, 0.5f}, {0, 0, false, 0}, {100, 30, true, 70}};
  for (const Case &c : cases) {
    Cvehicle car;
    car.SetEvent(Cvehicle::kBoostOff);
    car.flux = c.flux;
    car.usageCost = c.cost;
    input.NextStep();
    input.keys[200] = kPressed;
    car.ApplyControls(input);
    EXPECT_EQ(car.HasEvent(Cvehicle::kBoostOn), c.boosts) << c.flux << " / " << c.cost;
    EXPECT_EQ(car.HasEvent(Cvehicle::kBoostOff), !c.boosts);
    EXPECT_EQ(car.HasState(Cvehicle::kSendState), c.boosts);
    EXPECT_FLOAT_EQ(car.flux, c.fluxAfter);
  }
}

TEST_F(VehicleTest, ControllerButtonBoostsAndReleaseEndsTheBoost) {
  v.flux = 50;
  v.usageCost = 10;
  input.keys[2000] = kPressed;
  v.ApplyControls(input);
  ASSERT_TRUE(v.HasEvent(Cvehicle::kBoostOn));
  // Clearing state means the kSendState seen afterwards comes from the release itself.
  v.state = 0;
  input.NextStep();
  input.keys[2000] = kReleased;
  v.ApplyControls(input);
  EXPECT_FALSE(v.HasEvent(Cvehicle::kBoostOn));
  EXPECT_TRUE(v.HasEvent(Cvehicle::kBoostOff));
  EXPECT_TRUE(v.HasState(Cvehicle::kSendState));
}

// Each boosted step drains 0.4: 1.0 becomes 0.6, then 0.2, and the third drain stops at 0 rather
// than -0.2, ending the boost and asking for a send that the middle step did not.
TEST_F(VehicleTest, BoostDrainsToExactlyZeroAndEndsItself) {
  v.ClearEvent(Cvehicle::kBoostOff);
  v.SetEvent(Cvehicle::kBoostOn);
  v.flux = 1.0f;
  v.fluxDrain = 0.4f;
  v.fluxRate = 0.25f;
  v.fluxMax = 100;
  EXPECT_FLOAT_EQ(v.UpdateFlux(), 0.6f);
  EXPECT_NEAR(v.UpdateFlux(), 0.2f, 1e-6f);
  EXPECT_FALSE(v.HasState(Cvehicle::kSendState));
  EXPECT_EQ(v.UpdateFlux(), 0.0f);
  EXPECT_FALSE(v.HasEvent(Cvehicle::kBoostOn));
  EXPECT_TRUE(v.HasEvent(Cvehicle::kBoostOff));
  EXPECT_TRUE(v.HasState(Cvehicle::kSendState));
  // Resting again: it recharges, and stops at the full charge.
  EXPECT_FLOAT_EQ(v.UpdateFlux(), 0.25f);
  // 99.9 plus the 0.25 recharge would be 100.15, so the flux stops at fluxMax, 100.
  v.flux = 99.9f;
  EXPECT_EQ(v.UpdateFlux(), 100.0f);
}

// Each step of a vehicle driven here recharges its shield, up to the maximum.
TEST_F(VehicleTest, ShieldRechargesEveryStepUpToItsMaximum) {
  v.state = Cvehicle::kAlive | Cvehicle::kControlledHere;
  v.shieldMax = 10;
  // PerTick(90) is 1.5 a step: 8 becomes 9.5, then 11 is held at shieldMax, 10.
  v.shieldRate = Cvehicle::PerTick(90);
  v.shield = 8;
  v.Update();
  EXPECT_FLOAT_EQ(v.shield, 9.5f);
  v.Update();
  EXPECT_EQ(v.shield, 10.0f);
}

// The shield absorbs first and the armour takes the rest: 10/20 hit by 25 leaves 0/5, and a hit of
// 4 leaves 6/20; emptied armour kills only with kind 2, and a NaN hit changes nothing.
TEST_F(VehicleTest, DamageTakesTheShieldFirstAndKillsOnlyWithKindTwo) {
  struct Case {
    f32 shield, armour, amount;
    u8 kind;
    f32 shieldAfter, armourAfter;
    bool dies;
  } cases[] = {
      {10, 15, 25, 2, 0, 0, true},   {10, 15, 25, 0, 0, 0, false}, {10, 20, 25, 2, 0, 5, false},
      {10, 20, 4, 2, 6, 20, false},  {0, 5, 100, 2, 0, 0, true},   {10, 20, std::nanf(""), 2, 10, 20, false},
  };
  for (const Case &c : cases) {
    Cvehicle car;
    car.state = Cvehicle::kAlive;
    car.shield = c.shield;
    car.armour = c.armour;
    car.Damage(c.amount, c.kind);
    EXPECT_EQ(car.shield, c.shieldAfter) << c.shield << "/" << c.armour << " hit " << c.amount;
    EXPECT_EQ(car.armour, c.armourAfter);
    EXPECT_EQ(car.HasState(Cvehicle::kDead), c.dies);
    EXPECT_EQ(car.HasState(Cvehicle::kAlive), !c.dies);
  }
}

// From the default heading +Z a right turn adds positive x; one Steer turns 1.5 degrees and keeps
// the heading unit length, and Steer returns the turn bit it applied, or 0 when there is none.
TEST_F(VehicleTest, RightTurnTakesPlusZTowardsPlusX) {
  v.SetEvent(Cvehicle::kTurnRight);
  EXPECT_EQ(v.Steer(), Cvehicle::kTurnRight);
  EXPECT_GT(v.heading.x, 0.0f);
  EXPECT_NEAR(Vec3Length(v.heading), 1.0f, 1e-6f);
  EXPECT_NEAR(Degrees(v.heading, Vec3(0, 0, 1)), 1.5f, 1e-3f);

  Cvehicle other;
  other.SetTurnAngle(90);
  other.SetEvent(Cvehicle::kTurnLeft);
  EXPECT_EQ(other.Steer(), Cvehicle::kTurnLeft);
  EXPECT_LT(other.heading.x, 0.0f);

  Cvehicle straight;
  EXPECT_EQ(straight.Steer(), 0u);
  EXPECT_EQ(straight.heading, Vec3(0, 0, 1));
}

TEST_F(VehicleTest, BoostingTurnsOneHundredAndEightyDegreesASecondFaster) {
  EXPECT_NEAR(v.boostTurnPerSecond / 0.017453292f, 270.0f, 1e-3f);
  v.SetEvent(Cvehicle::kTurnRight | Cvehicle::kBoostOn);
  v.Steer();
  EXPECT_NEAR(Degrees(v.heading, Vec3(0, 0, 1)), 270.0f / 60.0f, 1e-3f);
}

// An unboosted step moves 0.5 along +Z; a boosted one moves 0.5 plus 0.25, so z reaches 1.25 and x
// stays 0.
TEST_F(VehicleTest, MoveAddsTheBoostWhileBoosting) {
  v.Move();
  EXPECT_NEAR(v.position.z, 0.5f, 1e-6f);
  v.SetEvent(Cvehicle::kBoostOn);
  v.Move();
  EXPECT_NEAR(v.position.z, 0.5f + 0.75f, 1e-5f);
  EXPECT_EQ(v.position.x, 0.0f);
}

TEST_F(VehicleTest, TurnKeysNeverLeaveBothTurnsOn) {
  // Both pressed in one poll: right wins.
  input.left = kPressed;
  input.right = kPressed;
  v.ApplyControls(input);
  EXPECT_EQ(v.events & (Cvehicle::kTurnLeft | Cvehicle::kTurnRight), Cvehicle::kTurnRight);

  // Pressing left while turning right switches at once.
  input.NextStep();
  input.left = kPressed;
  input.right = kHeld;
  v.ApplyControls(input);
  EXPECT_EQ(v.events & (Cvehicle::kTurnLeft | Cvehicle::kTurnRight), Cvehicle::kTurnLeft);

  // Releasing right, which no longer turns it, leaves the left turn alone.
  input.NextStep();
  input.left = kHeld;
  input.right = kReleased;
  v.ApplyControls(input);
  EXPECT_EQ(v.events & (Cvehicle::kTurnLeft | Cvehicle::kTurnRight), Cvehicle::kTurnLeft);

  input.NextStep();
  input.left = kReleased;
  // With state cleared, the kSendState checked below shows that dropping the last turn asks for a
  // send.
  v.state = 0;
  v.ApplyControls(input);
  EXPECT_EQ(v.events & (Cvehicle::kTurnLeft | Cvehicle::kTurnRight), 0u);
  EXPECT_TRUE(v.HasState(Cvehicle::kSendState));
}

// Key 207 switches between kView32 and kView16 on each call while it reads pressed; the keys are
// not cleared between the two calls.
TEST_F(VehicleTest, ViewAndCameraKeys) {
  input.keys[207] = kPressed;
  v.ApplyControls(input);
  EXPECT_EQ(v.state & (Cvehicle::kView16 | Cvehicle::kView32), Cvehicle::kView32);
  v.ApplyControls(input);
  EXPECT_EQ(v.state & (Cvehicle::kView16 | Cvehicle::kView32), Cvehicle::kView16);

  // Each press of key 57 moves the camera bits one on, from 1 to 2 and back to 0.
  const u32 expected[] = {Cvehicle::kHeldCamera1, Cvehicle::kHeldCamera2, Cvehicle::kHeldCamera0};
  for (u32 bits : expected) {
    input.NextStep();
    input.keys[57] = kPressed;
    v.ApplyControls(input);
    EXPECT_EQ(v.held, bits);
  }
  // Space types into the chat line while a line is being typed.
  input.textEntry = 1;
  // While textEntry is on, the same press leaves the camera bits where they were.
  v.ApplyControls(input);
  EXPECT_EQ(v.held, Cvehicle::kHeldCamera0);

  input.NextStep();
  input.textEntry = 0;
  // 208 held gives kHeldDown and 2007 pressed gives kHeldPageDown, but not kHeldDelete; after a
  // step with no keys kHeldDown is gone.
  input.keys[208] = kHeld;
  input.keys[2007] = kPressed;
  v.ApplyControls(input);
  EXPECT_TRUE(v.HasHeld(Cvehicle::kHeldDown | Cvehicle::kHeldPageDown));
  EXPECT_FALSE(v.HasHeld(Cvehicle::kHeldDelete));
  input.NextStep();
  v.ApplyControls(input);
  EXPECT_FALSE(v.HasHeld(Cvehicle::kHeldDown));
}

// Key 25 sends kMessageRoundPause with no payload.
TEST_F(VehicleTest, PauseKeyAsksTheServer) {
  input.keys[25] = kPressed;
  v.ApplyControls(input);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, kMessageRoundPause);
  EXPECT_TRUE(sent[0].payload.empty());
}

// A fresh network state holds the vehicle where it is despite kTurnRight and clears the flag, but
// the shield still gains shieldRate, from 0 to 1.
TEST_F(VehicleTest, RemoteVehicleStandsStillOnAFreshState) {
  v.state = Cvehicle::kAlive | Cvehicle::kNetworkDriven | Cvehicle::kFreshNetworkState;
  v.SetEvent(Cvehicle::kTurnRight);
  v.shieldMax = 10;
  v.shieldRate = 1;
  v.position = Vec3(5, 1, 5);
  v.UpdateRemote();
  EXPECT_EQ(v.position, Vec3(5, 1, 5));
  EXPECT_EQ(v.heading, Vec3(0, 0, 1));
  EXPECT_FALSE(v.HasState(Cvehicle::kFreshNetworkState));
  EXPECT_EQ(v.shield, 1.0f);
  // Without news it carries on with its last events.
  v.UpdateRemote();
  // Without the flag, the next step turns and moves on its stored events and the shield reaches 2.
  EXPECT_GT(v.heading.x, 0.0f);
  EXPECT_NE(v.position, Vec3(5, 1, 5));
  EXPECT_EQ(v.shield, 2.0f);
}

// Key 28 opens the chat line; the payload is the local player id, the text and a terminator, so 23
// characters make 25 bytes.
TEST_F(VehicleTest, ChatLineIsSentAtTheTwentyFourthCharacterAndTypingGoesOn) {
  GetClientWorld().localPlayerId = 3;
  input.keys[28] = kPressed;
  v.ApplyControls(input);
  ASSERT_EQ(input.textEntry, 1);
  EXPECT_TRUE(v.IsChatShown());

  const std::string line = "abcdefghijklmnopqrstuvw";  // 23 characters
  // The 24th character sends the 23 already typed and is kept neither in the sent line nor in
  // chatLine, while typing stays open.
  for (char c : line + "x") {
    input.NextStep();
    input.typed.push_back(std::string(1, c));
    v.ApplyControls(input);
  }
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, kMessageChat);
  ASSERT_EQ(sent[0].payload.size(), 25u);
  EXPECT_EQ(sent[0].payload[0], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&sent[0].payload[1])), line);
  EXPECT_EQ(sent[0].payload[24], 0);
  EXPECT_EQ(v.chatLine[0], '\0');
  EXPECT_EQ(input.textEntry, 1);
  EXPECT_TRUE(v.IsChatShown());

  // Backspace, then Enter sends and closes the line.
  for (const char *e : {"h", "i", "!", "BACK"}) {
    input.NextStep();
    input.typed.push_back(e);
    v.ApplyControls(input);
  }
  // "BACK" removes the last character, so "hi!" becomes "hi" before Enter sends it and closes the
  // line.
  EXPECT_STREQ(v.chatLine, "hi");
  input.NextStep();
  input.keys[28] = kPressed;
  v.ApplyControls(input);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&sent[1].payload[1])), "hi");
  EXPECT_EQ(input.textEntry, 0);
  EXPECT_FALSE(v.IsChatShown());
  // The client world is shared, so the player id is put back for later tests.
  GetClientWorld().localPlayerId = Cworld::kNoLocalPlayer;
}

// At a low frame rate several letters wait in the queue when Enter comes,
// and they are the end of the line being typed, not lost; those typed after
// Enter in the same step are not part of it.
TEST_F(VehicleTest, EveryLetterTypedBeforeEnterGoesOutWithTheLine) {
  // takenOneAStep is fed one entry a step; waitingAtEnter is all queued in the step where key 28
  // is pressed; left is what should still be queued afterwards.
  struct Case {
    const char *name;
    std::vector<std::string> takenOneAStep;  // typed while the steps kept up
    std::vector<std::string> waitingAtEnter;  // typed in the step Enter came
    std::vector<std::string> sent;
    std::deque<std::string> left;  // for the poll to clear, typing being over
  };
  // Entries queued before "ENTER" join the line and those after it stay queued; 26 letters send
  // "a" to "w", drop "x" and send "yz" at Enter.
  const std::vector<Case> cases = {
      {"the last letters", {"h", "e", "l", "l", "o", " "}, {"a", "l", "l", "ENTER"}, {"hello all"}, {}},
      {"letters typed after Enter", {"h"}, {"i", "ENTER", "x", "y"}, {"hi"}, {"x", "y"}},
      {"the whole line", {}, {"h", "e", "l", "l", "o", " ", "a", "l", "l"}, {"hello all"}, {}},
      {"a correction among them", {"h", "e"}, {"l", "p", "BACK", "l", "o"}, {"hello"}, {}},
      {"more than a line holds", {}, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"},
       {"abcdefghijklmnopqrstuvw", "yz"}, {}},
  };
  GetClientWorld().localPlayerId = 3;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    // Clearing the queue keeps one case's leftovers out of the next.
    input.typed.clear();  // as the poll does while no line is typed
    input.NextStep();
    input.keys[28] = kPressed;
    v.ApplyControls(input);
    ASSERT_EQ(input.textEntry, 1);
    for (const std::string &e : c.takenOneAStep) {
      input.NextStep();
      input.typed.push_back(e);
      v.ApplyControls(input);
    }
    input.NextStep();
    for (const std::string &e : c.waitingAtEnter) input.typed.push_back(e);
    input.keys[28] = kPressed;
    v.ApplyControls(input);
    ASSERT_EQ(sent.size(), c.sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
      EXPECT_EQ(std::string(reinterpret_cast<const char *>(&sent[i].payload[1])), c.sent[i]);
    EXPECT_EQ(input.typed, c.left);
    EXPECT_EQ(input.textEntry, 0);
    EXPECT_FALSE(v.IsChatShown());
  }
  GetClientWorld().localPlayerId = Cworld::kNoLocalPlayer;
}

// The key is not cleared between the calls, so the second press closes the still-empty line
// without sending anything.
TEST_F(VehicleTest, EmptyChatLineSendsNothing) {
  input.keys[28] = kPressed;
  v.ApplyControls(input);
  v.ApplyControls(input);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(input.textEntry, 0);
}

}  // namespace
