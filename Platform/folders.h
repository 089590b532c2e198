// Folders and whole-file writes, as the game names them.
//
// Paths go through ResolvePath (backslashes, any letter case), like every
// other path of the game. Saved characters are the player's progress, so a
// file that is replaced is written beside the old one first and only renamed
// over it once every byte is on disk: a crash or a full disk in the middle of
// a save leaves the previous file as it was.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// True when the path names an existing folder.
bool FolderExists(const char *gameFolder);

// Creates the folder (its parent must exist). True when it exists afterwards.
bool CreateFolder(const char *gameFolder);

// The names (not paths) of the regular files of a folder that match the
// pattern, sorted by name so every machine sees them in the same order. The
// pattern knows '*' (any run of characters) and '?' (any one character) and
// compares letters without regard to case. A missing folder lists nothing.
std::vector<std::string> ListFolder(const char *gameFolder, const char *pattern);

// Removes a file. True when it was removed.
bool RemoveFile(const char *gamePath);

// Replaces the file with the given bytes: they go to "<path>.tmp", are flushed
// to disk, and that file is then renamed over the path. On any failure the
// temporary file is removed, the old file is untouched and false is returned.
bool WriteFileAtomically(const char *gamePath, const void *data, std::size_t size);
