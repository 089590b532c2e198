// CmessageList: the lines of news that drift up the right of the screen.
//
// Kills, chat, players joining and leaving. A new line goes in below the
// lines still on screen and clear of them: two lines added together stand a
// line's height (0.04) apart. Every client step all lines rise by 0.001 of
// the screen height, and a line that has risen past the top edge is
// deleted, about 200 steps after it came.
// Lines are texts of 2D layer 1 in a lightened copy of the colour they were
// given. The list lives from round to round; the end of a round clears it.
//
// A burst of lines that would run past the bottom of the screen pushes the
// whole list up instead, so the list never holds more than a screenful, and
// adding a line places that one text in the layer (no sort of the layer):
// a flood of news costs each line the same small amount.
//
// Text that comes from players (names, chat) is always shown as it stands,
// never read as a format, and cut to the field it came in.
#pragma once
#include <vector>

#include "Platform/types.h"

class C2dText;
class Cvehicle;
class Cworld;

class CmessageList {
 public:
  // Appends a line in (r, g, b) lightened to c / 2 + 127.
  void AddLine(const char *text, u8 r, u8 g, u8 b);
  // One step: every line up by 0.001; lines above the top deleted.
  void Scroll();
  // Deletes every line (while layer 1 still holds them) and empties the list.
  void Clear();

  u32 GetCount() const { return static_cast<u32>(lines.size()); }
  C2dText *GetLine(u32 i) const { return i < lines.size() ? lines[i] : nullptr; }
  f32 GetOffset() const { return offset; }

 private:
  void RemoveLinesAboveTop();
  void RemoveLine(u32 i);

  std::vector<C2dText *> lines;
  f32 offset = 0;
};

CmessageList &GetMessageList();

// The client's words for it.
void AddMessageLine(const char *text, u8 r, u8 g, u8 b);
void ClearMessageLines();

// The feed lines the client writes, each in the colour the event calls for.
// "%s connected" / "%s disconnected" in the player's colour.
void AddConnectLine(const Cvehicle &player);
void AddDisconnectLine(const Cvehicle &player);
// "%s: \"%s\"" in the sender's colour; `text` is the 24 bytes of the chat
// message, terminated or not.
void AddChatLine(const Cvehicle &sender, const char *text);
// A death: "killer > victim" in the killer's colour, "WALL > victim" in dark
// grey for the arena (killer 255), "SUICIDE > victim" in the victim's colour,
// "Someone died.. ?" when the victim is nobody known.
void AddDeathLine(const Cworld &world, u8 victimId, u8 killerId);
