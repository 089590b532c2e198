// The race camera (camera 1) that follows the local vehicle.
//
// Behind it (the vehicle's chase view, state 32): the camera keys the driver
// cycles through pick a close (3 back, 0.8 up), middle (12 back, 3 up) or far
// (25 back, 10 up) view, the far one when none is picked yet, which is where
// the start's camera flight ends; holding Down puts the camera in front,
// looking back. It looks past the vehicle at a point as far ahead of it as
// twice the camera's distance, so the vehicle sits low in the picture with
// the arena ahead in view; lens 60 degrees. The vehicle's model shows unless
// its boost images stand in for it.
//
// In it (state 32 off): at the vehicle plus 0.3 up, looking ahead, to its
// left (Delete held), right (Page Down) or back (Down); lens about 78
// degrees; the model hidden.
//
// Nothing moves while there are no players or the local vehicle is dead.
#pragma once

void UpdateChaseCamera();
