// CcameraScriptList: the camera scripts the game knows by name.
//
// Filled at start-up from a list file read line by line ("//" lines are
// comments), one block per script:
//
//   <script>
//   path = scripts
//   filename = circuitintro.txt
//   </script>
//
// "path" is the script file's folder ("root": none). Each closing tag loads
// that script at once; a list or a script that cannot be read ends the whole
// list with failure, keeping the scripts loaded before it. Scripts stay at
// their address for the list's life, so cameras may hold them.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "Engine/graphics/CameraScript.h"
#include "Platform/types.h"

class CcameraScriptList {
 public:
  // Longest folder or file name a list may give.
  static constexpr size_t kMaxPathPart = 255;

  CcameraScriptList() = default;
  CcameraScriptList(const CcameraScriptList &) = delete;
  CcameraScriptList &operator=(const CcameraScriptList &) = delete;

  u32 LoadScriptList(const char *folder, const char *file);
  // Reads one script file and appends it.
  u32 LoadScript(const char *folder, const char *file);
  // Names compare without regard to case; null when absent.
  CcameraScript *FindScript(const char *name) const;

  u32 GetCount() const { return static_cast<u32>(scripts.size()); }
  void Clear() { scripts.clear(); }

 private:
  std::vector<std::unique_ptr<CcameraScript>> scripts;
};
