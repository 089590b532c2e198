#include "Game/hud/MessageList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Engine/graphics/Graphics.h"
#include "Engine/ui/2dText.h"
#include "Game/app/Game.h"
#include "Game/world/Players.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"

namespace {

constexpr i32 kLayer = 1;
constexpr f32 kRisePerStep = 0.001f;
constexpr f32 kTopLimit = -0.01f;
// At 0.03 a line's letters were 8 pixels tall on an 800x600 screen.
constexpr f32 kLineHeight = 0.04f;
// A whole line apart: the letters fill their line's height, from the room
// above the capitals to the descenders' tails, and lines any closer ran one
// line's tails and rims into the capitals and quotes of the line below.
constexpr f32 kLineSpacing = kLineHeight;
// The first line's top stands at 0.2 of the screen.
constexpr f32 kFirstTop = 0.2f - kLineSpacing;
constexpr f32 kLeft = 0.75f;
constexpr f32 kRight = 1.0f;
constexpr f32 kLongestLeft = 0.3f;
constexpr f32 kEdgeGap = 0.01f;
constexpr f32 kScreenBottom = 1.0f;
// More than a screenful: lines that reach the bottom push the list up, so
// fewer than this are ever in it. Kept as a hard bound all the same.
constexpr u32 kMaxLines = 40;
// Three quarters of the letters' own width: narrower still and they blur
// into each other; a kill of two short names fits the quarter screen whole.
constexpr f32 kWidthToHeight = 0.12f;
constexpr u8 kDarkGrey = 25;
constexpr u8 kArenaKiller = 255;

CmessageList g_messageList;

Cgraphics *Graphics() { return GetGame() ? GetGame()->GetGraphics() : nullptr; }

u8 Lighten(u8 c) { return static_cast<u8>(c / 2 + 127); }

// A name as it came in its 24-byte field: terminated or not, never more.
int NameLength(const Cvehicle &v) { return static_cast<int>(strnlen(v.entry.name, sizeof v.entry.name)); }

const Cvehicle *FindById(const Cworld &world, u32 id) {
  const i32 slot = FindPlayerIndex(world, id);
  return slot >= 0 ? world.GetPlayer(static_cast<u32>(slot)) : nullptr;
}

}  // namespace

CmessageList &GetMessageList() { return g_messageList; }

void CmessageList::AddLine(const char *text, u8 r, u8 g, u8 b) {
  Cgraphics *graphics = Graphics();
  if (!graphics || !text) return;
  if (offset < 0.0f) offset = 0.0f;
  offset += kLineSpacing;
  // A burst of news pushes the whole list up rather than running off the
  // bottom of the screen, where it would take minutes to scroll into view:
  // the newest line is always in sight, the oldest go off the top.
  const f32 overflow = offset + kFirstTop + kLineHeight - kScreenBottom;
  if (overflow > 0.0f) {
    for (C2dText *line : lines) line->Move(0.0f, -overflow);
    offset -= overflow;
    RemoveLinesAboveTop();
  }
  while (lines.size() >= kMaxLines) RemoveLine(0);
  ScreenRect rect{offset + kFirstTop, offset + kFirstTop + kLineHeight, kRight, kLeft};
  // Created empty, then set as it stands: a "%" in a name is shown, not read.
  C2dText *line = graphics->Create2dText(kLayer, rect, kWidthToHeight, "", C2dText::kDrawNow);
  if (!line) return;
  line->SetText(text);
  // A line too long for the right-hand quarter (two long names) would be cut
  // at its rectangle's edge: it gets a wider one, reaching further left, with
  // letters of the same size.
  const f32 width = line->GetTextWidth(text);
  if (rect.left + width > kRight) {
    rect.left = std::max(kLongestLeft, kRight - kEdgeGap - width);
    graphics->Remove2dText(line, kLayer);
    line = graphics->Create2dText(kLayer, rect, kWidthToHeight * (kRight - kLeft) / (kRight - rect.left), "",
                                  C2dText::kDrawNow);
    if (!line) return;
    line->SetText(text);
  }
  // Pale on a pale sky reads only with a dark rim round the letters.
  line->SetRimmed(1);
  line->SetColor(Lighten(r), Lighten(g), Lighten(b));
  line->SetVisible(1);
  lines.push_back(line);
  // Over the HUD's pictures and the scoreboard's panel, whatever came first;
  // one line placed, not the whole layer sorted.
  graphics->Get2dLayers().PlaceByDepth(line, kLayer);
}

void CmessageList::Scroll() {
  for (C2dText *line : lines) line->Move(0.0f, -kRisePerStep);
  offset -= kRisePerStep;
  RemoveLinesAboveTop();
}

void CmessageList::RemoveLinesAboveTop() {
  // The oldest lines are the highest: they go first, in order.
  while (!lines.empty()) {
    f32 x = 0, y = 0;
    lines.front()->GetPosition(x, y);
    if (y >= kTopLimit) break;
    RemoveLine(0);
  }
}

void CmessageList::RemoveLine(u32 i) {
  if (i >= lines.size()) return;
  if (Cgraphics *graphics = Graphics()) graphics->Remove2dText(lines[i], kLayer);
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
}

void CmessageList::Clear() {
  Cgraphics *graphics = Graphics();
  if (graphics)
    for (C2dText *line : lines) graphics->Remove2dText(line, kLayer);
  lines.clear();
  offset = 0.0f;
}

void AddMessageLine(const char *text, u8 r, u8 g, u8 b) { g_messageList.AddLine(text, r, g, b); }

void ClearMessageLines() { g_messageList.Clear(); }

void AddConnectLine(const Cvehicle &player) {
  char line[C2dText::kTextSize];
  std::snprintf(line, sizeof line, "%.*s connected", NameLength(player), player.entry.name);
  AddMessageLine(line, player.colour[0], player.colour[1], player.colour[2]);
}

void AddDisconnectLine(const Cvehicle &player) {
  char line[C2dText::kTextSize];
  std::snprintf(line, sizeof line, "%.*s disconnected", NameLength(player), player.entry.name);
  AddMessageLine(line, player.colour[0], player.colour[1], player.colour[2]);
}

void AddChatLine(const Cvehicle &sender, const char *text) {
  if (!text) return;
  char line[C2dText::kTextSize];
  const int textLength = static_cast<int>(strnlen(text, Cvehicle::kChatLength));
  std::snprintf(line, sizeof line, "%.*s: \"%.*s\"", NameLength(sender), sender.entry.name, textLength, text);
  AddMessageLine(line, sender.colour[0], sender.colour[1], sender.colour[2]);
}

void AddDeathLine(const Cworld &world, u8 victimId, u8 killerId) {
  char line[C2dText::kTextSize];
  const Cvehicle *victim = FindById(world, victimId);
  if (!victim) {
    AddMessageLine("Someone died.. ?", kDarkGrey, kDarkGrey, kDarkGrey);
    return;
  }
  const int victimLength = NameLength(*victim);
  if (killerId == kArenaKiller) {
    std::snprintf(line, sizeof line, "%s > %.*s", "WALL", victimLength, victim->entry.name);
    AddMessageLine(line, kDarkGrey, kDarkGrey, kDarkGrey);
    return;
  }
  if (killerId == victimId) {
    std::snprintf(line, sizeof line, "SUICIDE > %.*s", victimLength, victim->entry.name);
    AddMessageLine(line, victim->colour[0], victim->colour[1], victim->colour[2]);
    return;
  }
  const Cvehicle *killer = FindById(world, killerId);
  if (!killer) {
    // The killer left before the news came: the victim is still worth naming.
    std::snprintf(line, sizeof line, "%s > %.*s", "?", victimLength, victim->entry.name);
    AddMessageLine(line, kDarkGrey, kDarkGrey, kDarkGrey);
    return;
  }
  std::snprintf(line, sizeof line, "%.*s > %.*s", NameLength(*killer), killer->entry.name, victimLength,
                victim->entry.name);
  AddMessageLine(line, killer->colour[0], killer->colour[1], killer->colour[2]);
}
