// Reads a client's feed as its player does, line by line as the lines come,
// and holds every line to the board that follows it: a player said to
// arrive is on the board and was not there already, a player said to leave
// is gone from it, a kill names two players the feed has not seen leave, and
// at every look the players the feed has announced and not seen leave are
// exactly the board's. Read it after every step, before the oldest lines
// scroll away (a few seconds).
#pragma once
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/ui/2dText.h"
#include "Game/hud/MessageList.h"
#include "Game/world/Vehicle.h"
#include "Game/world/World.h"

namespace fixture {

class FeedWatch {
 public:
  // Takes the lines added since the last look and checks them against
  // `board`, the client world whose players the scoreboard lists. An empty
  // board with an empty feed is a round's end: the next round starts afresh.
  void Read(const Cworld &board) {
    const CmessageList &list = GetMessageList();
    if (board.GetPlayerCount() == 0 && list.GetCount() == 0) {
      here.clear();
      last = nullptr;
      Mark();
      return;
    }
    u32 first = 0;
    for (u32 i = list.GetCount(); i-- > 0;) {
      if (last && list.GetLine(i) == last && lastText == list.GetLine(i)->GetText()) {
        first = i + 1;
        break;
      }
    }
    for (u32 i = first; i < list.GetCount(); ++i) Take(list.GetLine(i)->GetText());
    if (list.GetCount() > 0) {
      last = list.GetLine(list.GetCount() - 1);
      lastText = last->GetText();
    }
    std::vector<std::string> onBoard;
    for (const Cvehicle *v : board.players) onBoard.push_back(Name(*v));
    for (const auto &[name, present] : here) {
      const bool listed = std::find(onBoard.begin(), onBoard.end(), name) != onBoard.end();
      if (present && !listed) Fault("the feed has " + name + " in the game, the board does not");
      if (!present && listed) Fault("the feed said " + name + " left, the board lists it");
    }
    for (const std::string &name : onBoard)
      if (!here.count(name)) Fault("the board lists " + name + ", whom the feed never announced");
  }

  // Every line read, in order; and those since `Mark` or since the round began.
  std::vector<std::string> lines;
  size_t marked = 0;
  void Mark() { marked = lines.size(); }
  std::vector<std::string> SinceMark() const { return {lines.begin() + static_cast<long>(marked), lines.end()}; }

  // What was found untrue, with the lines read up to then.
  std::vector<std::string> faults;

 private:
  static std::string Name(const Cvehicle &v) { return std::string(v.entry.name, strnlen(v.entry.name, sizeof v.entry.name)); }
  static bool EndsWith(const std::string &s, const std::string &tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }

  void Take(const std::string &line) {
    lines.push_back(line);
    if (EndsWith(line, " disconnected")) {
      const std::string name = line.substr(0, line.size() - 13);
      if (!Here(name)) Fault("\"" + line + "\" of a player not in the game");
      here[name] = false;
    } else if (EndsWith(line, " connected")) {
      const std::string name = line.substr(0, line.size() - 10);
      if (Here(name)) Fault("\"" + line + "\" of a player already in the game");
      here[name] = true;
    } else if (const size_t gt = line.find(" > "); gt != std::string::npos && line.find(": \"") == std::string::npos) {
      const std::string killer = line.substr(0, gt), victim = line.substr(gt + 3);
      if (killer != "WALL" && killer != "SUICIDE" && !Here(killer)) Fault("\"" + line + "\": the killer is not in the game");
      if (!Here(victim)) Fault("\"" + line + "\": the victim is not in the game");
    }
  }

  bool Here(const std::string &name) const {
    const auto found = here.find(name);
    return found != here.end() && found->second;
  }

  // Each untruth once, however many looks find it again.
  void Fault(const std::string &what) {
    if (!found.insert(what).second) return;
    std::string all = what + "; the feed read:";
    for (const std::string &l : lines) all += " | " + l;
    faults.push_back(all);
  }

  std::map<std::string, bool> here;
  std::set<std::string> found;
  const C2dText *last = nullptr;
  std::string lastText;
};

}  // namespace fixture
