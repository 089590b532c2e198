/*
 * Fetches, through SDL, the OpenGL entry points beyond 1.1 into the shared table gl that the back
 * end calls through. Each one is looked up under its core name and, if that fails, under its
 * extension name. LoadGlProcs reports whether all of them were found, so a context must be current
 * before it runs.
 */
#include "Platform/gfx/gl_procs.h"

#include <SDL.h>

// The single shared table; its pointers stay null until LoadGlProcs finds them.
GlProcs gl;

namespace {

template <typename T>
bool Load(T &fn, const char *name, const char *extName = nullptr) {
  fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
  if (!fn && extName) fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(extName));
  return fn != nullptr;
}

}  // namespace

int LoadGlProcs() {
  // ok is and-ed instead of returning early, so every pointer is looked up even after one is
  // missing; a single missing entry out of the nineteen makes the result 0.
  bool ok = true;
  ok &= Load(gl.ActiveTexture, "glActiveTexture", "glActiveTextureARB");
  ok &= Load(gl.ClientActiveTexture, "glClientActiveTexture", "glClientActiveTextureARB");
  ok &= Load(gl.PointParameterf, "glPointParameterf", "glPointParameterfARB");
  ok &= Load(gl.PointParameterfv, "glPointParameterfv", "glPointParameterfvARB");
  ok &= Load(gl.GenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT");
  ok &= Load(gl.DeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT");
  ok &= Load(gl.BindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT");
  ok &= Load(gl.FramebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT");
  ok &= Load(gl.GenRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT");
  ok &= Load(gl.DeleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersEXT");
  ok &= Load(gl.BindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT");
  ok &= Load(gl.RenderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT");
  ok &= Load(gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT");
  ok &= Load(gl.CheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT");
  ok &= Load(gl.GenBuffers, "glGenBuffers", "glGenBuffersARB");
  ok &= Load(gl.DeleteBuffers, "glDeleteBuffers", "glDeleteBuffersARB");
  ok &= Load(gl.BindBuffer, "glBindBuffer", "glBindBufferARB");
  ok &= Load(gl.BufferData, "glBufferData", "glBufferDataARB");
  ok &= Load(gl.BufferSubData, "glBufferSubData", "glBufferSubDataARB");
  return ok ? 1 : 0;
}
