/*
 * Keeps the state that menus and widgets share: a bounded name, the rectangle, flag bits, an owned
 * background quad and a zeroed user-data buffer whose reads and writes are clamped to its size.
 */
#include "Engine/ui/MenuObject.h"

#include <cstring>
#include <new>

#include "Engine/ui/2dGraphic.h"
#include "Engine/ui/2dLayers.h"

CmenuObject::CmenuObject(C2dLayers *layers) : layers(layers) {}

CmenuObject::~CmenuObject() {
  if (background && layers) layers->Remove(background, 0);
}

int CmenuObject::SetName(const char *newName) {
  if (!newName) return 0;
  const size_t n = std::strlen(newName);
  // The name must leave room for its terminator, so 63 characters is the most; on refusal the old
  // name stays.
  if (n >= kNameSize) return 0;
  std::memcpy(name, newName, n + 1);
  named = 1;
  return 1;
}

int CmenuObject::GetName(char *buffer, u32 bufferSize) const {
  if (!named || !buffer || bufferSize == 0) return 0;
  // Cut to bufferSize - 1 characters and terminated: a 4-byte buffer receives "Mai" from
  // "MainMenu".
  std::strncpy(buffer, name, bufferSize - 1);
  buffer[bufferSize - 1] = 0;
  return 1;
}

int CmenuObject::IsNamed(const char *other) const {
  return named && other && std::strcmp(name, other) == 0;
}

void CmenuObject::GetRect(f32 *x, f32 *w, f32 *y, f32 *h) const {
  if (x) *x = X;
  if (w) *w = W;
  if (y) *y = Y;
  if (h) *h = H;
}

int CmenuObject::ContainsPoint(const ScreenPoint &point) const {
  return background ? background->Contains(point) : 0;
}

void CmenuObject::SetDisabled(u8 b) {
  if (b)
    flags |= kFlagDisabled;
  else
    flags &= ~kFlagDisabled;
}

int CmenuObject::AllocData(u32 n) {
  data.reset();
  dataSize = 0;
  if (n == 0) return 1;
  // The () value-initialises the array, so the new bytes start at 0.
  data.reset(new (std::nothrow) u8[n]());
  if (!data) return 0;
  dataSize = n;
  return 1;
}

int CmenuObject::GetData(void **out, u32 *size) const {
  if (out) *out = data.get();
  if (size) *size = dataSize;
  return data != nullptr;
}

int CmenuObject::GetDataSize(u32 *size) const {
  if (size) *size = dataSize;
  return data != nullptr;
}

int CmenuObject::WriteData(const void *source, u32 offset, u32 *length) {
  // offset < dataSize is checked first so dataSize - offset cannot wrap, and an empty buffer
  // refuses every write. Example: size 10, offset 6, length 8 copies 4 bytes and writes 4 back.
  if (!source || !length || offset >= dataSize) return 0;
  if (*length > dataSize - offset) *length = dataSize - offset;
  std::memcpy(data.get() + offset, source, *length);
  return 1;
}

int CmenuObject::ReadData(void *destination, u32 offset, u32 *length) const {
  if (!destination || !length || offset >= dataSize) return 0;
  if (*length > dataSize - offset) *length = dataSize - offset;
  std::memcpy(destination, data.get() + offset, *length);
  return 1;
}
