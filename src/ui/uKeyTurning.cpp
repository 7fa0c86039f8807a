/*
 * Turns key presses into moves in two ways. A key map is a flat list of keys and move texts: Set
 * fills it, from the built-in cube layout or from the settings, and MovesFor looks a key up. The
 * generic scheme instead keeps an axis, an end and a layer between presses; some keys change that
 * choice, others build an action from it for the caller to carry out.
 */
#include "ui/uKeyTurning.h"

#include <QSettings>

TKeyMap TKeyMap::DefaultCube() {
  TKeyMap Map;
  for (const char* Face : {"R", "L", "U", "D", "F", "B"}) {
    const QString F = Face;
    Map.Set(QKeySequence(F), F);
    Map.Set(QKeySequence("Shift+" + F), F + "'");
    Map.Set(QKeySequence("Alt+" + F), F + "w");
    Map.Set(QKeySequence("Alt+Shift+" + F), F + "w'");
  }
  for (const char* Slice : {"M", "E", "S"}) {
    Map.Set(QKeySequence(QString(Slice)), Slice);
    Map.Set(QKeySequence("Shift+" + QString(Slice)), QString(Slice) + "'");
  }
  for (const char* Axis : {"x", "y", "z"}) {
    const QString Key = QString(Axis).toUpper();
    Map.Set(QKeySequence(Key), Axis);
    Map.Set(QKeySequence("Shift+" + Key), QString(Axis) + "'");
  }
  return Map;
}

QString TKeyMap::MovesFor(const QKeySequence& Key) const {
  for (const auto& [K, Moves] : FEntries)
    if (K == Key) return Moves;
  return QString();
}

void TKeyMap::Set(const QKeySequence& Key, const QString& Moves) {
  for (auto& Entry : FEntries)
    if (Entry.first == Key) {
      // Replacing in place keeps a key in the list only once, so MovesFor can stop at the first
      // match.
      Entry.second = Moves;
      return;
    }
  FEntries.append({Key, Moves});
}

void TKeyMap::Load(QSettings& Ini) {
  Ini.beginGroup("KeyMap");
  const QStringList Keys = Ini.childKeys();
  if (!Keys.isEmpty()) {
    // A section with keys replaces the whole map, so a default key it lacks makes no moves
    // afterwards.
    FEntries.clear();
    // Keys are stored as portable key texts; one that Qt cannot read is skipped.
    for (const QString& K : Keys) {
      const QKeySequence Key = QKeySequence::fromString(QByteArray::fromPercentEncoding(K.toLatin1()));
      const QString Moves = Ini.value(K).toString().trimmed();
      if (!Key.isEmpty() && !Moves.isEmpty()) Set(Key, Moves);
    }
  }
  Ini.endGroup();
}

void TKeyMap::Save(QSettings& Ini) const {
  // Without this, keys taken out of the map since the last save would come back on Load.
  Ini.remove("KeyMap");
  Ini.beginGroup("KeyMap");
  // Percent-encoded: "+" and "," in key texts would otherwise clash with the settings format.
  for (const auto& [Key, Moves] : FEntries) Ini.setValue(QString(Key.toString().toUtf8().toPercentEncoding()), Moves);
  Ini.endGroup();
}

std::optional<TGenericAction> TGenericKeys::Key(int Key, Qt::KeyboardModifiers Modifiers, const QList<int>& LayerCounts) {
  if (LayerCounts.isEmpty()) return std::nullopt;
  const int Axes = static_cast<int>(LayerCounts.size());
  // The puzzle may have fewer axes than at the last press.
  FAxis = std::clamp(FAxis, 0, Axes - 1);
  const int Layers = std::max(1, LayerCounts[FAxis]);
  const bool Ctrl = Modifiers & Qt::ControlModifier;
  const QString Name = QString("A%1%2").arg(FAxis).arg(FEnd > 0 ? '+' : '-');
  switch (Key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      // Adding Axes - 1 steps back without a negative remainder: with 3 axes, PageUp on axis 0
      // gives (0 + 2) % 3 = 2.
      FAxis = (FAxis + (Key == Qt::Key_PageDown ? 1 : Axes - 1)) % Axes;
      FLayer = std::min(FLayer, std::max(1, LayerCounts[FAxis]));
      return TGenericAction{};
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Layers count from 1: with 3 of them, Up on layer 3 gives (2 + 1) % 3 + 1 = 1.
      FLayer = (FLayer - 1 + (Key == Qt::Key_Up ? 1 : Layers - 1)) % Layers + 1;
      return TGenericAction{};
    case Qt::Key_End:
      FEnd = -FEnd;
      return TGenericAction{};
    case Qt::Key_Right:
    case Qt::Key_Left: {
      const int Direction = Key == Qt::Key_Left ? -1 : 1;
      if (Ctrl) return TGenericAction{TGenericAction::Rotate, QString(), FAxis, FEnd, Direction};
      // Layer 2 of axis 1 at the + end, turned back, reads 2A1+'.
      return TGenericAction{TGenericAction::Turn, QString("%1%2%3").arg(FLayer).arg(Name, Direction < 0 ? "'" : ""),
                            FAxis, FEnd, Direction};
    }
    default:
      return std::nullopt;
  }
}

QString TGenericKeys::Choice() const {
  return QString("Axis %1 (%2 end), layer %3").arg(FAxis).arg(FEnd > 0 ? '+' : '-').arg(FLayer);
}
