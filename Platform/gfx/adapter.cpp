#include "Platform/gfx/adapter.h"

#include "Platform/gfx/headless_adapter.h"

GfxAdapter::~GfxAdapter() = default;

std::unique_ptr<GfxAdapter> CreateGfxAdapter(GfxBackend backend) {
  switch (backend) {
    case GfxBackend::Headless:
      return std::make_unique<HeadlessAdapter>();
    case GfxBackend::OpenGL:
      return nullptr;  // the OpenGL back end is not built yet
  }
  return nullptr;
}
