/*
 * Builds the list of camera scripts from a list file. LoadScriptList reads the file line by line
 * and collects path and filename inside each script block. At the closing tag it hands them to
 * LoadScript, which loads one CcameraScript and appends it to the owning vector. FindScript then
 * looks scripts up by name.
 */
#include "Engine/graphics/CameraScriptList.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "Engine/util/ReadLine.h"
#include "Platform/files.h"
#include "Platform/messagebox.h"

namespace {

void Error(const char *text) { ShowMessageBox(text, "ERROR"); }

std::string JoinPath(const char *folder, const char *file) {
  // A folder of "root" in any case means no folder: ("root", "a.txt") gives "a.txt", while
  // ("scripts", "a.txt") gives "scripts/a.txt".
  return strcasecmp(folder, "root") == 0 ? std::string(file) : std::string(folder) + "/" + file;
}

}  // namespace

u32 CcameraScriptList::LoadScriptList(const char *folder, const char *file) {
  if (!folder || !file) return 0;
  const std::string path = JoinPath(folder, file);
  FileHandle handle = OpenFileHandle(path.c_str(), "r");
  if (!handle) {
    const std::string text = "Could not open file " + path;
    Error(text.c_str());
    return 0;
  }

  // A line as long as the buffer may have been cut; nothing in a sound list
  // comes near it, so such a line is refused rather than half-read.
  char line[1024], word[1024], key[1024], value[1024];
  std::string scriptFolder, scriptFile;
  bool inBlock = false;
  bool first = true;
  for (;;) {
    const int r = ReadLine(handle.get(), line, sizeof line);
    // ReadLine's -1 ends the loop: a file that yields no line at all, or that ends inside an open
    // block, fails; otherwise the list succeeds.
    if (r == -1) {
      if (first) {
        Error("Error reading file");
        return 0;
      }
      if (inBlock) {
        Error("Error found in file while reading script info");
        return 0;
      }
      return 1;
    }
    first = false;
    if (r == 2) continue;
    if (std::strlen(line) >= sizeof line - 1 || std::sscanf(line, "%1023s", word) != 1) {
      Error("Problems Reading scripts info");
      return 0;
    }
    if (!inBlock) {
      if (strcasecmp(word, "<script>") == 0) {
        inBlock = true;
        // Each block starts from the root folder and no file name, so values never carry over from
        // the previous block.
        scriptFolder = "root";
        scriptFile.clear();
      }
      continue;
    }
    if (strcasecmp(word, "</script>") == 0) {
      inBlock = false;
      if (!LoadScript(scriptFolder.c_str(), scriptFile.c_str())) return 0;
      continue;
    }
    // Lines in a block that are not "key = value", or whose key is neither path nor filename, are
    // ignored.
    if (std::sscanf(line, "%1023s = %1023s", key, value) != 2) continue;
    const bool isPath = strcasecmp(key, "path") == 0;
    if (!isPath && strcasecmp(key, "filename") != 0) continue;
    if (std::strlen(value) > kMaxPathPart) {
      Error("Problems Reading scripts info");
      return 0;
    }
    (isPath ? scriptFolder : scriptFile) = value;
  }
}

u32 CcameraScriptList::LoadScript(const char *folder, const char *file) {
  if (!folder || !file) return 0;
  const std::string path = JoinPath(folder, file);
  auto script = std::make_unique<CcameraScript>();
  // A block without a file name would name the folder itself.
  if (!*file || !script->Load(path.c_str())) {
    const std::string text = "Could not load script " + path;
    Error(text.c_str());
    return 0;
  }
  scripts.push_back(std::move(script));
  return 1;
}

CcameraScript *CcameraScriptList::FindScript(const char *name) const {
  if (!name) return nullptr;
  for (const auto &s : scripts) {
    // The first script loaded under a matching name wins.
    if (strcasecmp(s->GetName(), name) == 0) return s.get();
  }
  return nullptr;
}
