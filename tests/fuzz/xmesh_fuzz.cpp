// libFuzzer target for the text ".x" reader: any bytes must give a mesh whose
// indices and subsets stay inside it, or a failure with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Platform/mesh/xmesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MeshData mesh;
  std::string error;
  if (!ParseXMesh(reinterpret_cast<const char *>(data), size, &mesh, &error)) {
    if (error.empty() || !mesh.vertices.empty()) std::abort();
    return 0;
  }
  if (mesh.indices.size() != size_t(mesh.FaceCount()) * 3 || mesh.attributes.size() != mesh.FaceCount()) std::abort();
  for (u32 index : mesh.indices)
    if (index >= mesh.vertices.size()) std::abort();
  if (mesh.subsets.size() != mesh.materials.size()) std::abort();
  for (const MeshSubset &s : mesh.subsets)
    if (size_t(s.faceStart) + s.faceCount > mesh.FaceCount()) std::abort();
  return 0;
}
