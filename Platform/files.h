// Files as the game names them.
//
// The game's content names paths the Windows way ("Data\chassis.txt",
// "graphicsdata/graphics.cfg", "GraphicsData\DefaultLights.txt") and does not
// agree with itself on letter case. ResolvePath turns backslashes into slashes
// and, for each component whose exact name is missing, takes the first entry of
// that folder that matches without regard to case. Every file the game opens
// goes through here.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

// Returns the path to use on this file system. When nothing matches, the
// slash-converted path is returned unchanged (so a file can be created there).
std::string ResolvePath(const char *gamePath);

// fopen through ResolvePath. Returns null when the file cannot be opened.
FILE *OpenFile(const char *gamePath, const char *mode);

// Owns an open C stream and closes it on every path out of a reader.
struct FileCloser {
  void operator()(FILE *f) const {
    if (f) std::fclose(f);
  }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

inline FileHandle OpenFileHandle(const char *gamePath, const char *mode) {
  return FileHandle(OpenFile(gamePath, mode));
}
