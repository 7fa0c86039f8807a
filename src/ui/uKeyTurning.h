// Turning from the keyboard. TKeyMap says which key makes which moves, written in the puzzle's
// notation ("Shift+R" makes "R'"); the default map covers a cube's faces both ways, wide turns,
// slices and whole-puzzle rotations. Any puzzle can also be turned with TGenericKeys: choose an
// axis, its end and a layer, then turn one stop either way or the whole puzzle. The keys reach
// these only while the 3D view has the focus, never while an edit box has it.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class QSettings;

class TKeyMap {
 public:
  // The speedsolvers' letters: a face clockwise, with Shift the other way, with Alt the wide
  // turn; M E S slices and X Y Z rotations likewise.
  static TKeyMap DefaultCube();
  // The moves Key makes; empty when it makes none.
  QString MovesFor(const QKeySequence& Key) const;
  void Set(const QKeySequence& Key, const QString& Moves);
  const QList<QPair<QKeySequence, QString>>& Entries() const { return FEntries; }
  void Clear() { FEntries.clear(); }
  // The "KeyMap" section of the settings; a missing section keeps the map as it is.
  void Load(QSettings& Ini);
  void Save(QSettings& Ini) const;

 private:
  QList<QPair<QKeySequence, QString>> FEntries;
};

// What a key of the generic scheme asks for.
struct TGenericAction {
  enum TKind { Choose, Turn, Rotate } Kind = Choose;
  // Turn: the moves in the generic notation.
  QString Moves;
  // Rotate: the whole puzzle about this axis, one stop clockwise (+1) or back (-1) as seen
  // from End, as the mouse rotates it (the view, not a recorded turn).
  int AxisNo = 0;
  int End = 1;
  int Direction = 1;
};

// The generic scheme's choice and what a key does with it.
class TGenericKeys {
 public:
  // PageUp / PageDown choose the axis, Up / Down the layer counted from the chosen end, End
  // switches the end; Right / Left turn that layer one stop clockwise / back as seen from the
  // end, Ctrl+Right / Ctrl+Left the whole puzzle. Nullopt: not a key of the scheme.
  std::optional<TGenericAction> Key(int Key, Qt::KeyboardModifiers Modifiers, const QList<int>& LayerCounts);
  // "Axis 2 (+ end), layer 1", for the status bar.
  QString Choice() const;
  void Reset() { FAxis = 0, FEnd = 1, FLayer = 1; }

 private:
  int FAxis = 0;
  int FEnd = 1;
  int FLayer = 1;
};
