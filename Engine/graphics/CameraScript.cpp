/*
 * Reads, writes and edits camera scripts, kept as a vector of waypoints that name their successors
 * by index. Load makes two passes over the file through ClistFileReader. The first counts
 * "<waypoint>" tags to size the array. The second parses the header, then puts each block into the
 * slot its Index names, checking indices and links against that count. Save writes the array back
 * as a plain chain, and inserting or deleting renumbers every link.
 */
#include "Engine/graphics/CameraScript.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/graphics/ListFileReader.h"
#include "Platform/files.h"
#include "Platform/messagebox.h"

namespace {

constexpr const char *kReadProblem = "Problems Reading from script file";

void Error(const char *text) { ShowMessageBox(text, "ERROR"); }

bool ParseInt(const std::string &text, i32 *out) {
  // Needed because strtol would read nothing from an empty string, leave end at the terminator and
  // so pass it as 0.
  if (text.empty()) return false;
  char *end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Rejects trailing text such as "12abc", values strtol could not hold (errno set) and anything
  // outside i32, so the cast below cannot wrap.
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<i32>(v);
  return true;
}

// A finite decimal: a camera fed NaN or infinity would draw nothing ever after.
bool ParseDecimal(const std::string &text, f64 *out) {
  if (text.empty()) return false;
  char *end = nullptr;
  const f64 v = std::strtod(text.c_str(), &end);
  // The bound keeps every accepted value inside f32 range, so Load's narrowing of position,
  // direction and lens fields stays finite.
  if (*end != '\0' || !std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
  *out = v;
  return true;
}

bool CopyName(const std::string &value, char (&name)[CcameraScript::kNameSize]) {
  // Longer names are refused, not cut: at most 63 characters fit beside the terminator.
  if (value.size() >= CcameraScript::kNameSize) return false;
  std::snprintf(name, sizeof name, "%s", value.c_str());
  return true;
}

// Where a link to waypoint `link` points once a waypoint has been put in at
// `slot` (everything from the slot on moved back one place).
i32 LinkAfterInsert(i32 link, i32 slot) { return link >= slot ? link + 1 : link; }

}  // namespace

CcameraScript::CcameraScript() = default;

void CcameraScript::Clear() {
  waypoints.clear();
  version = 0;
  name[0] = '\0';
}

u32 CcameraScript::Load(const char *path) {
  // Cleared first, so each failing return below leaves an empty, unnamed script of version 0.
  Clear();
  if (!path) return 0;
  FileHandle file = OpenFileHandle(path, "r");
  if (!file) {
    const std::string text = std::string("Could not open file ") + path;
    Error(text.c_str());
    return 0;
  }
  ClistFileReader reader(file.get());
  std::string word, key, value;

  // First pass: how many waypoints the file declares.
  size_t count = 0;
  for (;;) {
    const int r = reader.ReadWord(&word);
    if (r == 0) break;
    if (r < 0) {
      Error("Problems Reading from texture list file");
      return 0;
    }
    if (ClistFileReader::Same(word, "<waypoint>")) ++count;
  }
  // Valid indices run from 0 to count - 1; a slot that no block fills stays a default Waypoint,
  // linking to 0 with zero seconds and no flags.
  std::vector<Waypoint> loaded(count);
  i32 loadedVersion = 0;
  char loadedName[kNameSize] = {};

  // The first pass ran to end of file, so the flag is cleared and the stream rewound for the
  // second pass.
  std::clearerr(file.get());
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
    Error(kReadProblem);
    return 0;
  }

  bool atEnd = false;
  while (!atEnd) {
    const int r = reader.ReadWord(&word);
    if (r == 0) break;
    if (r < 0) {
      Error(kReadProblem);
      return 0;
    }

    if (ClistFileReader::Same(word, "<header>")) {
      std::string lastValue;
      bool anyPair = false;
      for (;;) {
        // Below 0 is a read error, 0 is end of file and 1 is a lone word in key; anything else is
        // a key and value pair.
        const int p = reader.ReadPair(&key, &value);
        if (p < 0) {
          Error(kReadProblem);
          return 0;
        }
        if (p == 0) {
          atEnd = true;
          break;
        }
        if (p == 1) {
          // Other lone words are ignored. For example "version = 1 scriptName = intro" gives
          // version 1 and, at the closing tag, the name "intro", overriding any earlier "name"
          // pair; a header cut off by end of file skips this step.
          if (!ClistFileReader::Same(key, "</header>")) continue;
          // The header's last pair names the script (see the header comment).
          if (anyPair && !CopyName(lastValue, loadedName)) {
            Error(kReadProblem);
            return 0;
          }
          break;
        }
        anyPair = true;
        lastValue = value;
        if (ClistFileReader::Same(key, "version")) {
          if (!ParseInt(value, &loadedVersion)) {
            Error(kReadProblem);
            return 0;
          }
        } else if (ClistFileReader::Same(key, "name")) {
          if (!CopyName(value, loadedName)) {
            Error(kReadProblem);
            return 0;
          }
        }
      }
      continue;
    }

    // Words outside any header or waypoint block are skipped.
    if (!ClistFileReader::Same(word, "<waypoint>")) continue;

    Waypoint w;
    i32 index = 0;
    bool hasIndex = false, hasNext = false, hasSeconds = false;
    for (;;) {
      const int p = reader.ReadPair(&key, &value);
      if (p < 0) {
        Error(kReadProblem);
        return 0;
      }
      if (p == 0) {
        atEnd = true;
        break;
      }
      if (p == 1) {
        // Other lone words in a block are ignored; a block cut off by end of file is still checked
        // and stored.
        if (ClistFileReader::Same(key, "</waypoint>")) break;
        continue;
      }
      bool ok = true;
      f64 number = 0;
      if (ClistFileReader::Same(key, "index")) {
        ok = ParseInt(value, &index);
        hasIndex = true;
      } else if (ClistFileReader::Same(key, "nextwaypoint")) {
        ok = ParseInt(value, &w.nextWaypoint);
        hasNext = true;
      } else if (ClistFileReader::Same(key, "seconds")) {
        ok = ParseDecimal(value, &w.seconds);
        hasSeconds = true;
      } else {
        struct Field {
          const char *key;
          f32 *target;
          u32 flag;
        } const fields[] = {
            {"posx", &w.pos.x, Waypoint::kHasPosition}, {"posy", &w.pos.y, 0},
            {"posz", &w.pos.z, 0},                {"dirx", &w.dir.x, Waypoint::kHasDirection},
            {"diry", &w.dir.y, 0},                {"dirz", &w.dir.z, 0},
            {"numspins", &w.numSpins, 0},         {"zoom", &w.zoom, 0},
            {"fov", &w.fov, 0},                   {"aspect", &w.aspect, 0},
        };
        // Only posx and dirx set a presence flag, so posy or dirz alone does not make the waypoint
        // move or turn the camera; keys in no row are skipped.
        for (const Field &f : fields) {
          if (!ClistFileReader::Same(key, f.key)) continue;
          ok = ParseDecimal(value, &number);
          *f.target = static_cast<f32>(number);
          w.flags |= f.flag;
          break;
        }
      }
      if (!ok) {
        Error(kReadProblem);
        return 0;
      }
    }
    if (!hasIndex || !hasNext) {
      Error("You must specify a NextWayPoint, when declaring a waypoint");
      return 0;
    }
    if (!hasSeconds) {
      Error("You must specify Seconds, when declaring a waypoint");
      return 0;
    }
    // Indices and links must name waypoints of this file: playback follows
    // them blindly.
    const i32 n = static_cast<i32>(count);
    // In a file of three waypoints, Index 3 fails here; a link of -1 passes as the end of the
    // chain.
    if (index < 0 || index >= n) return 0;
    if (w.nextWaypoint < kEnd || w.nextWaypoint >= n) return 0;
    // A zero read from the file counts the same as leaving the key out.
    if (w.numSpins != 0) w.flags |= Waypoint::kHasSpins;
    if (w.zoom != 0) w.flags |= Waypoint::kHasZoom;
    if (w.fov != 0) w.flags |= Waypoint::kHasFov;
    if (w.aspect != 0) w.flags |= Waypoint::kHasAspect;
    // A later block with the same Index replaces the earlier one.
    loaded[static_cast<size_t>(index)] = w;
  }

  waypoints = std::move(loaded);
  version = loadedVersion;
  std::snprintf(name, sizeof name, "%s", loadedName);
  return 1;
}

u32 CcameraScript::Save(const char *path, const char *scriptName, u32 loop) const {
  FileHandle file = path ? OpenFileHandle(path, "w") : FileHandle();
  if (!file) {
    Error("Could not save camera script");
    return 0;
  }
  FILE *f = file.get();
  std::fprintf(f, "<header> \n");
  std::fprintf(f, "version = 1 \n");
  std::fprintf(f, "scriptName = %s \n", scriptName ? scriptName : "");
  std::fprintf(f, "</header> \n\n\n");
  const size_t count = waypoints.size();
  for (size_t i = 0; i < count; ++i) {
    const Waypoint &w = waypoints[i];
    std::fprintf(f, "<waypoint> \n");
    // Index and link come from array position, not the stored links, so Save turns any edited
    // order into the chain 0, 1, 2 and so on; an empty script writes only the header.
    std::fprintf(f, "Index = %d \n", static_cast<int>(i));
    if (i + 1 < count) {
      std::fprintf(f, "NextWayPoint = %d \n", static_cast<int>(i + 1));
    } else {
      std::fprintf(f, "NextWayPoint = %d \n", loop == 1 ? 0 : -1);
    }
    // PosX and DirX are always written, so every reloaded waypoint moves and turns the camera.
    std::fprintf(f, "Seconds = %.3f \n", w.seconds);
    std::fprintf(f, "PosX = %.3f \n", static_cast<f64>(w.pos.x));
    std::fprintf(f, "PosY = %.3f \n", static_cast<f64>(w.pos.y));
    std::fprintf(f, "PosZ = %.3f \n", static_cast<f64>(w.pos.z));
    std::fprintf(f, "DirX = %.3f \n", static_cast<f64>(w.dir.x));
    std::fprintf(f, "DirY = %.3f \n", static_cast<f64>(w.dir.y));
    std::fprintf(f, "DirZ = %.3f \n", static_cast<f64>(w.dir.z));
    std::fprintf(f, "</waypoint> \n \n");
  }
  // A full disk must not pass for a saved script.
  if (std::ferror(f) || std::fflush(f) != 0) {
    Error("Could not save camera script");
    return 0;
  }
  return 1;
}

u32 CcameraScript::GetWaypoint(u32 index, Waypoint *out) const {
  if (!out || index >= waypoints.size()) return 0;
  *out = waypoints[index];
  return 1;
}

u32 CcameraScript::SetWaypoint(u32 index, const Waypoint &in) {
  if (index >= waypoints.size()) return 0;
  waypoints[index] = in;
  return 1;
}

u32 CcameraScript::InsertWaypoint(u32 index, const Waypoint &waypoint) {
  if (waypoints.empty()) {
    // Only index 0 is accepted here, and the waypoint keeps the link it came with.
    if (index != 0) return 0;
    waypoints.push_back(waypoint);
    return 1;
  }
  if (index >= waypoints.size()) return 0;
  // Example: 0 leads to 1, 1 to 2, and 2 ends. Inserting after 1 gives slot 2. The new waypoint
  // takes 1's link 2, renumbering turns every 2 into 3, and then 1 is pointed at 2, giving 0, 1,
  // new 2, old 2 now 3.
  const i32 slot = static_cast<i32>(index) + 1;
  Waypoint inserted = waypoint;
  inserted.nextWaypoint = waypoints[index].nextWaypoint;
  // Every link follows its waypoint to its new place; -1 stays the end.
  for (Waypoint &w : waypoints) w.nextWaypoint = LinkAfterInsert(w.nextWaypoint, slot);
  inserted.nextWaypoint = LinkAfterInsert(inserted.nextWaypoint, slot);
  // Set after the renumbering pass, which would otherwise have moved it to slot + 1.
  waypoints[index].nextWaypoint = slot;
  waypoints.insert(waypoints.begin() + slot, inserted);
  return 1;
}

u32 CcameraScript::DeleteWaypoint(u32 index) {
  if (index >= waypoints.size()) return 0;
  const i32 gone = static_cast<i32>(index);
  const i32 successor = waypoints[index].nextWaypoint;
  waypoints.erase(waypoints.begin() + gone);
  for (Waypoint &w : waypoints) {
    i32 link = w.nextWaypoint;
    // Example: chain 0, 1, 2, end; deleting 1 turns old 0's link 1 into the successor 2, which
    // then drops to 1 as everything past the gap moves down. Links to a self-linked waypoint
    // become the end, and an end successor is never decremented.
    if (link == gone) link = successor == gone ? kEnd : successor;
    if (link > gone) --link;
    w.nextWaypoint = link;
  }
  return 1;
}
