// Meshes from text ".x" files.
//
// Our models are written in the text form of the ".x" format. This reader
// understands what they use: Frame (with FrameTransformMatrix, nested to any
// depth), Mesh, MeshNormals, MeshTextureCoords, MeshMaterialList, Material
// (inline or referenced by name) and TextureFilename. Templates and objects it
// does not know are skipped. Every frame's transform is applied and all
// meshes of a file become one mesh, as the game draws a model as one piece.
//
// The result is ready to draw: polygons are cut into triangles (a fan from
// their first corner, keeping the file's clockwise winding), faces are sorted
// by material so each material is one contiguous subset, and each vertex
// carries position, normal and one texture coordinate. A corner whose normal
// differs from the one its vertex already has gets a vertex of its own; a file
// without normals gets smooth normals averaged from the faces around each
// vertex.
//
// Every count and index in the file is checked before it is trusted; a broken
// file fails with a reason and never crashes the reader.
#pragma once
#include <string>
#include <vector>

#include "Platform/math.h"
#include "Platform/types.h"

// Position, normal, one texture coordinate: the drawn vertex layout.
struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  f32 u = 0, v = 0;
};
static_assert(sizeof(MeshVertex) == 32, "mesh vertices are 32 bytes");

struct MeshMaterial {
  f32 diffuse[4] = {1, 1, 1, 1};  // the file's face colour, red, green, blue, alpha
  f32 ambient[4] = {0, 0, 0, 0};
  f32 specular[4] = {0, 0, 0, 1};
  f32 emissive[4] = {0, 0, 0, 1};
  f32 power = 0;
  std::string textureFilename;  // empty when the material has no texture
};

// The faces drawn with one material.
struct MeshSubset {
  u32 attributeId = 0;  // the material's index
  u32 faceStart = 0;
  u32 faceCount = 0;
  u32 vertexStart = 0;  // smallest vertex index used
  u32 vertexCount = 0;  // span of vertex indices used
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<u32> indices;     // three per triangle, sorted by material
  std::vector<u32> attributes;  // the material of each triangle
  std::vector<MeshMaterial> materials;
  std::vector<MeshSubset> subsets;  // one per material, in material order

  u32 FaceCount() const { return u32(indices.size() / 3); }
};

// Files and meshes beyond these sizes are refused as broken.
constexpr size_t kMaxXFileBytes = size_t(64) << 20;
constexpr u32 kMaxMeshVertices = 1u << 20;
constexpr u32 kMaxMeshFaces = 1u << 20;

// Reads a text ".x" file. Returns 1 on success; on failure 0, an empty mesh,
// and *error (when given) says why.
int LoadXMesh(const char *gamePath, MeshData *out, std::string *error = nullptr);
// The same from text in memory.
int ParseXMesh(const char *text, size_t size, MeshData *out, std::string *error = nullptr);

// The smallest box holding every vertex (zero box for no vertices).
void ComputeBoundingBox(const MeshVertex *vertices, size_t count, Vec3 *boxMin, Vec3 *boxMax);
// Centre = the mean of the vertex positions, radius = the largest distance of
// a vertex from it.
void ComputeBoundingSphere(const MeshVertex *vertices, size_t count, Vec3 *center, f32 *radius);
