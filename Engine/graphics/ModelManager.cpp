/*
 * Loads ".x" meshes once by name into a std::list of entries and manages their device buffers,
 * material colours and one shared model texture from texture list 2. LoadModelList marks every
 * entry, clears the mark on each model the list names, loads the missing ones and then unloads
 * whatever is still marked. Unload releases the texture reference and the buffers, then detaches
 * every user object before erasing the entry. ReleaseModelMeshes and RestoreModels wrap a device
 * rebuild: draw meshes and buffers go first, then come back, and texture handles are fetched again
 * from the texture manager.
 */
#include "Engine/graphics/ModelManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "Engine/graphics/3dObject.h"
#include "Engine/graphics/ListFileReader.h"
#include "Engine/graphics/TextureManager.h"
#include "Platform/files.h"
#include "Platform/messagebox.h"

namespace {

constexpr i32 kModelTextureList = 2;
constexpr const char *kModelTextureFolder = "ModelTextures";

// Every format gets two string arguments, and the second defaults to "", so one-%s messages stay
// well-formed.
void ShowError(const char *format, const char *a, const char *b = "") {
  char text[512];
  std::snprintf(text, sizeof(text), format, a, b);
  ShowMessageBox(text, "ERROR");
}

// The string must leave room for the terminator: a 63-character name fits a 64-byte field, and a
// 64-character name does not.
bool Fits(const char *s, size_t field) { return s && std::strlen(s) < field; }

GfxColorValue Color(const f32 c[4]) { return GfxColorValue{c[0], c[1], c[2], c[3]}; }

}  // namespace

CmodelManager::CmodelManager(CtextureManager *textures) : textures(textures) {}

void CmodelManager::SetDevice(GfxDevice *newDevice) {
  device = newDevice;
  // CreateBuffers skips models that already hold buffers, and it does nothing at all when the
  // device is null.
  for (ModelEntry &m : models) CreateBuffers(m);
}

void CmodelManager::CreateBuffers(ModelEntry &m) {
  // A model with no vertices or no indices never gets buffers and is drawn from its mesh.
  if (!device || m.vertexBuffer) return;
  const MeshData &mesh = m.sourceMesh;
  if (mesh.vertices.empty() || mesh.indices.empty()) return;
  GfxVertexBuffer vb = device->CreateVertexBuffer(GfxVertexFormat::PositionNormalTex, u32(mesh.vertices.size()));
  GfxIndexBuffer ib = device->CreateIndexBuffer(u32(mesh.indices.size()));
  // Only buffers that were created are locked, so a failed create shows up below as a null
  // pointer.
  void *vertices = vb ? device->LockVertexBuffer(vb, false) : nullptr;
  u32 *indices = ib ? device->LockIndexBuffer(ib) : nullptr;
  if (vertices) {
    std::memcpy(vertices, mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
    device->UnlockVertexBuffer(vb);
  }
  if (indices) {
    std::memcpy(indices, mesh.indices.data(), mesh.indices.size() * sizeof(u32));
    device->UnlockIndexBuffer(ib);
  }
  if (!vertices || !indices) {
    // Drawn from the mesh itself instead.
    if (vb) device->ReleaseVertexBuffer(vb);
    if (ib) device->ReleaseIndexBuffer(ib);
    return;
  }
  m.vertexBuffer = vb;
  m.indexBuffer = ib;
}

void CmodelManager::ReleaseBuffers(ModelEntry &m) {
  if (device) {
    if (m.vertexBuffer) device->ReleaseVertexBuffer(m.vertexBuffer);
    if (m.indexBuffer) device->ReleaseIndexBuffer(m.indexBuffer);
  }
  // The handles are cleared even without a device, so a later CreateBuffers builds new ones.
  m.vertexBuffer = GfxVertexBuffer{};
  m.indexBuffer = GfxIndexBuffer{};
}

// Unloading every model here also detaches every object still using one.
CmodelManager::~CmodelManager() { UnloadModels(0); }

u32 CmodelManager::FindModel(const char *name, ModelEntry **entry) {
  if (!name) return 0;
  for (ModelEntry &m : models) {
    if (strcasecmp(m.name, name) == 0) {
      if (entry) *entry = &m;
      return 1;
    }
  }
  return 0;
}

u32 CmodelManager::LoadModel(const char *folder, const char *name) {
  if (!folder || !name) return 0;
  // A model with the same name loaded from a different folder still counts as loaded.
  if (FindModel(name, nullptr)) return 1;
  if (!Fits(name, sizeof(ModelEntry::name)) || !Fits(folder, sizeof(ModelEntry::path))) {
    ShowError("Model =%s could not be loaded", name);
    return 0;
  }
  const std::string file = strcasecmp(folder, "root") == 0 ? std::string(name) : std::string(folder) + "/" + name;

  // Built in place so the mesh the entry draws stays where it is.
  models.emplace_back();
  // The list keeps element addresses fixed, so drawMesh and the users' pointers stay valid while
  // other entries come and go. The iterator lets a failed load erase just this entry.
  auto it = std::prev(models.end());
  ModelEntry &m = *it;
  std::snprintf(m.path, sizeof(m.path), "%s", folder);
  std::snprintf(m.name, sizeof(m.name), "%s", name);
  // On failure the entry is erased before modelCount changes, so the count only ever reflects
  // fully loaded models.
  if (!LoadXMesh(file.c_str(), &m.sourceMesh)) {
    models.erase(it);
    ShowError("Model =%s could not be loaded", name);
    return 0;
  }
  m.drawMesh = &m.sourceMesh;
  m.materialCount = u32(m.sourceMesh.materials.size());
  m.materials.resize(m.materialCount);
  // Every material starts untextured (-1); the loop marks the textured ones.
  m.materialTextureState.assign(m.materialCount, -1);

  for (u32 i = 0; i < m.materialCount; ++i) {
    const MeshMaterial &src = m.sourceMesh.materials[i];
    GfxMaterial &dst = m.materials[i];
    dst.diffuse = Color(src.diffuse);
    dst.ambient = Color(src.ambient);
    dst.specular = Color(src.specular);
    dst.emissive = Color(src.emissive);
    dst.power = src.power;
    if (src.textureFilename.empty()) continue;

    const char *texName = src.textureFilename.c_str();
    // The prefix test ignores case, so "BaseRock" passes and "rock" fails the whole model. The
    // reference taken for an earlier material is released before the entry goes.
    if (strncasecmp(texName, "base", 4) != 0) {
      ShowError("Texture = %s is not a valid texture for a our models", texName);
      ReleaseModelTextures(&m);
      models.erase(it);
      return 0;
    }
    // Several materials may name the model's texture: it is referenced once.
    if (strcasecmp(m.textureName, texName) != 0) {
      TextureEntry *tex = nullptr;
      // The texture is looked up first and loaded from "ModelTextures" only when missing. Then it
      // is looked up again to obtain its entry.
      if (!textures->FindTexture(texName, kModelTextureList, &tex)) {
        if (!textures->LoadTextureFile(kModelTextureFolder, texName, kModelTextureList, 0, 0)) {
          ShowError("Could not Load texture = %s , for model = %s", texName, name);
          ReleaseModelTextures(&m);
          models.erase(it);
          return 0;
        }
        if (!textures->FindTexture(texName, kModelTextureList, &tex)) {
          ShowError("Could Not find Texture =%s , Right After we just created it", texName);
          ReleaseModelTextures(&m);
          models.erase(it);
          return 0;
        }
      }
      ReleaseModelTextures(&m);  // a model shows one texture: the last one named
      ++tex->refCount;
      m.texture = tex->texture;
      std::snprintf(m.textureName, sizeof(m.textureName), "%s", tex->name);
    }
    // Every textured material points at the one model texture, including those whose name repeats
    // an earlier one.
    m.materialTextureState[i] = 0;
  }
  // Buffers are made now when a device is set; otherwise SetDevice makes them later.
  CreateBuffers(m);
  ++modelCount;
  return 1;
}

void CmodelManager::ReleaseModelTextures(ModelEntry *model) {
  // "none" means no reference is held. "offscreen" textures come from SetModelTexture and are not
  // counted, so only their handle is cleared.
  if (!model || std::strcmp(model->textureName, "none") == 0) return;
  if (std::strcmp(model->textureName, "offscreen") != 0) {
    TextureEntry *tex = nullptr;
    if (!textures->FindTexture(model->textureName, kModelTextureList, &tex)) {
      ShowError("Could not find the texture %s when unloading model %s ", model->textureName, model->name);
      return;
    }
    if (tex->refCount > 0) --tex->refCount;
    // When the count reaches zero, the entry is released from texture list 2.
    if (tex->refCount == 0) textures->ReleaseTextureEntry(tex, kModelTextureList);
  }
  model->texture = GfxTexture{};
  std::snprintf(model->textureName, sizeof(model->textureName), "none");
}

void CmodelManager::Unload(std::list<ModelEntry>::iterator it) {
  ReleaseModelTextures(&*it);
  ReleaseBuffers(*it);
  // Users are detached before the erase, so no object keeps a pointer into the freed entry.
  for (C3dObject *user : it->users) user->DetachModel();
  it->users.clear();
  models.erase(it);
  --modelCount;
}

void CmodelManager::UnloadModels(u8 onlyFlagged) {
  for (auto it = models.begin(); it != models.end();) {
    // The next iterator is taken first because Unload erases it.
    auto next = std::next(it);
    if (!onlyFlagged || it->unusedByList) Unload(it);
    it = next;
  }
}

u32 CmodelManager::UnloadModel(const char *name) {
  if (!name) return 0;
  // Only the first match is unloaded; LoadModel's duplicate check keeps names unique.
  for (auto it = models.begin(); it != models.end(); ++it) {
    if (strcasecmp(it->name, name) == 0) {
      Unload(it);
      return 1;
    }
  }
  return 0;
}

u32 CmodelManager::SetModelTexture(const char *modelName, u32 /*slot*/, GfxTexture texture) {
  ModelEntry *m = nullptr;
  if (!FindModel(modelName, &m)) {
    ShowMessageBox("Texture Could not be set model not found", "ERROR");
    return 0;
  }
  // The old reference goes first. The new texture gets no reference count, and the "offscreen"
  // name keeps ReleaseModelTextures from looking it up.
  ReleaseModelTextures(m);
  m->texture = texture;
  std::snprintf(m->textureName, sizeof(m->textureName), "offscreen");
  if (m->materialCount > 0) m->materialTextureState[0] = 0;
  return 1;
}

u32 CmodelManager::LoadModelList(const char *path) {
  if (!path) return 0;
  FileHandle file = OpenFileHandle(path, "r");
  if (!file) {
    ShowError("Could not open file %s", path);
    return 0;
  }
  // Each entry stays marked unless the list names it; the marks are acted on only after the whole
  // file is read.
  for (ModelEntry &m : models) m.unusedByList = 1;

  ClistFileReader reader(file.get());
  std::string word, key, value;
  for (;;) {
    int r = reader.ReadWord(&word);
    if (r == 0) break;
    if (r < 0) {
      ShowError("Error reading from %s file ", path);
      // Nothing is unloaded after a failed read; the marks must not linger either.
      for (ModelEntry &m : models) m.unusedByList = 0;
      return 0;
    }
    // Words outside <model> blocks are skipped.
    if (!ClistFileReader::Same(word, "<model>")) continue;

    std::string folder, name;
    bool hasPath = false, hasName = false, atEnd = false;
    for (;;) {
      const int n = reader.ReadPair(&key, &value);
      // If the file ends inside a block, the pairs collected so far are still used, and then the
      // outer loop ends.
      if (n == 0) {
        atEnd = true;
        break;
      }
      if (n < 0) {
        ShowError("Error reading from %s file ", path);
        for (ModelEntry &m : models) m.unusedByList = 0;
        return 0;
      }
      if (ClistFileReader::Same(key, "</model>")) break;
      // Lone words other than the closing tag are skipped; unknown keys are ignored, and for a
      // repeated key the last value wins.
      if (n < 2) continue;
      if (ClistFileReader::Same(key, "path")) {
        folder = value;
        hasPath = true;
      } else if (ClistFileReader::Same(key, "name")) {
        name = value;
        hasName = true;
      }
    }
    ModelEntry *loaded = nullptr;
    if (!hasPath) {
      ShowMessageBox("Model Path not specified in model list file", "ERROR");
    } else if (!hasName) {
      ShowMessageBox("Model name not specified in model list file", "ERROR");
    } else if (FindModel(name.c_str(), &loaded)) {
      // An already loaded model is kept by clearing its mark, wherever it was loaded from.
      loaded->unusedByList = 0;
    } else if (!LoadModel(folder.c_str(), name.c_str())) {
      ShowError("Could not load %s with Path = %s ", name.c_str(), folder.c_str());
    }
    if (atEnd) break;
  }
  // Models that failed to load are simply not present, and only the marked leftovers are removed.
  UnloadModels(1);
  return 1;
}

void CmodelManager::ReleaseModelMeshes() {
  for (ModelEntry &m : models) {
    // A null drawMesh tells drawing code there is nothing to draw until RestoreModels.
    m.drawMesh = nullptr;
    ReleaseBuffers(m);
  }
}

u32 CmodelManager::RestoreModels() {
  for (ModelEntry &m : models) {
    m.drawMesh = &m.sourceMesh;
    CreateBuffers(m);
    if (std::strcmp(m.textureName, "none") == 0) continue;
    TextureEntry *tex = nullptr;
    // Textures are looked up again because the texture manager holds new device objects after a
    // rebuild. A failed lookup leaves the old handle and moves on.
    if (!textures->FindTexture(m.textureName, kModelTextureList, &tex)) {
      ShowError("Could not restore Texture %s", m.textureName);
      continue;
    }
    m.texture = tex->texture;
  }
  return 1;
}
