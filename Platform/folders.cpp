/*
 * Folder queries, listing, removal and durable whole-file writes, each taking a game path through
 * ResolvePath first. ListFolder keeps the regular files whose names pass a case-insensitive '*'
 * and '?' matcher. WriteFileAtomically writes "<path>.tmp", syncs it, renames it over the target
 * and then syncs the folder. File system errors are read through error_code, so they come back as
 * false or an empty list rather than as exceptions.
 */
#include "Platform/folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Platform/files.h"

namespace fs = std::filesystem;

namespace {

// Classic wildcard match with one level of backtracking on '*'.
bool MatchesPattern(const std::string &name, const char *pattern) {
  size_t n = 0, p = 0;
  size_t patternLength = std::char_traits<char>::length(pattern);
  size_t starAt = std::string::npos, resumeAt = 0;
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  // On a mismatch after a '*', the star is retried so that it swallows one more name character.
  // "a.txt" against "*.txt": the star is taken at p=0, then '.' fails against 'a', so n becomes 1
  // and p becomes 1, and the rest matches.
  while (n < name.size()) {
    if (p < patternLength && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
      ++n;
      ++p;
    } else if (p < patternLength && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (starAt != std::string::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < patternLength && pattern[p] == '*') ++p;
  return p == patternLength;
}

// Makes a rename inside the folder durable as well as the file's bytes.
void SyncFolderOf(const std::string &path) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  // The fsync on the folder's descriptor is what makes the rename persist. If the folder cannot be
  // opened, this step is skipped silently.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool FolderExists(const char *gameFolder) {
  if (!gameFolder) return false;
  std::error_code ec;
  return fs::is_directory(ResolvePath(gameFolder), ec);
}

bool CreateFolder(const char *gameFolder) {
  if (!gameFolder) return false;
  std::error_code ec;
  std::string path = ResolvePath(gameFolder);
  // The error from create_directory is ignored and success is judged by existence afterwards, so a
  // folder that was already there gives true.
  fs::create_directory(path, ec);
  return fs::is_directory(path, ec);
}

std::vector<std::string> ListFolder(const char *gameFolder, const char *pattern) {
  std::vector<std::string> names;
  if (!gameFolder || !pattern) return names;
  std::error_code ec;
  for (fs::directory_iterator it(ResolvePath(gameFolder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // Entries whose type cannot be read are skipped.
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    if (MatchesPattern(name, pattern)) names.push_back(name);
  }
  // std::string compares bytes, so the order is case-sensitive: "B.sav" sorts before "a.sav".
  std::sort(names.begin(), names.end());
  return names;
}

bool RemoveFile(const char *gamePath) {
  if (!gamePath) return false;
  std::error_code ec;
  // False as well when the file did not exist.
  return fs::remove(ResolvePath(gamePath), ec);
}

bool WriteFileAtomically(const char *gamePath, const void *data, std::size_t size) {
  // Null data is accepted only with size 0.
  if (!gamePath || (!data && size)) return false;
  std::string path = ResolvePath(gamePath);
  std::string temporary = path + ".tmp";

  FILE *f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool written = std::fwrite(data, 1, size, f) == size;
  // The call on the left of each && always runs, so the stream is flushed, synced and closed even
  // after an earlier step failed.
  written = std::fflush(f) == 0 && written;
  written = ::fsync(fileno(f)) == 0 && written;
  written = std::fclose(f) == 0 && written;

  std::error_code ec;
  if (written) {
    // On POSIX the rename replaces an existing target in one step.
    fs::rename(temporary, path, ec);
    if (!ec) {
      SyncFolderOf(path);
      return true;
    }
  }
  fs::remove(temporary, ec);
  return false;
}
