/*
 * Forwards each vehicle input call to the wrapped Cinput, and copies a popped character event's
 * text into the caller's 32-byte buffer.
 */
#include "Game/app/VehicleInput.h"

#include <cstring>

#include "Engine/input/Input.h"

u32 CinputVehicleInput::CheckState(i32 code) { return input->CheckState(code); }
u32 CinputVehicleInput::CheckLeft() { return input->CheckLeft(); }
u32 CinputVehicleInput::CheckRight() { return input->CheckRight(); }
u8 CinputVehicleInput::GetTextEntry() { return input->GetTextEntry(); }
void CinputVehicleInput::SetTextEntry(u8 on) { input->SetTextEntry(on); }

void CinputVehicleInput::PopCharEvent(char text[32]) {
  CharEvent event = input->PopCharEvent();
  std::memcpy(text, event.text, sizeof event.text);
  // The last byte is forced to end the string, whatever the event's text held.
  text[31] = '\0';
}
