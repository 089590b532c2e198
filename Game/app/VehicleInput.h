// The local vehicle's view of the input system: the keys, the arrow keys
// combined with the controller, and the typed text of the chat line, read
// from the one Cinput of the program.
#pragma once
#include "Game/world/Vehicle.h"

class Cinput;

class CinputVehicleInput : public CvehicleInput {
 public:
  explicit CinputVehicleInput(Cinput *input) : input(input) {}
  u32 CheckState(i32 code) override;
  u32 CheckLeft() override;
  u32 CheckRight() override;
  u8 GetTextEntry() override;
  void SetTextEntry(u8 on) override;
  void PopCharEvent(char text[32]) override;

 private:
  Cinput *input;
};
