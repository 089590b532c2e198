// C3dObject: one placed, turned and scaled instance of a model.
//
// The world matrix is scale x rotation x translation (row vectors), the
// rotation being Z x Y x X. The Y rotation comes from whichever changed last:
// the Y angle, or the heading (the signed angle between +z and the heading in
// the ground plane). Setters only mark what changed; UpdateWorldMatrix
// rebuilds the parts that did, then the bounding sphere and the three
// collision spheres in the world.
//
// The collision spheres line up along the model's longer ground axis: a model
// wider than deep gets three spheres across x, one deeper than wide three
// along z, each as thick as the shorter side; a square one three at its
// origin. The collision code reads them with GetBoundingSphere.
//
// Render modes: A draws the model as coloured wireframe, B as a single
// translucent colour; both draw without writing depth and leave the device's
// fill mode and depth writes as they found them (solid, on). A mode's colour
// and alpha go into a copy of the model's materials for that draw only: the
// model and its other objects keep their own look.
//
// Objects keep their address for life: the object lists never move them.
#pragma once
#include "Platform/gfx/device.h"
#include "Platform/math.h"
#include "Platform/types.h"

class CmodelManager;
struct ModelEntry;

struct CollisionSphere {
  f32 x = 0, y = 0, z = 0, radius = 0;
};

class C3dObject {
 public:
  // Bits of `flags`.
  static constexpr u32 kAngleXChanged = 1;
  static constexpr u32 kAngleYChanged = 2;
  static constexpr u32 kAngleZChanged = 4;
  static constexpr u32 kHeadingChanged = 8;
  static constexpr u32 kPositionChanged = 16;
  static constexpr u32 kScaleChanged = 32;
  static constexpr u32 kInView = 64;
  static constexpr u32 kVisible = 128;
  static constexpr u32 kDeepAsWide = 0x200;  // depth extent at least the width extent
  static constexpr u32 kWireframe = 0x400;   // render mode A
  static constexpr u32 kTranslucent = 0x800; // render mode B
  static constexpr u32 kRotationSet = 0x1000;

  C3dObject() = default;
  ~C3dObject();
  C3dObject(const C3dObject &) = delete;
  C3dObject &operator=(const C3dObject &) = delete;

  // Places the object: the model must be loaded ("Could not init 3dObject
  // because model %s was not found" otherwise). listIndex -1 is standalone.
  u32 Init(CmodelManager *models, GfxDevice *device, i32 listIndex, const char *modelName, const Vec3 &position,
           const Vec3 &heading, const Vec3 &scale);

  // ---- Placement (each marks its part changed) -----------------------------
  void SetAngleA(f32 angleZ);
  void SetAngleB(f32 angleY);
  void SetAngleC(f32 angleX);
  // The facing direction. A zero heading has no direction and is ignored.
  void SetRotation(const Vec3 &heading);
  void SetPosition(const Vec3 &position);
  void SetScale(const Vec3 &scale);
  Vec3 GetPosition() const { return position; }
  Vec3 GetRotation() const { return heading; }
  Vec3 GetScale() const { return scale; }

  void UpdateWorldMatrix();
  const Mat4 &GetWorldMatrix() const { return worldMatrix; }

  // ---- Visibility ---------------------------------------------------------
  void SetVisible(u32 flag);  // only 1 shows
  u32 IsVisible() const { return (flags & kVisible) ? 1 : 0; }
  u32 IsInView() const { return (flags & kInView) ? 1 : 0; }
  // Sets the in-view flag when the world bounding sphere is inside all six planes.
  u32 IsInFrustum(const Plane planes[6]);

  // ---- Render modes -------------------------------------------------------
  void SetWireframe(u32 flag);
  void SetWireframeColor(f32 r, f32 g, f32 b, f32 a);
  void SetWireframeAlpha(f32 alpha) { wireframeAlpha = alpha; }
  void GetWireframeColor(f32 out[4]) const;
  f32 GetWireframeAlpha() const { return wireframeAlpha; }
  void SetTranslucent(u32 flag);
  void SetTranslucentColor(f32 r, f32 g, f32 b, f32 a);
  void SetTranslucentAlpha(f32 alpha) { translucentAlpha = alpha; }
  void GetTranslucentColor(f32 out[4]) const;
  f32 GetTranslucentAlpha() const { return translucentAlpha; }
  void ClearRenderMode() { flags &= ~(kWireframe | kTranslucent); }

  // ---- Bounds -------------------------------------------------------------
  // Collision sphere 0..2 in the world; 0 for another index.
  u32 GetBoundingSphere(u32 index, CollisionSphere *out) const;
  const CollisionSphere &GetCollisionSphereOffset(u32 index) const { return collisionSphereOffsets[index % 3]; }
  Vec3 GetBoxMin() const { return boxMin; }
  Vec3 GetBoxMax() const { return boxMax; }
  Vec3 GetSphereCenter() const { return sphereCenter; }
  f32 GetSphereRadius() const { return sphereRadius; }
  Vec3 GetWorldSphereCenter() const { return worldSphereCenter; }
  f32 GetWorldSphereRadius() const { return worldSphereRadius; }

  // ---- Drawing ------------------------------------------------------------
  // Draws the model with `world` as its world matrix. Pass 1 draws plain
  // objects, pass 2 every object; returns the faces drawn (0 for none).
  u32 Render(const Mat4 &world, u8 pass1, u8 pass2);
  u32 RenderAt(u8 pass1, u8 pass2) { return Render(worldMatrix, pass1, pass2); }

  // Device rebuild.
  void DropDevice() { device = nullptr; }
  void RestoreDevice(GfxDevice *newDevice) { device = newDevice; }
  // The model is being unloaded: from now on the object draws nothing.
  void DetachModel() { model = nullptr; }

  u32 GetFlags() const { return flags; }
  i32 GetListIndex() const { return listIndex; }
  const ModelEntry *GetModel() const { return model; }

 private:
  CmodelManager *models = nullptr;
  GfxDevice *device = nullptr;
  i32 listIndex = -1;
  f32 angleZ = 0, angleY = 0, angleX = 0;
  Vec3 forward{0, 0, 1};
  Vec3 heading{0, 0, 1};
  Vec3 position;
  Vec3 scale{1, 1, 1};
  Mat4 translationMatrix = Mat4::Identity();
  Mat4 scaleMatrix = Mat4::Identity();
  Mat4 rotationXMatrix = Mat4::Identity();
  Mat4 rotationYMatrix = Mat4::Identity();
  Mat4 rotationZMatrix = Mat4::Identity();
  Mat4 rotationMatrix = Mat4::Identity();
  Mat4 worldMatrix = Mat4::Identity();
  f32 wireframeColor[4] = {1, 1, 1, 1};
  f32 wireframeAlpha = 1.0f;
  f32 translucentColor[4] = {1, 1, 1, 1};
  f32 translucentAlpha = 1.0f;
  Vec3 boxMin, boxMax;
  Vec3 sphereCenter;
  f32 sphereRadius = 0;
  Vec3 worldSphereCenter;
  f32 worldSphereRadius = 0;
  CollisionSphere collisionSphereOffsets[3];
  i32 collisionSphereDistances[3] = {};
  CollisionSphere collisionSpheres[3];
  u32 flags = 0;
  ModelEntry *model = nullptr;
};
