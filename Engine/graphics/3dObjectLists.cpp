/*
 * Implements C3dObjectLists' create, destroy, per-frame update, cull, draw and device rebuild over
 * three std::list containers that hold their objects by value. A std::list node never moves, so
 * the pointer Create3dObject returns stays valid until that object is erased or its list cleared.
 * Update3dObjects should come before culling and drawing, since both read the matrices and spheres
 * it rebuilds.
 */
#include "Engine/graphics/3dObjectLists.h"

#include <new>

#include "Platform/messagebox.h"

C3dObject *C3dObjectLists::Create3dObject(i32 list, const char *modelName, const Vec3 &position,
                                          const Vec3 &heading, const Vec3 &scale) {
  if (list == -1) {
    // A failed allocation gets the same message and null as a failed Init.
    C3dObject *object = new (std::nothrow) C3dObject;
    if (!object || !object->Init(models, device, -1, modelName, position, heading, scale)) {
      delete object;
      ShowMessageBox("Could not initialize our 3d Object", "ERROR");
      return nullptr;
    }
    return object;
  }
  if (!ValidList(list)) return nullptr;
  // Built in its node so it never moves.
  lists[list].emplace_front();
  C3dObject &object = lists[list].front();
  if (!object.Init(models, device, list, modelName, position, heading, scale)) {
    lists[list].pop_front();
    ShowMessageBox("Could not initialize our 3d Object", "ERROR");
    return nullptr;
  }
  return &object;
}

u32 C3dObjectLists::Destroy3dObject(C3dObject *object, i32 list) {
  if (!object) return 0;
  // Deletes without searching, so list -1 must only be given objects created with list -1.
  if (list == -1) {
    delete object;
    return 1;
  }
  if (!ValidList(list)) return 0;
  // Linear search by address; an object under another list index is not found and stays where it
  // is.
  for (auto it = lists[list].begin(); it != lists[list].end(); ++it) {
    if (&*it == object) {
      lists[list].erase(it);
      return 1;
    }
  }
  return 0;
}

void C3dObjectLists::Clear3dObjectList(i32 list) {
  if (ValidList(list)) lists[list].clear();
}

void C3dObjectLists::ClearAll3dObjects() {
  for (std::list<C3dObject> &l : lists) l.clear();
}

u32 C3dObjectLists::Get3dObjectCount(i32 list) const {
  return ValidList(list) ? u32(lists[list].size()) : 0;
}

void C3dObjectLists::Update3dObjects() {
  for (std::list<C3dObject> &l : lists)
    for (C3dObject &o : l) o.UpdateWorldMatrix();
}

void C3dObjectLists::Cull3dObjectList(i32 list, const Plane planes[6]) {
  if (!ValidList(list)) return;
  // Only this list is tested; other lists keep their in-view flags.
  for (C3dObject &o : lists[list]) o.IsInFrustum(planes);
}

u32 C3dObjectLists::Render3dObjectList(i32 list, u8 pass1, u8 pass2) {
  if (!ValidList(list)) return 0;
  u32 faces = 0;
  // Hidden, culled or undrawn objects add 0.
  for (C3dObject &o : lists[list]) faces += o.RenderAt(pass1, pass2);
  return faces;
}

void C3dObjectLists::Invalidate3dObjects() {
  for (std::list<C3dObject> &l : lists)
    for (C3dObject &o : l) o.DropDevice();
}

void C3dObjectLists::Restore3dObjects() {
  // Takes the device last given to SetDevice, so SetDevice must receive the new device before this
  // call.
  for (std::list<C3dObject> &l : lists)
    for (C3dObject &o : l) o.RestoreDevice(device);
}
