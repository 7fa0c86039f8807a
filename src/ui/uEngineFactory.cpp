/*
 * Turns a settings name into a newly made graphics engine owned by the caller. Unknown or empty
 * names select the BSP engine.
 */
#include "ui/uEngineFactory.h"

#include "render/uBspGraphics.h"
#include "render/uOpenGlGraphics.h"
#include "render/uZBufferGraphics.h"

QString EngineKind(const QString& Name) {
  if (Name.compare(kEngineOpenGl, Qt::CaseInsensitive) == 0) return kEngineOpenGl;
  if (Name.compare(kEngineZBuffer, Qt::CaseInsensitive) == 0) return kEngineZBuffer;
  return kEngineBsp;
}

std::unique_ptr<TBaseGraphics> CreateEngineByName(const QString& Name) {
  // EngineKind returns the canonical spelling, so an exact comparison is enough here.
  if (EngineKind(Name) == kEngineZBuffer) return std::make_unique<TZBufferGraphics>();
  if (EngineKind(Name) == kEngineOpenGl) return std::make_unique<TOpenGlGraphics>();
  return std::make_unique<TBspGraphics>();
}
