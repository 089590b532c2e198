// C3dObjectLists: the graphics system's three lists of placed 3D objects.
//
// Lists 0 and 1 are the world seen by the main camera (culled every frame),
// list 2 the off-screen scene of the menus and the garage (never culled).
// A new object goes to the front of its list and stays at its address until
// it is destroyed or its list is cleared. Objects of list -1 stand alone:
// the caller owns them and destroys them with list -1.
#pragma once
#include <list>

#include "Engine/graphics/3dObject.h"

class C3dObjectLists {
 public:
  static constexpr int kListCount = 3;

  explicit C3dObjectLists(CmodelManager *models) : models(models) {}
  ~C3dObjectLists() { ClearAll3dObjects(); }
  C3dObjectLists(const C3dObjectLists &) = delete;
  C3dObjectLists &operator=(const C3dObjectLists &) = delete;

  void SetDevice(GfxDevice *device) { this->device = device; }

  // Null (after "Could not initialize our 3d Object") when the model is not
  // loaded or the list is not -1..2.
  C3dObject *Create3dObject(i32 list, const char *modelName, const Vec3 &position, const Vec3 &heading,
                            const Vec3 &scale);
  // 0 when the object is not in that list.
  u32 Destroy3dObject(C3dObject *object, i32 list);
  void Clear3dObjectList(i32 list);
  void ClearAll3dObjects();
  u32 Get3dObjectCount(i32 list) const;

  // Rebuilds the world matrices of every listed object whose placement changed.
  void Update3dObjects();
  // The frustum test of every object of the list (sets or clears in-view).
  void Cull3dObjectList(i32 list, const Plane planes[6]);
  // Draws every object of the list with its own world matrix; returns the faces drawn.
  u32 Render3dObjectList(i32 list, u8 pass1, u8 pass2);

  // Device rebuild: every listed object forgets, then takes again, the device.
  void Invalidate3dObjects();
  void Restore3dObjects();

  std::list<C3dObject> &GetList(i32 list) { return lists[ValidList(list) ? list : 0]; }

  static bool ValidList(i32 list) { return list >= 0 && list < kListCount; }

 private:
  CmodelManager *models;
  GfxDevice *device = nullptr;
  std::list<C3dObject> lists[kListCount];
};
