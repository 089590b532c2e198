// The arenas on offer: the levels catalogue Data\levels.txt, read once at
// start-up.
//
// Each "<LEVEL>" record holds "KEY = VALUE" entries up to "</LEVEL>": NAME and
// DESCRIPTION (underscores read as blanks), OBSTACLE (kept as written) and
// DATA, the level data file under Data\ that LoadLevel reads. A record's
// position in the file is its course index, so the list keeps file order.
#pragma once
#include <cstdio>
#include <vector>

#include "Platform/types.h"

struct LevelInfo {
  char name[64] = {};
  char description[256] = {};
  char obstacle[64] = {};
  char data[64] = {};  // file name relative to Data\, never empty in the list
};

class ClevelList {
 public:
  // Reads Data\levels.txt and becomes the instance GetLevels returns. A
  // missing or broken catalogue is shown in a box; the records read before
  // the problem stay in the list.
  ClevelList();
  ~ClevelList();
  ClevelList(const ClevelList &) = delete;
  ClevelList &operator=(const ClevelList &) = delete;

  // Appends the records of an open catalogue. 1 at the end of the file, or 0
  // after one box: a read error, a value too long for its field, or a record
  // without DATA.
  int ReadLevels(FILE *file);

  std::vector<LevelInfo> levels;
};

// The list built at start-up (null before it and after its end).
ClevelList *GetLevels();
