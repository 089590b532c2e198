// CmodelManager: the loaded ".x" models, each loaded once and shared.
//
// A model list file names exactly the models a scene needs; applying one
// loads the new ones, keeps those already loaded and unloads the rest. Each
// model's textured materials share one texture of texture list 2 (folder
// "ModelTextures"), whose names must begin with "base"; the model holds one
// reference on it, however many materials use it.
//
// 3D objects placed from a model point at it. When a model is unloaded while
// objects still use it, they are told and draw nothing from then on, rather
// than reading a mesh that is gone.
//
// While the manager has a device, every model's mesh also lives in a vertex
// and an index buffer of it, made once when the model is loaded (or the
// device comes), so drawing hands the device no geometry.
#pragma once
#include <list>
#include <vector>

#include "Platform/gfx/device.h"
#include "Platform/mesh/xmesh.h"
#include "Platform/types.h"

class C3dObject;
class CtextureManager;

struct ModelEntry {
  char path[64] = {};  // folder, "root" = none
  char name[64] = {};  // the ".x" file name, also the model's name
  MeshData sourceMesh;
  // What is drawn: the loaded mesh, or null while the device is being rebuilt.
  const MeshData *drawMesh = nullptr;
  std::vector<GfxMaterial> materials;         // one per subset
  std::vector<i32> materialTextureState;      // -1 no texture, 0 the model's texture
  u32 materialCount = 0;
  GfxTexture texture;                         // from texture list 2, or none
  char textureName[64] = "none";
  u8 unusedByList = 0;
  std::vector<C3dObject *> users;             // objects placed from this model
  // The mesh on the device; none without a device or when it did not fit.
  GfxVertexBuffer vertexBuffer;
  GfxIndexBuffer indexBuffer;
};

class CmodelManager {
 public:
  explicit CmodelManager(CtextureManager *textures);
  // The device the meshes are put on (null: none); the buffers of every
  // loaded model are made on it. Let go of them first (ReleaseModelMeshes)
  // before the device goes.
  void SetDevice(GfxDevice *device);
  ~CmodelManager();
  CmodelManager(const CmodelManager &) = delete;
  CmodelManager &operator=(const CmodelManager &) = delete;

  // Applies a model list file: afterwards exactly its models are loaded.
  u32 LoadModelList(const char *path);
  // Loads "folder/name" (or "name" when the folder is "root"); 1 when loaded already.
  u32 LoadModel(const char *folder, const char *name);
  // 1 and the entry when a model of that name (any letter case) is loaded.
  u32 FindModel(const char *name, ModelEntry **entry);
  // Every model, or with onlyFlagged 1 those the last model list did not name.
  void UnloadModels(u8 onlyFlagged);
  u32 UnloadModel(const char *name);
  // Gives back the model's texture reference (the texture goes with its last user).
  void ReleaseModelTextures(ModelEntry *model);
  // Puts `texture` (an off-screen picture) on the model's first material.
  u32 SetModelTexture(const char *modelName, u32 slot, GfxTexture texture);

  // Device rebuild: meshes (and their buffers) are let go of, then taken
  // again with the textures' new device objects.
  void ReleaseModelMeshes();
  u32 RestoreModels();

  u32 GetModelCount() const { return modelCount; }
  const std::list<ModelEntry> &GetModels() const { return models; }

 private:
  void Unload(std::list<ModelEntry>::iterator it);
  void CreateBuffers(ModelEntry &m);
  void ReleaseBuffers(ModelEntry &m);

  CtextureManager *textures;
  GfxDevice *device = nullptr;
  std::list<ModelEntry> models;
  u32 modelCount = 0;
};
