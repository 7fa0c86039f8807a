/*
 * Renders off-screen OpenGL through EGL into a framebuffer object and copies the pixels into a
 * QImage. Begin creates the context on first use, makes it current, and rebuilds the framebuffer
 * only when the requested size differs from the stored one. The caller then issues its GL calls,
 * and ReadInto fetches the result, so that order has to be kept. The display and the framebuffer
 * entry points are process-wide statics filled on first use, while the GL object names and the
 * size belong to each context's TState. Failures come back as false, with the reason left in
 * FError.
 */
#include "render/uGlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::string Hex(unsigned Code) {
  char Buffer[16];
  std::snprintf(Buffer, sizeof Buffer, "0x%04X", Code);
  return Buffer;
}

// eglGetError also resets the stored code, so this must run right after the failing call and only
// once for it.
std::string EglFailure(const std::string& What) { return What + " (EGL error " + Hex(eglGetError()) + ")"; }

// One display for the process: contexts come and go with their engines, the display stays, so
// no engine can pull it away from another.
struct TDisplay {
  EGLDisplay Display = EGL_NO_DISPLAY;
  std::string Error;
};

TDisplay OpenDisplay() {
  const auto GetPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!GetPlatformDisplay) return {EGL_NO_DISPLAY, "EGL offers no platform displays"};
  const EGLDisplay Display = GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (Display == EGL_NO_DISPLAY) return {EGL_NO_DISPLAY, EglFailure("no surfaceless EGL display")};
  if (!eglInitialize(Display, nullptr, nullptr)) return {EGL_NO_DISPLAY, EglFailure("EGL cannot be initialised")};
  return {Display, ""};
}

// The static is initialised once, so a failed opening is remembered as well: later callers get the
// same error text and no second attempt is made.
const TDisplay& SharedDisplay() {
  static const TDisplay Display = OpenDisplay();
  return Display;
}

// The framebuffer entry points are not in the GL 1.x library; they come through EGL and are the
// same for every context of the one driver.
struct TFramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;

  // One missing entry point counts as no support at all, so code that has checked this may call
  // each pointer without a test of its own.
  bool Complete() const {
    return GenFramebuffers && DeleteFramebuffers && BindFramebuffer && CheckFramebufferStatus &&
           FramebufferRenderbuffer && GenRenderbuffers && DeleteRenderbuffers && BindRenderbuffer &&
           RenderbufferStorage;
  }
};

const TFramebufferCalls& FramebufferCalls() {
  static const TFramebufferCalls Calls = [] {
    TFramebufferCalls C;
    LoadGlCall(C.GenFramebuffers, "glGenFramebuffers");
    LoadGlCall(C.DeleteFramebuffers, "glDeleteFramebuffers");
    LoadGlCall(C.BindFramebuffer, "glBindFramebuffer");
    LoadGlCall(C.CheckFramebufferStatus, "glCheckFramebufferStatus");
    LoadGlCall(C.FramebufferRenderbuffer, "glFramebufferRenderbuffer");
    LoadGlCall(C.GenRenderbuffers, "glGenRenderbuffers");
    LoadGlCall(C.DeleteRenderbuffers, "glDeleteRenderbuffers");
    LoadGlCall(C.BindRenderbuffer, "glBindRenderbuffer");
    LoadGlCall(C.RenderbufferStorage, "glRenderbufferStorage");
    return C;
  }();
  return Calls;
}

// These three formats share the 32-bit pixel layout. Since the alpha read back is opaque,
// premultiplied and plain colour values are the same.
bool IsDirectFormat(QImage::Format Format) {
  return Format == QImage::Format_RGB32 || Format == QImage::Format_ARGB32 ||
         Format == QImage::Format_ARGB32_Premultiplied;
}

// GL_BGRA bytes are B, G, R, A in memory: the layout of a 32-bit RGB QImage on this
// little-endian platform, so rows are read straight into the image and then turned upside down.
void ReadRows(uchar* Bits, int BytesPerLine, int Width, int Height) {
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // GL counts the row length in pixels, hence the division by four. It makes GL step by the
  // image's own stride, including any padding.
  glPixelStorei(GL_PACK_ROW_LENGTH, BytesPerLine / 4);
  glReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, Bits);
  // Pack state stays with the context, so the default is restored for later reads.
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // Rows are swapped in pairs from the outside in. With Height 5, rows 0 and 4 change places, then
  // 1 and 3, and row 2 stays; a height of 1 swaps nothing.
  for (int Top = 0, Bottom = Height - 1; Top < Bottom; ++Top, --Bottom)
    std::swap_ranges(Bits + static_cast<size_t>(Top) * BytesPerLine,
                     Bits + static_cast<size_t>(Top) * BytesPerLine + static_cast<size_t>(Width) * 4,
                     Bits + static_cast<size_t>(Bottom) * BytesPerLine);
}

}  // namespace

// Zero names mean that no object exists. Width and Height are set only once a framebuffer is
// complete, so they never describe a failed one.
struct TGlContext::TState {
  EGLContext Context = EGL_NO_CONTEXT;
  GLuint Framebuffer = 0;
  GLuint ColorBuffer = 0;
  GLuint DepthBuffer = 0;
  int Width = 0;
  int Height = 0;
};

// No EGL call is made here; the context waits for the first Begin.
TGlContext::TGlContext() : FState(std::make_unique<TState>()) {}

TGlContext::~TGlContext() {
  if (FState->Context == EGL_NO_CONTEXT) return;
  const EGLDisplay Display = SharedDisplay().Display;
  // GL deletes names in the current context, so this one has to be current before its framebuffer
  // goes.
  if (eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, FState->Context)) DeleteFramebuffer();
  // EGL puts off destroying a context while it is current, so it is released first. Afterwards the
  // thread has no current context, and another TGlContext needs its Begin again.
  eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(Display, FState->Context);
}

bool TGlContext::CreateContext() {
  const TDisplay& Shared = SharedDisplay();
  if (Shared.Display == EGL_NO_DISPLAY) {
    FError = Shared.Error;
    return false;
  }
  // EGL's default API is OpenGL ES; without this, eglCreateContext would not make a desktop
  // context.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    FError = EglFailure("EGL has no desktop OpenGL");
    return false;
  }
  // No surface is ever made (the framebuffer object is the target), so any configuration that
  // renders desktop OpenGL will do.
  const EGLint ConfigAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig Config = nullptr;
  EGLint Count = 0;
  // eglChooseConfig can succeed with no match, so the count is tested too.
  if (!eglChooseConfig(Shared.Display, ConfigAttribs, &Config, 1, &Count) || Count < 1) {
    FError = EglFailure("no EGL configuration for desktop OpenGL");
    return false;
  }
  // The fixed pipeline (lighting, immediate mode) lives only in a compatibility profile.
  const EGLint Compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                  EGL_NONE};
  FState->Context = eglCreateContext(Shared.Display, Config, EGL_NO_CONTEXT, Compatibility);
  // A driver that refuses the profile attribute gets a second chance with its default context.
  if (FState->Context == EGL_NO_CONTEXT)
    FState->Context = eglCreateContext(Shared.Display, Config, EGL_NO_CONTEXT, nullptr);
  if (FState->Context == EGL_NO_CONTEXT) {
    FError = EglFailure("no OpenGL context");
    return false;
  }
  return true;
}

// Needs the context current and the previous framebuffer already deleted, as Begin arranges.
bool TGlContext::CreateFramebuffer(int Width, int Height) {
  const TFramebufferCalls& Gl = FramebufferCalls();
  if (!Gl.Complete()) {
    FError = "OpenGL has no framebuffer objects";
    return false;
  }
  GLint MaxSize = 0;
  GLint MaxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &MaxSize);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, MaxViewport);
  // Both limits apply: a renderbuffer limit of 16384 with a viewport limit of 8192 allows 8192.
  const int MaxWidth = std::min(MaxSize, MaxViewport[0]);
  const int MaxHeight = std::min(MaxSize, MaxViewport[1]);
  if (Width < 1 || Height < 1 || Width > MaxWidth || Height > MaxHeight) {
    FError = "no OpenGL framebuffer of " + std::to_string(Width) + "x" + std::to_string(Height) + " (the largest is " +
             std::to_string(MaxWidth) + "x" + std::to_string(MaxHeight) + ")";
    return false;
  }
  Gl.GenFramebuffers(1, &FState->Framebuffer);
  Gl.BindFramebuffer(GL_FRAMEBUFFER, FState->Framebuffer);
  Gl.GenRenderbuffers(1, &FState->ColorBuffer);
  Gl.BindRenderbuffer(GL_RENDERBUFFER, FState->ColorBuffer);
  // No alpha channel: the read-back alpha is then always opaque, as a 32-bit RGB image wants.
  Gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, Width, Height);
  Gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FState->ColorBuffer);
  Gl.GenRenderbuffers(1, &FState->DepthBuffer);
  Gl.BindRenderbuffer(GL_RENDERBUFFER, FState->DepthBuffer);
  Gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, Width, Height);
  Gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, FState->DepthBuffer);
  const GLenum Status = Gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
  // The GL error is tested as well, since a failed storage allocation is reported there.
  if (Status != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
    FError = "OpenGL framebuffer of " + std::to_string(Width) + "x" + std::to_string(Height) + " is incomplete (" +
             Hex(Status) + ")";
    DeleteFramebuffer();
    return false;
  }
  FState->Width = Width;
  FState->Height = Height;
  return true;
}

// Also clears up a half-built framebuffer: names still zero are skipped, and the final reset makes
// a repeated call harmless.
void TGlContext::DeleteFramebuffer() {
  const TFramebufferCalls& Gl = FramebufferCalls();
  if (!Gl.Complete()) return;
  Gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (FState->Framebuffer) Gl.DeleteFramebuffers(1, &FState->Framebuffer);
  if (FState->ColorBuffer) Gl.DeleteRenderbuffers(1, &FState->ColorBuffer);
  if (FState->DepthBuffer) Gl.DeleteRenderbuffers(1, &FState->DepthBuffer);
  FState->Framebuffer = FState->ColorBuffer = FState->DepthBuffer = 0;
  FState->Width = FState->Height = 0;
}

bool TGlContext::Begin(int Width, int Height) {
  if (FState->Context == EGL_NO_CONTEXT && !CreateContext()) return false;
  if (!eglMakeCurrent(SharedDisplay().Display, EGL_NO_SURFACE, EGL_NO_SURFACE, FState->Context)) {
    FError = EglFailure("the OpenGL context cannot be made current");
    return false;
  }
  // After a failure the stored size is 0x0, so a request for 0x0 would match it; the name test
  // still sends it to CreateFramebuffer, which refuses it.
  if (Width != FState->Width || Height != FState->Height || !FState->Framebuffer) {
    DeleteFramebuffer();
    if (!CreateFramebuffer(Width, Height)) return false;
  }
  // A kept framebuffer may have been unbound since the last frame, so it is bound each time.
  FramebufferCalls().BindFramebuffer(GL_FRAMEBUFFER, FState->Framebuffer);
  FError.clear();
  return true;
}

// Reads from the framebuffer Begin bound. An image of another size is left untouched, without an
// error.
void TGlContext::ReadInto(QImage& Image) {
  const int Width = FState->Width;
  const int Height = FState->Height;
  if (Image.width() != Width || Image.height() != Height) return;
  if (IsDirectFormat(Image.format())) {
    ReadRows(Image.bits(), static_cast<int>(Image.bytesPerLine()), Width, Height);
    return;
  }
  QImage Staging(Width, Height, QImage::Format_RGB32);
  ReadRows(Staging.bits(), static_cast<int>(Staging.bytesPerLine()), Width, Height);
  Image = Staging.convertToFormat(Image.format());
}

bool TGlContext::IsSupported(std::string* Why) {
  // The reason is copied out before Probe is destroyed, and an empty string stands for success.
  // The first call runs Probe's destructor, which leaves no context current, so it belongs before
  // a Begin and not between Begin and ReadInto.
  static const std::string Reason = [] {
    TGlContext Probe;
    return Probe.Begin(4, 4) ? std::string() : Probe.Error();
  }();
  if (Why) *Why = Reason;
  return Reason.empty();
}

void* GlProcAddress(const char* Name) { return reinterpret_cast<void*>(eglGetProcAddress(Name)); }
