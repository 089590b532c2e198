/*
 * Builds the adapter for a back end. Headless is always built. OpenGL is returned only when its
 * adapter reports itself started, otherwise null.
 */
#include "Platform/gfx/adapter.h"

#include "Platform/gfx/gl_adapter.h"
#include "Platform/gfx/headless_adapter.h"

GfxAdapter::~GfxAdapter() = default;

std::unique_ptr<GfxAdapter> CreateGfxAdapter(GfxBackend backend) {
  switch (backend) {
    case GfxBackend::Headless:
      return std::make_unique<HeadlessAdapter>();
    case GfxBackend::OpenGL: {
      auto adapter = std::make_unique<GlAdapter>();
      if (!adapter->IsStarted()) return nullptr;
      return adapter;
    }
  }
  return nullptr;
}
