// TGlContext: an off-screen OpenGL context that needs neither a display nor a GPU. It stands on
// EGL's surfaceless platform (a software rasteriser where no GPU exists), asks for a
// compatibility context so the fixed pipeline is there, and renders into a framebuffer object
// of a given size whose pixels are read back into a QImage. The context and the framebuffer are
// made once and kept; the framebuffer is remade only when the size changes. The process keeps
// one EGL display for every context. Nothing here draws: the caller issues the GL calls
// between Begin and ReadInto.
#pragma once

#include <QImage>

#include <memory>
#include <string>

// An OpenGL entry point beyond the 1.1 ones the library exports, as EGL gives it (null when the
// driver has none); both the framebuffer and the buffer calls come this way.
void* GlProcAddress(const char* Name);
template <typename T>
void LoadGlCall(T& Call, const char* Name) {
  Call = reinterpret_cast<T>(GlProcAddress(Name));
}

class TGlContext {
 public:
  TGlContext();
  ~TGlContext();
  TGlContext(const TGlContext&) = delete;
  TGlContext& operator=(const TGlContext&) = delete;

  // Makes the context current with a framebuffer of Width x Height bound. False when no context
  // or no framebuffer of that size can be had; Error() then says why.
  bool Begin(int Width, int Height);
  // Copies the framebuffer into Image, top row first (GL's rows run bottom up). Image must be
  // of the size given to Begin; formats other than 32-bit RGB are converted on the way.
  void ReadInto(QImage& Image);
  const std::string& Error() const { return FError; }

  // Whether this machine gives an off-screen context at all (tried once per process); Why
  // receives the reason when it does not.
  static bool IsSupported(std::string* Why = nullptr);

 private:
  struct TState;
  bool CreateContext();
  bool CreateFramebuffer(int Width, int Height);
  void DeleteFramebuffer();

  std::unique_ptr<TState> FState;
  std::string FError;
};
