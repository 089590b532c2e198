// The free camera: a development tool for authoring camera scripts.
//
// Camera 1 flies where the developer steers it: the mouse turns it (alpha
// around the vertical, theta from the vertical), W and S move it along its
// direction, A and D sideways, the wheel tunes the mouse sensitivity and the
// speed. Three texts show its position, direction and angles. A mouse click
// hands the pose to the script editor as a waypoint, P returns there without
// one, F2 appends the pose to "TestScript.txt", M plays the script
// "Script00" on the camera and N stops it, F4 gives control back to the
// running game, and F6 to F9 try the local vehicle's render modes.
//
// Nothing in the program installs it; the script editor hands over to it.
#pragma once
#include "Engine/graphics/CameraScript.h"
#include "Game/app/Game.h"
#include "Platform/math.h"
#include "Platform/types.h"

constexpr f32 kFreeCamHalfPi = 1.57079633f;
constexpr f32 kFreeCamTwoPi = 6.28318531f;

struct FreeCamState {
  f32 alpha = kFreeCamHalfPi;  // around the vertical, radians in 0..2 pi
  f32 theta = kFreeCamHalfPi;  // from the vertical, radians in 0..2 pi
  f32 speed = 3.0f;
  f32 sensitivity = 1.0f;
  Vec3 position;
  Vec3 direction;
  u32 waypointCounter = 0;  // index of the next pose F2 records
  f32 wireframeAlpha = 0.0f;
  f32 wireframeShade = 0.0f;
};

// The free camera's state (one for the program).
FreeCamState &GetFreeCamState();

// The state function while the camera flies free: texts, then input.
int FreeCamFrame();
void FreeCamInput();

// Where the game goes back to on F4 (the game's own state function).
void SetFreeCamReturnState(StateFunction state);
StateFunction FreeCamReturnState();

// The maths, each on the given state.
// An angle brought into 0..2 pi by whole turns.
f32 WrapFreeCamAngle(f32 angle);
// Turns by a mouse movement: 0.01 radians per count times the sensitivity,
// the yaw reversed so the view follows the hand.
void FreeCamLook(FreeCamState &state, i32 dx, i32 dy);
// (cos alpha sin theta, cos theta, sin alpha sin theta), normalised.
Vec3 FreeCamDirection(f32 alpha, f32 theta);
// The wheel tunes sensitivity (x 0.001) and speed (x 0.01); either below 0
// becomes 0.01 and 0.001 respectively.
void FreeCamWheel(FreeCamState &state, i32 wheel);
// One step of speed x 0.1: forward/back along the direction, left/right
// across it in the horizontal plane (D to the right).
Vec3 FreeCamMove(const Vec3 &position, const Vec3 &direction, f32 speed, u8 forward, u8 back, u8 left, u8 right);

// Appends the pose as one waypoint block numbered `index` (leading to
// index + 1) to the file; 0 when it cannot be opened.
int AppendFreeCamWaypoint(const char *path, u32 index, const Vec3 &position, const Vec3 &direction);
// The pose as a waypoint for the editor: position and direction, 2 seconds.
Waypoint FreeCamWaypoint(const Vec3 &position, const Vec3 &direction);
