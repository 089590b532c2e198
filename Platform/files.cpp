/*
 * Turns a game path into one that exists on a case-sensitive file system. Backslashes become
 * slashes. When the whole path is missing, each component is tried exactly and, failing that,
 * matched by a case-insensitive scan of its folder. OpenFile hands the result to fopen.
 */
#include "Platform/files.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::string ResolvePath(const char *gamePath) {
  if (!gamePath) return std::string();
  std::string path(gamePath);
  for (char &c : path) {
    if (c == '\\') c = '/';
  }
  std::error_code ec;
  // An empty path, or one that already exists as written, skips the walk, so the common case costs
  // one lookup.
  if (path.empty() || fs::exists(path, ec)) return path;

  // Walk the components, replacing each missing one by a case-insensitive match.
  fs::path input(path);
  fs::path built;
  bool first = true;
  for (const fs::path &part : input) {
    std::string name = part.string();
    if (first) {
      first = false;
      if (input.is_absolute() && name == "/") {
        built = "/";
        continue;
      }
    }
    // An empty element (from a trailing slash), "." or ".." is appended as it stands, never
    // matched.
    if (name.empty() || name == "." || name == "..") {
      built /= part;
      continue;
    }
    fs::path candidate = built.empty() ? fs::path(name) : built / name;
    // With no match, candidate keeps the name as given, so later components still append and the
    // result points where a new file would go. Directory order is unspecified, so among names
    // differing only in case the pick depends on the file system.
    if (!fs::exists(candidate, ec)) {
      fs::path folder = built.empty() ? fs::path(".") : built;
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (SameIgnoringCase(entry, name)) {
          candidate = built.empty() ? fs::path(entry) : built / entry;
          break;
        }
      }
    }
    built = candidate;
  }
  return built.string();
}

FILE *OpenFile(const char *gamePath, const char *mode) {
  if (!gamePath || !mode) return nullptr;
  std::string real = ResolvePath(gamePath);
  return std::fopen(real.c_str(), mode);
}
