// The one place that maps an engine name from the settings to a graphics engine. Names are
// compared without regard to case; an engine that is not built yet falls back to the default
// painter engine, so adding one means adding one line here.
#pragma once

#include <QString>
#include <memory>

#include "render/uBaseGraphics.h"

// The names the settings and the engine menu use.
inline const QString kEngineBsp = QStringLiteral("BspGraphics");
inline const QString kEngineOpenGl = QStringLiteral("OpenGl");
inline const QString kEngineZBuffer = QStringLiteral("ZBuffer");

// "OpenGl", "ZBuffer" or anything else (the default engine); the answer of EngineKind is the
// canonical name of the engine that name selects.
QString EngineKind(const QString& Name);
std::unique_ptr<TBaseGraphics> CreateEngineByName(const QString& Name);
