/*
 * Implements C3dObject's setup, lazy transform rebuild, culling and drawing. Init reads the
 * model's bounds, derives the collision spheres and adds the object to the model's users. Setters
 * only store a value and raise a changed bit. UpdateWorldMatrix turns those bits into matrices and
 * world-space spheres. IsInFrustum reads the world bounding sphere and Render reads the in-view
 * flag, so placement changes reach culling and drawing only after UpdateWorldMatrix has run. The
 * destructor takes back the registration Init made.
 */
#include "Engine/graphics/3dObject.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "Engine/graphics/ModelManager.h"
#include "Engine/util/Geometry.h"
#include "Platform/messagebox.h"

// Model vertices go to the device as they are.
static_assert(sizeof(MeshVertex) == sizeof(GfxVertexMesh) && offsetof(MeshVertex, normal) == offsetof(GfxVertexMesh, nx) &&
                  offsetof(MeshVertex, u) == offsetof(GfxVertexMesh, u),
              "mesh vertices are laid out as the device's mesh format");

// Takes this object off the model's users so that list keeps no pointer to a destroyed object;
// with no model attached there is nothing to remove.
C3dObject::~C3dObject() {
  if (!model) return;
  auto &users = model->users;
  users.erase(std::remove(users.begin(), users.end(), this), users.end());
}

// Resets placement, matrices, colours and flags before it looks the model up; when the model is
// missing it reports, returns 0 and attaches no model.
u32 C3dObject::Init(CmodelManager *modelManager, GfxDevice *dev, i32 list, const char *modelName,
                    const Vec3 &pos, const Vec3 &head, const Vec3 &scl) {
  models = modelManager;
  device = dev;
  listIndex = list;
  angleZ = angleY = angleX = 0;
  forward = Vec3(0, 0, 1);
  translationMatrix = scaleMatrix = rotationXMatrix = rotationYMatrix = rotationZMatrix = rotationMatrix =
      worldMatrix = Mat4::Identity();
  SetWireframeColor(1, 1, 1, 1);
  wireframeAlpha = 1.0f;
  flags = 0;
  // Run after flags is zeroed so their changed bits survive, and the first UpdateWorldMatrix
  // builds the scale, heading and position parts.
  SetRotation(head);
  SetPosition(pos);
  SetScale(scl);
  // A new object counts as in view until its first frustum test.
  flags |= kVisible | kInView;
  flags &= ~kWireframe;

  ModelEntry *entry = nullptr;
  if (!models || !models->FindModel(modelName, &entry)) {
    char text[160];
    std::snprintf(text, sizeof(text), "Could not init 3dObject because model %s was not found",
                  modelName ? modelName : "(null)");
    ShowMessageBox(text, "ERROR");
    return 0;
  }
  const MeshData &mesh = entry->sourceMesh;
  // Bounds come from the source mesh in model space and are not touched again by placement.
  ComputeBoundingBox(mesh.vertices.data(), mesh.vertices.size(), &boxMin, &boxMax);
  ComputeBoundingSphere(mesh.vertices.data(), mesh.vertices.size(), &sphereCenter, &sphereRadius);

  // Width along x and depth along z of the model-space box; height plays no part in the collision
  // spheres.
  const f32 w = boxMax.x - boxMin.x;
  const f32 d = boxMax.z - boxMin.z;
  if (w == d) {
    for (CollisionSphere &s : collisionSphereOffsets) s = {0, 0, 0, w / 2};
    flags |= kDeepAsWide;
  } else if (w > d) {
    // Example: width 4 and depth 2 give e = 1, so spheres of radius 1 sit at x = -1, 0 and 1 and
    // cover the 4 by 2 footprint end to end.
    const f32 e = w / 2 - d / 2;
    collisionSphereOffsets[0] = {e, 0, 0, d / 2};
    collisionSphereOffsets[1] = {-e, 0, 0, d / 2};
    collisionSphereOffsets[2] = {0, 0, 0, d / 2};
    flags &= ~kDeepAsWide;
  } else {
    const f32 e = d / 2 - w / 2;
    collisionSphereOffsets[0] = {0, 0, e, w / 2};
    collisionSphereOffsets[1] = {0, 0, -e, w / 2};
    collisionSphereOffsets[2] = {0, 0, 0, w / 2};
    flags |= kDeepAsWide;
  }
  for (int i = 0; i < 3; ++i) {
    const CollisionSphere &o = collisionSphereOffsets[i];
    // Distance from the model origin to each sphere centre, truncated to an integer; the middle
    // sphere's is 0.
    collisionSphereDistances[i] = i32(Vec3Length(Vec3(o.x, o.y, o.z)));
  }
  // Attached only on success, so a failed Init leaves the object off the users list.
  model = entry;
  model->users.push_back(this);
  return 1;
}

// Like the other placement setters, records the value and a changed bit; no matrix is built until
// UpdateWorldMatrix.
void C3dObject::SetAngleA(f32 a) {
  angleZ = a;
  flags |= kAngleZChanged;
}

void C3dObject::SetAngleB(f32 a) {
  angleY = a;
  flags |= kAngleYChanged;
}

void C3dObject::SetAngleC(f32 a) {
  angleX = a;
  flags |= kAngleXChanged;
}

void C3dObject::SetRotation(const Vec3 &h) {
  // A zero vector keeps the previous heading and raises no rebuild.
  if (h.x == 0 && h.y == 0 && h.z == 0) return;
  heading = h;
  flags |= kHeadingChanged;
}

void C3dObject::SetPosition(const Vec3 &p) {
  position = p;
  flags |= kPositionChanged;
}

void C3dObject::SetScale(const Vec3 &s) {
  scale = s;
  flags |= kScaleChanged;
}

// Any value other than 1 hides the object.
void C3dObject::SetVisible(u32 flag) {
  if (flag == 1) {
    flags |= kVisible;
  } else {
    flags &= ~kVisible;
  }
}

void C3dObject::SetWireframe(u32 flag) {
  if (flag == 1) {
    // Wireframe and translucent exclude each other: turning one on turns the other off.
    flags = (flags | kWireframe) & ~kTranslucent;
  } else {
    flags &= ~kWireframe;
  }
}

void C3dObject::SetTranslucent(u32 flag) {
  if (flag == 1) {
    flags = (flags | kTranslucent) & ~kWireframe;
  } else {
    flags &= ~kTranslucent;
  }
}

void C3dObject::SetWireframeColor(f32 r, f32 g, f32 b, f32 a) {
  wireframeColor[0] = r;
  wireframeColor[1] = g;
  wireframeColor[2] = b;
  wireframeColor[3] = a;
}

void C3dObject::GetWireframeColor(f32 out[4]) const { std::copy(wireframeColor, wireframeColor + 4, out); }

void C3dObject::SetTranslucentColor(f32 r, f32 g, f32 b, f32 a) {
  translucentColor[0] = r;
  translucentColor[1] = g;
  translucentColor[2] = b;
  translucentColor[3] = a;
}

void C3dObject::GetTranslucentColor(f32 out[4]) const { std::copy(translucentColor, translucentColor + 4, out); }

void C3dObject::UpdateWorldMatrix() {
  const u32 parts = kAngleXChanged | kAngleYChanged | kAngleZChanged | kHeadingChanged | kPositionChanged |
                    kScaleChanged | kRotationSet;
  // With nothing changed the call costs only this test, so it can run every frame.
  if (!(flags & parts)) return;
  flags &= ~kRotationSet;

  if (flags & kScaleChanged) scaleMatrix = MatrixScaling(scale.x, scale.y, scale.z);
  if (flags & kAngleXChanged) rotationXMatrix = MatrixRotationX(angleX);
  if (flags & kAngleYChanged) rotationYMatrix = MatrixRotationY(angleY);
  if (flags & kAngleZChanged) rotationZMatrix = MatrixRotationZ(angleZ);
  // When the heading and the Y angle both changed since the last update, the heading's yaw
  // overwrites the Y matrix. The yaw is the angle between forward (+z) and the heading, signed by
  // the y part of forward x heading: heading (1,0,0) gives +a quarter turn, (-1,0,0) minus a
  // quarter turn.
  if (flags & kHeadingChanged) {
    const f32 a[3] = {forward.x, forward.y, forward.z};
    const f32 b[3] = {heading.x, heading.y, heading.z};
    f32 yaw = f32(AngleBetween(a, b));
    if (forward.z * heading.x - heading.z * forward.x < 0) yaw = -yaw;
    rotationYMatrix = MatrixRotationY(yaw);
  }
  // With row vectors the X rotation applies first, then Y, then Z.
  if (flags & (kAngleXChanged | kAngleYChanged | kAngleZChanged | kHeadingChanged))
    rotationMatrix = rotationZMatrix * rotationYMatrix * rotationXMatrix;
  if (flags & kPositionChanged) translationMatrix = MatrixTranslation(position.x, position.y, position.z);
  // Each point is scaled, then rotated, then moved.
  worldMatrix = scaleMatrix * rotationMatrix * translationMatrix;
  flags &= ~(kAngleXChanged | kAngleYChanged | kAngleZChanged | kHeadingChanged | kPositionChanged | kScaleChanged);

  // Radii grow by the largest axis scale so the spheres still enclose an unevenly stretched model:
  // scale (1,3,2) triples them.
  const f32 largest = std::max(scale.x, std::max(scale.y, scale.z));
  worldSphereCenter = Vec3TransformCoord(sphereCenter, worldMatrix);
  worldSphereRadius = sphereRadius * largest;
  for (int i = 0; i < 3; ++i) {
    const CollisionSphere &o = collisionSphereOffsets[i];
    const Vec3 c = Vec3TransformCoord(Vec3(o.x, o.y, o.z), worldMatrix);
    collisionSpheres[i] = {c.x, c.y, c.z, o.radius * largest};
  }
}

u32 C3dObject::IsInFrustum(const Plane planes[6]) {
  for (int i = 0; i < 6; ++i) {
    // A signed distance below minus the radius puts the whole sphere outside that plane; a sphere
    // crossing a plane still counts as in view.
    if (PlaneDotCoord(planes[i], worldSphereCenter) < -worldSphereRadius) {
      flags &= ~kInView;
      return 0;
    }
  }
  flags |= kInView;
  return 1;
}

u32 C3dObject::GetBoundingSphere(u32 index, CollisionSphere *out) const {
  // The index is unsigned, so only 0, 1 and 2 pass.
  if (index > 2 || !out) return 0;
  *out = collisionSpheres[index];
  return 1;
}

u32 C3dObject::Render(const Mat4 &world, u8 pass1, u8 pass2) {
  // Hidden or culled objects, and those without a device or a drawable mesh, draw nothing and
  // return 0.
  if (!(flags & kVisible) || !(flags & kInView)) return 0;
  if (!device || !model || !model->drawMesh) return 0;
  const MeshData &mesh = *model->drawMesh;
  const u32 faces = mesh.FaceCount();
  const bool wire = (flags & kWireframe) != 0;
  const bool translucent = (flags & kTranslucent) != 0;
  // Wireframe and translucent objects draw only when pass2 is set; a plain object draws when
  // either pass flag is set.
  if (wire || translucent) {
    if (!pass2) return 0;
  } else if (!pass1 && !pass2) {
    return 0;
  }
  if (!device->SetTransform(GfxTransform::World, world)) return 0;
  if (wire || translucent) {
    device->SetRenderState(GfxRs::FillMode, u32(wire ? GfxFill::Wireframe : GfxFill::Solid));
    // Depth writes go off so objects drawn later behind this one still draw; the depth test is
    // left as it is.
    device->SetRenderState(GfxRs::ZWriteEnable, 0);
  }
  // Only subsets that have both a mesh subset and a material are drawn, so neither array is read
  // past its end.
  const u32 subsets = std::min<u32>(model->materialCount, u32(mesh.subsets.size()));
  for (u32 i = 0; i < subsets; ++i) {
    // The materials are the model's, shared by all its objects: a mode's
    // colour and alpha belong to this object and this draw only, or a faded
    // shield bubble would leave every hull of its model faded too.
    GfxMaterial material = model->materials[i];
    // Plain draws get a fixed mid-grey ambient; a mode replaces it with its own colour and puts
    // its alpha in diffuse.
    material.ambient.r = material.ambient.g = material.ambient.b = 0.5f;
    if (wire) {
      material.ambient.r = wireframeColor[0];
      material.ambient.g = wireframeColor[1];
      material.ambient.b = wireframeColor[2];
      material.diffuse.a = wireframeAlpha;
    } else if (translucent) {
      material.ambient.r = translucentColor[0];
      material.ambient.g = translucentColor[1];
      material.ambient.b = translucentColor[2];
      material.diffuse.a = translucentAlpha;
    }
    device->SetMaterial(material);
    GfxTexture texture;
    // Mode draws, and materials whose texture state is not 0, use a default GfxTexture.
    if (!wire && !translucent && model->materialTextureState[i] == 0) texture = model->texture;
    device->SetTexture(0, texture);
    const MeshSubset &s = mesh.subsets[i];
    // Three indices per triangle: faceStart 10 starts at index 30. Without a vertex buffer the
    // same range is drawn straight from the mesh's arrays.
    if (s.faceCount > 0 && model->vertexBuffer) {
      device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, model->vertexBuffer, model->indexBuffer,
                                   s.faceStart * 3, s.faceCount);
    } else if (s.faceCount > 0) {
      device->DrawIndexedPrimitiveUP(GfxPrimitive::TriangleList, GfxVertexFormat::PositionNormalTex,
                                     mesh.vertices.data(), u32(mesh.vertices.size()),
                                     mesh.indices.data() + size_t(s.faceStart) * 3, s.faceCount);
    }
    // Unbound after each subset so a texture never carries into the next draw.
    device->SetTexture(0, GfxTexture{});
  }
  if (wire || translucent) {
    // Later objects must find depth writes on and solid fill again.
    device->SetRenderState(GfxRs::ZWriteEnable, 1);
    device->SetRenderState(GfxRs::FillMode, u32(GfxFill::Solid));
  }
  // The whole mesh's face count, whatever number of subsets drew.
  return faces;
}
