/*
 * Loads picture files into device textures and keeps them as named entries in three std::list
 * tables. A texture list file is read block by block with ClistFileReader, and each block goes
 * through LoadTexture and then CreateFromFile. textureCount rises and falls with every push and
 * erase, so it always equals the sum of the list sizes. std::list keeps the address of every entry
 * stable while other entries come and go, so pointers from FindTexture stay usable. SetDevice must
 * come before loading, because every load fails without a device. Across a rebuild,
 * InvalidateTextures drops the handles and ReloadTextures makes them again from the stored folder
 * and name.
 */
#include "Engine/graphics/TextureManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "Engine/graphics/ListFileReader.h"
#include "Platform/files.h"
#include "Platform/gfx/texels.h"
#include "Platform/messagebox.h"

namespace {

// Formats one string argument into a 512-byte buffer, cutting longer text, then shows it in a
// message box.
void ShowError(const char *format, const char *arg) {
  char text[512];
  std::snprintf(text, sizeof(text), format, arg);
  ShowMessageBox(text, "ERROR");
}

// The test is strictly less than the field size so the terminator still fits: a 64-byte field
// takes at most 63 characters. A null string fails.
bool Fits(const char *s, size_t field) { return s && std::strlen(s) < field; }

std::string BuildPath(const char *folder, const char *name) {
  // The folder "root", in any letter case, means the name alone is the path.
  if (strcasecmp(folder, "root") == 0) return name;
  return std::string(folder) + "/" + name;
}

// Text that does not start with a number gives 0.
i32 ToInt(const std::string &value) { return i32(std::strtol(value.c_str(), nullptr, 10)); }

// 300 becomes 255 and -5 becomes 0.
u8 ClampByte(i32 v) { return u8(std::clamp(v, 0, 255)); }

}  // namespace

// The device may already be gone when the manager goes: its textures go with it.
CtextureManager::~CtextureManager() = default;

// Returns 0 and leaves the entry untouched when there is no device, when the file cannot be read,
// or when the device cannot create, write or mip the texture.
int CtextureManager::CreateFromFile(TextureEntry *entry) {
  if (!device) return 0;
  const std::string path = BuildPath(entry->folder, entry->name);
  Image image;
  ImageFileFormat fileFormat = ImageFileFormat::Png;
  if (!LoadImageFile(path.c_str(), &image, &fileFormat)) return 0;

  // The device keeps A8R8G8B8 texels: one u32 0xAARRGGBB each.
  std::vector<u32> argb(size_t(image.width) * image.height);
  for (size_t i = 0; i < argb.size(); ++i) {
    const u8 *p = &image.pixels[i * 4];
    // Image pixels are four bytes in red, green, blue, alpha order. The bytes 0x11, 0x22, 0x33,
    // 0x44 become 0x44112233.
    argb[i] = u32(p[3]) << 24 | u32(p[0]) << 16 | u32(p[1]) << 8 | u32(p[2]);
  }
  if (entry->useColorKey) {
    // The key is built with alpha 0xFF, so it is compared as an opaque colour.
    const u32 key = 0xFF000000u | u32(entry->colorKey[0]) << 16 | u32(entry->colorKey[1]) << 8 | entry->colorKey[2];
    GfxApplyColorKey(argb.data(), u32(argb.size()), key);
  }
  GfxTexture texture = device->CreateTexture(image.width, image.height, entry->mipLevels, GfxFormat::A8R8G8B8);
  if (!texture) return 0;
  if (!device->WriteTexture(texture, 0, argb.data(), 0) || !device->GenerateMipLevels(texture)) {
    // The texture is released here so that a failed write or mip step holds no device texture.
    device->ReleaseTexture(texture);
    return 0;
  }
  entry->texture = texture;
  entry->imageInfo.width = image.width;
  entry->imageInfo.height = image.height;
  entry->imageInfo.depth = 1;
  // Records the levels the device reports, which can differ from the count asked for (0 asks for
  // the full chain).
  entry->imageInfo.mipLevels = device->GetTextureLevels(texture);
  entry->imageInfo.format = GfxFormat::A8R8G8B8;
  entry->imageInfo.fileFormat = fileFormat;
  return 1;
}

u32 CtextureManager::LoadTexture(const char *folder, const char *name, i32 type, i32 listIndex, u32 mipLevels,
                                 u8 useColorKey, i32 red, i32 green, i32 blue) {
  if (!ValidList(listIndex) || !name || !folder) return 0;
  // The message names the texture even when it is the folder that is too long.
  if (!Fits(name, sizeof(TextureEntry::name)) || !Fits(folder, sizeof(TextureEntry::folder))) {
    ShowError("Texture name or folder longer than 63 characters = %s", name);
    return 0;
  }
  TextureEntry *existing = nullptr;
  // An existing name, compared in any letter case, returns 1 at once and keeps the old entry's
  // settings.
  if (FindTexture(name, listIndex, &existing)) return 1;

  TextureEntry entry;
  std::snprintf(entry.folder, sizeof(entry.folder), "%s", folder);
  std::snprintf(entry.name, sizeof(entry.name), "%s", name);
  entry.type = type;
  entry.mipLevels = mipLevels;
  // Only exactly 1 turns the key on; any other value leaves colorKey all zero.
  entry.useColorKey = useColorKey == 1 ? 1 : 0;
  if (entry.useColorKey) {
    entry.colorKey[0] = ClampByte(red);
    entry.colorKey[1] = ClampByte(green);
    entry.colorKey[2] = ClampByte(blue);
    entry.colorKey[3] = 255;
  }
  // The entry is only stored once its texture exists, so a failed load adds nothing to the list or
  // the count.
  if (!CreateFromFile(&entry)) return 0;
  lists[listIndex].push_back(entry);
  ++textureCount;
  return 1;
}

u32 CtextureManager::LoadTextureFile(const char *folder, const char *name, i32 listIndex, u32 mipLevels,
                                     u8 useColorKey) {
  return LoadTexture(folder, name, 0, listIndex, mipLevels, useColorKey, 0, 0, 0);
}

u32 CtextureManager::LoadTextureList(const char *path, i32 listIndex) {
  if (!ValidList(listIndex) || !path) return 0;
  FileHandle file = OpenFileHandle(path, "r");
  if (!file) {
    ShowError("Could not open file %s", path);
    return 0;
  }
  ClistFileReader reader(file.get());
  std::string word, key, value;
  for (;;) {
    const int r = reader.ReadWord(&word);
    // End of file outside a block is a normal end and returns 1.
    if (r == 0) return 1;
    if (r < 0) {
      ShowMessageBox("Problems Reading from texture list file", "ERROR");
      return 0;
    }
    // Words outside a <texture> block are skipped.
    if (!ClistFileReader::Same(word, "<texture>")) continue;

    std::string folder, name;
    i32 type = 0, red = 0, green = 0, blue = 0;
    u32 mipLevels = 0;
    u8 useColorKey = 0;
    bool hasType = false, atEnd = false;
    for (;;) {
      const int n = reader.ReadPair(&key, &value);
      if (n == 0) {
        atEnd = true;
        break;
      }
      if (n < 0) {
        ShowMessageBox("Problems Reading from texture list file", "ERROR");
        return 0;
      }
      if (ClistFileReader::Same(key, "</texture>")) break;
      // A key without a value is ignored.
      if (n < 2) continue;
      if (ClistFileReader::Same(key, "path")) {
        folder = value;
      } else if (ClistFileReader::Same(key, "name")) {
        name = value;
      } else if (ClistFileReader::Same(key, "type")) {
        type = ToInt(value);
        hasType = true;
      } else if (ClistFileReader::Same(key, "nummipmaps")) {
        // A negative count is clamped to 0, which asks for the full chain.
        mipLevels = u32(std::max(0, ToInt(value)));
      } else if (ClistFileReader::Same(key, "usecolorkey")) {
        useColorKey = ToInt(value) == 1 ? 1 : 0;
      } else if (ClistFileReader::Same(key, "red")) {
        red = ToInt(value);
      } else if (ClistFileReader::Same(key, "green")) {
        green = ToInt(value);
      } else if (ClistFileReader::Same(key, "blue")) {
        blue = ToInt(value);
      }
    }
    // A block without a type, or one that fails to load, is reported and skipped, and reading goes
    // on.
    if (!hasType) {
      ShowError("Type of texture was not especified for texture = %s", name.c_str());
    } else if (!LoadTexture(folder.c_str(), name.c_str(), type, listIndex, mipLevels, useColorKey, red, green,
                            blue)) {
      ShowError("Could not Load Texture = %s", name.c_str());
    }
    // The file ended inside the block; that block is still loaded above before returning 1.
    if (atEnd) return 1;
  }
}

u32 CtextureManager::FindTexture(const char *name, i32 listIndex, TextureEntry **entry) {
  if (!ValidList(listIndex) || !name) return 0;
  for (TextureEntry &e : lists[listIndex]) {
    // The first match in list order wins; on a miss *entry is left as it was.
    if (strcasecmp(e.name, name) == 0) {
      if (entry) *entry = &e;
      return 1;
    }
  }
  return 0;
}

GfxTexture CtextureManager::GetTexture(const char *name, i32 listIndex) {
  TextureEntry *entry = nullptr;
  return FindTexture(name, listIndex, &entry) ? entry->texture : GfxTexture{};
}

u32 CtextureManager::ReleaseTexture(const char *name, i32 listIndex) {
  if (!ValidList(listIndex) || !name) return 0;
  for (TextureEntry &e : lists[listIndex]) {
    // The name is compared exactly, so "Sky" is found by FindTexture("sky") but not released by
    // this call.
    if (std::strcmp(e.name, name) == 0) return ReleaseTextureEntry(&e, listIndex);
  }
  return 0;
}

u32 CtextureManager::ReleaseTextureEntry(TextureEntry *entry, i32 listIndex) {
  if (!ValidList(listIndex) || !entry) return 0;
  std::list<TextureEntry> &list = lists[listIndex];
  for (auto it = list.begin(); it != list.end(); ++it) {
    // Entries are matched by address, so an entry from another list is not found and 0 is
    // returned.
    if (&*it != entry) continue;
    // Without a device the entry is still erased and counted down.
    if (device && it->texture) device->ReleaseTexture(it->texture);
    list.erase(it);
    --textureCount;
    return 1;
  }
  return 0;
}

void CtextureManager::ReleaseTextureList(i32 listIndex) {
  if (!ValidList(listIndex)) return;
  for (TextureEntry &e : lists[listIndex]) {
    if (device && e.texture) device->ReleaseTexture(e.texture);
  }
  // The size is subtracted before the clear so the count stays in step.
  textureCount -= u32(lists[listIndex].size());
  lists[listIndex].clear();
}

void CtextureManager::ReleaseAllTextures() {
  ReleaseTextureList(0);
  ReleaseTextureList(1);
}

void CtextureManager::InvalidateTextures() {
  for (std::list<TextureEntry> &list : lists) {
    for (TextureEntry &e : list) {
      if (device && e.texture) device->ReleaseTexture(e.texture);
      // The handle is reset so a later release does not hand the same texture back twice; entries
      // and the count stay as they are.
      e.texture = GfxTexture{};
    }
  }
}

u32 CtextureManager::ReloadTextures() {
  for (std::list<TextureEntry> &list : lists) {
    for (TextureEntry &e : list) {
      // Entries before the failing one keep their new textures, and it and all after it keep empty
      // handles.
      if (!CreateFromFile(&e)) return 0;
    }
  }
  return 1;
}

u32 CtextureManager::GetListLength(i32 listIndex) const {
  return ValidList(listIndex) ? u32(lists[listIndex].size()) : 0;
}
