// CtextureManager: every named picture of the program, in three lists.
//
// List 0 holds the menu textures, list 1 the interface textures (HUD,
// effects, point sprites), list 2 the model textures that model loading
// fills. Look-ups by name ignore letter case; releasing by name needs the
// exact name. A texture is made from its file (PNG or JPEG) with an optional
// colour key and a mip chain, and it survives a device rebuild by being
// loaded again from that file.
//
// The graphics system owns one of these and hands it the device; the device
// may be null while it is being rebuilt.
#pragma once
#include <list>
#include <string>

#include "Platform/gfx/device.h"
#include "Platform/image.h"
#include "Platform/types.h"

// What the loader learned about a picture.
struct TextureImageInfo {
  u32 width = 0;
  u32 height = 0;
  u32 depth = 1;
  u32 mipLevels = 0;  // levels the texture was made with
  GfxFormat format = GfxFormat::A8R8G8B8;
  u32 resourceType = 3;  // a plain 2D texture
  ImageFileFormat fileFormat = ImageFileFormat::Png;
};

struct TextureEntry {
  char folder[64] = {};  // "root" means none
  char name[64] = {};    // the file name, also the name looked up
  i32 type = 0;          // required by the list file, not otherwise used
  u32 mipLevels = 0;     // asked for; 0 = the full chain
  u8 useColorKey = 0;
  u8 colorKey[4] = {};  // red, green, blue, alpha (255 with a key, all 0 without)
  TextureImageInfo imageInfo;
  GfxTexture texture;
  u32 refCount = 0;  // models whose materials use it (list 2)
};

class CtextureManager {
 public:
  static constexpr int kListCount = 3;

  CtextureManager() = default;
  ~CtextureManager();
  CtextureManager(const CtextureManager &) = delete;
  CtextureManager &operator=(const CtextureManager &) = delete;

  void SetDevice(GfxDevice *device) { this->device = device; }

  // Reads a texture list file and loads each of its blocks into the list.
  u32 LoadTextureList(const char *path, i32 listIndex);
  // Loads one picture; a texture of that name already in the list counts as
  // loaded. Key colours are clamped to 0..255 and ignored without a key.
  u32 LoadTexture(const char *folder, const char *name, i32 type, i32 listIndex, u32 mipLevels, u8 useColorKey,
                  i32 red, i32 green, i32 blue);
  // The same with key colour black (model textures).
  u32 LoadTextureFile(const char *folder, const char *name, i32 listIndex, u32 mipLevels, u8 useColorKey);

  // 1 and the entry when the list holds the name (any letter case), else 0.
  u32 FindTexture(const char *name, i32 listIndex, TextureEntry **entry);
  // Releases and removes the first entry whose name is exactly `name`.
  u32 ReleaseTexture(const char *name, i32 listIndex);
  // Releases and removes this very entry (found earlier by FindTexture).
  u32 ReleaseTextureEntry(TextureEntry *entry, i32 listIndex);
  void ReleaseTextureList(i32 listIndex);
  // Lists 0 and 1; list 2 empties as models are unloaded.
  void ReleaseAllTextures();

  // Before a device rebuild: every entry lets go of its device texture.
  void InvalidateTextures();
  // After it: every entry is loaded again from its file. Stops at the first failure.
  u32 ReloadTextures();

  // The entry's device texture, or none (handy for the 2D layer's look-ups).
  GfxTexture GetTexture(const char *name, i32 listIndex);
  u32 GetListLength(i32 listIndex) const;
  u32 GetTextureCount() const { return textureCount; }
  const std::list<TextureEntry> &GetList(i32 listIndex) const { return lists[ValidList(listIndex) ? listIndex : 0]; }

  static bool ValidList(i32 listIndex) { return listIndex >= 0 && listIndex < kListCount; }

 private:
  // Makes the device texture of an entry from its file.
  int CreateFromFile(TextureEntry *entry);

  GfxDevice *device = nullptr;
  std::list<TextureEntry> lists[kListCount];
  u32 textureCount = 0;
};
