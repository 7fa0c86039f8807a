// TPuzzle: the puzzle object the rest of the program holds. On top of the geometry of
// TPuzzleBase it decides which layers and parts a turn moves (the layer closure), how far a
// turn may go and where it snaps, performs turns instantly or animated, keeps the undo and redo
// histories with their marks, scrambles, and offers the virtual hooks through which special
// puzzle classes constrain turning. It owns its macros, solved states, histories, marks and
// moving-parts list; TSelection carries the state of the turn in progress.
// Everything runs on the user-interface thread: the animated turn is a loop that hands control
// to the owner through OnTurning after every step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/uMatrix.h"
#include "model/uMacro.h"
#include "model/uPuzzleBase.h"
#include "model/uSelection.h"
#include "model/uSolvedState.h"
#include "model/uTurn.h"

namespace pugi {
class xml_node;
}
class TStreamReadWrite;

// The origin of a turn. Qualified by the module because the turn record's kind (uTurn) bears
// the same name; the values are usable unqualified.
namespace uPuzzle {
enum TTurningType : int32_t { ttManual = 0, ttScramble = 1, ttUndo = 2, ttRedo = 3, ttMacro = 4 };
}
using uPuzzle::ttMacro;
using uPuzzle::ttManual;
using uPuzzle::ttRedo;
using uPuzzle::ttScramble;
using uPuzzle::ttUndo;

enum TTurningState : int32_t {
  tsFree = 0,
  tsMidTurn = 1,          // the user is dragging a layer
  tsTurningAnimated = 2,  // an animation is running
  tsWholeRotating = 3     // the user is rotating the whole puzzle
};

using TTurnEvent = std::function<void(uPuzzle::TTurningType AType, TTurningState AState)>;
using TTransLayersEvent = std::function<void(const T4x4Matrix& mat, int AxisNo, const TLayerFlags& Layers)>;

// The parts the current turn moves (not owned), in part order.
class TMovingParts {
 public:
  // Empties the list; no selected part, no axis, no axes turning along, angle 0.
  void Clear();
  // Appends Part unless it is already in the list.
  void AddPart(TPart* Part);
  void AddParts(const std::vector<TPart*>& Parts);
  const std::vector<TPart*>& Parts() const { return FMovingParts; }
  // Advances with every change of the list.
  uint64_t Version() const { return FVersion; }

  TPart* SelectedPart = nullptr;
  int32_t AxisNo = -1;
  bool TurnWithAxes = false;
  TReal Angle = 0;

 private:
  friend class TPuzzle;  // fills the list in part order, where no duplicate can arise
  std::vector<TPart*> FMovingParts;
  uint64_t FVersion = 0;
};

class TPuzzle : public TPuzzleBase {
 public:
  TPuzzle();
  ~TPuzzle() override;

  // --- Virtual operations, in the order special classes rely on ---

  // Also resets the turning state and the solved-check rule.
  void ClearHeader() override;
  // The rotation itself, after RotateLayers' checks: moves the parts (and the axes when they
  // turn along) and books the layer angles. No event, no recording.
  virtual void DoRotateLayers(int AxisNo, const TLayerFlags& Layers, TReal Al);
  // Whether the cut between layers CutNo and CutNo + 1 cannot turn: the axis is disabled or a
  // visible part spans it.
  virtual bool IsCutBlocked(int AxisNo, int CutNo);
  // The stop nearest to Al within the range that every moving layer accepts; 0 when none.
  virtual TReal GetTurningAngle(int AxisNo, const TLayerFlags& Layers, TReal Al, TReal AngleMin, TReal AngleMax);
  // After a puzzle has been completely loaded: computes the part-position table.
  virtual void AfterLoadEvent();
  // Ends a drag after its snap animation: books and records TSelection's turn.
  virtual void EndTurn();
  // 201 regular and 2001 random turns of random single layers with their closures.
  virtual void Scramble();
  // Undo or redo the top turn of the history; false when refused.
  virtual bool Undo(bool WithAnimation);
  virtual bool Redo(bool WithAnimation);
  // The checked, recorded, instant turn; false when refused (failed slice check without
  // AllowWhole, fixed layers).
  virtual bool RotateLayers(int AxisNo, const TLayerFlags& Layers, TReal Al, bool AllowWhole);
  // Before every turn of the turn protocol; may change the layers and the range.
  virtual void BeforeTurnEvent(uPuzzle::TTurningType AType, int AxisNo, TLayerFlags& Layers, TReal& AngleMin,
                               TReal& AngleMax, int RotateDirection);
  // After every partial step of a drag or an animation.
  virtual void TurningEvent(uPuzzle::TTurningType AType);
  // After every completed turn; overriding versions must keep invalidating the positions.
  virtual void AfterTurnEvent(uPuzzle::TTurningType AType);
  // Around the definition reader's reading of the puzzle element.
  virtual void BeforeLoadFromXmlEvent(const pugi::xml_node& XmlNode);
  virtual void AfterLoadFromXmlEvent(const pugi::xml_node& XmlNode);
  // After the binary stream has read or written the puzzle's own fields: a subclass's extra data.
  virtual void AfterLoadFromStreamEvent(TStreamReadWrite& Stream);
  virtual void AfterSaveToStreamEvent(TStreamReadWrite& Stream);
  // The registry name of the puzzle class.
  virtual std::string ClassName() const { return "TPuzzle"; }

  // --- Housekeeping ---

  // Everything back to an empty puzzle: base Clear, counters, macros, moving parts, marks,
  // both histories, solved states.
  void Clear();
  // Frees both histories; the marks stay.
  void ClearState();
  bool IsTurning() const { return TurningState == tsMidTurn || TurningState == tsTurningAnimated; }
  // Every flag is set.
  static bool IsTurningWhole(const TLayerFlags& Layers);

  void EnableUndoRecord() { FUndoRecordEnabled = true; }
  void DisableUndoRecord() { FUndoRecordEnabled = false; }
  void EnableCheckSlice() { FCheckSliceEnabled = true; }
  void DisableCheckSlice() { FCheckSliceEnabled = false; }
  void EnableCheckFixedLayers() { FCheckFixedLayersEnabled = true; }
  void DisableCheckFixedLayers() { FCheckFixedLayersEnabled = false; }
  // Only stored: the callers that animate consult it.
  void EnableAnimation() { FAnimationEnabled = true; }
  void DisableAnimation() { FAnimationEnabled = false; }
  bool UndoRecordEnabled() const { return FUndoRecordEnabled; }
  bool CheckSliceEnabled() const { return FCheckSliceEnabled; }
  bool CheckFixedLayersEnabled() const { return FCheckFixedLayersEnabled; }
  bool AnimationEnabled() const { return FAnimationEnabled; }

  TCheckSolvedProc CheckSolvedProc() const { return FCheckSolvedProc; }
  void SetCheckSolvedProc(TCheckSolvedProc Proc) { FCheckSolvedProc = Proc; }
  // Each mark is an undo-history length.
  const std::vector<int32_t>& Marks() const { return FMarks; }
  // Puts back marks kept elsewhere (the recovery journal); AddMark is the way for new ones.
  void SetMarks(std::vector<int32_t> Marks) { FMarks = std::move(Marks); }
  TSolvedStates& SolvedStates() { return FSolvedStates; }
  const TSolvedStates& SolvedStates() const { return FSolvedStates; }
  TMovingParts& MovingParts() { return FMovingParts; }
  int UndoCount() const { return static_cast<int>(UndoStack.size()); }

  // --- What a turn moves ---

  // TSelection::Layers becomes the closure of the flagged layers. False for a disabled axis and
  // when the closure is the whole axis.
  bool CalcMovingLayers(int AxisNo, const TLayerFlags& Layers);
  // Starting from LayersCount consecutive layers from LayerNo.
  bool CalcMovingLayers(int AxisNo, int LayerNo, int LayersCount);
  // Starting from the layers Part occupies; false as well for a part not in this puzzle.
  bool CalcMovingLayersFromPart(int AxisNo, const TPart* Part);
  // Fills the moving parts: every part reaching a flagged layer. True when some but not all
  // parts move (the slice check).
  bool CalcMovingParts(int AxisNo, const TLayerFlags& Layers);
  // Whether a turn of these layers carries all axes along.
  bool TurnsAxes(int AxisNo, const TLayerFlags& Layers) const;
  // Books a turn by a on the layers' angles (on the other layers, backwards, when the axes turn).
  void AddLayerAngles(int AxisNo, const TLayerFlags& Layers, TReal a);
  // The range a turn of these layers may take from where they stand (±1000000 is unlimited).
  void GetRotateAngleRange(int AxisNo, const TLayerFlags& Layers, TReal& AngleMin, TReal& AngleMax) const;
  // False when a flagged layer is at its limit in Direction (either limit for 0).
  bool CanTurnDirection(int AxisNo, const TLayerFlags& Layers, int Direction) const;

  // --- Performing turns ---

  bool RotateLayer(int AxisNo, int LayerNo, TReal Al, bool AllowWhole);
  // The turn of macros and scripts: range, hooks, snapping, events and recording; no slice
  // check. False when the layers are fixed.
  bool MacroRotateLayers(int AxisNo, TLayerFlags Layers, TReal Al);
  // Moves what the flags move by mat, without bookkeeping (drag and animation steps).
  void TransLayers(const T4x4Matrix& mat, int AxisNo, const TLayerFlags& Layers);
  // Moves the moving parts, and all axes when they turn along.
  void TransMovingParts(const T4x4Matrix& M);
  // Pushes a layer turn on the undo history unless |Al| is below 1e-4.
  void RecordTurn(int AxisNo, const TLayerFlags& Layers, TReal Al);
  // Turns TSelection's layers about TSelection's axis at 5 radians per second, calling the
  // owner's OnTurning after every step. Ignored while an animation runs.
  void TurnWithAnimation(TReal AngleToTurn);

  // --- History ---

  // Turns the parts of the next redo step by Partial times its angle; histories unchanged.
  void PartialRedo(TReal Partial);
  // Drops the marks at or beyond the undo count.
  void CheckMarks();
  // Remembers the current undo count.
  void AddMark();
  // Undoes (without animation) back to the last mark; the mark stays.
  void UndoToMark();

  // Owner's events; empty when unassigned.
  TTurnEvent OnBeforeTurn;
  TTurnEvent OnTurning;
  TTurnEvent OnAfterTurn;
  TTransLayersEvent OnTransLayers;

  std::vector<std::unique_ptr<TMacro>> Macros;
  // The puzzle's entry number in the library.
  int32_t LibraryId = 0;
  TTurningState TurningState = tsFree;
  // Elapsed solving time in seconds.
  int32_t TimerValue = 0;
  // The undo count when the move counter was last reset.
  int32_t MovesValue = 0;
  // The last element is the top.
  std::vector<std::unique_ptr<TTurn>> UndoStack;
  std::vector<std::unique_ptr<TTurn>> RedoStack;

 protected:
  // Flag i, false beyond the flags' end.
  static bool Flag(const TLayerFlags& Layers, size_t i) { return i < Layers.size() && Layers[i]; }
  // Whether the part's range holds a flagged layer.
  static bool ReachesFlagged(const TPartPosition& P, const TLayerFlags& Layers);

 private:
  void SpreadLayer(int AxisNo, int L);
  void FireTurnEvent(const TTurnEvent& Event, uPuzzle::TTurningType AType, TTurningState AState) const;
  // Moves the top turn from one history to the other, turning by Factor times its angle.
  bool ReplayTop(std::vector<std::unique_ptr<TTurn>>& From, std::vector<std::unique_ptr<TTurn>>& To,
                 uPuzzle::TTurningType AType, TReal Factor, bool WithAnimation);
  // TSelection's axis and layers from a recorded turn; false for an axis not in this puzzle.
  bool SelectTurn(const TTurn& Turn);
  // One attempt of the scrambler on the closure of one random layer; RegularStep picks a
  // multiple of the layer's step, otherwise a random angle.
  void ScrambleAttempt(bool RegularStep);
  // Whether the moving parts are still those CalcMovingParts last found for these layers: the
  // same question asked again, with nothing moved, invalidated or listed since.
  bool MovingPartsFoundFor(int AxisNo, const TLayerFlags& Layers) const;

  TCheckSolvedProc FCheckSolvedProc = cspEachColorHasSameDirection;
  std::vector<int32_t> FMarks;
  TSolvedStates FSolvedStates;
  TMovingParts FMovingParts;
  // CalcMovingParts' count of flagged layers below each layer, kept from one call to the next.
  std::vector<int32_t> FFlaggedBelow;
  // What CalcMovingParts last answered: its axis and layers, the position table's change count
  // and the list's version then (AxisNo -1: nothing to reuse).
  struct TMovingPartsFound {
    int32_t AxisNo = -1;
    TLayerFlags Layers;
    uint64_t PositionsChanges = 0;
    uint64_t ListVersion = 0;
    size_t PartCount = 0;
  } FFound;
  // The scrambler's flag lists, kept from one attempt to the next; a nested scramble (from a
  // hook) uses lists of its own.
  TLayerFlags FScrambleClosure;
  TLayerFlags FScrambleLayers;
  int FScrambleDepth = 0;
  bool FUndoRecordEnabled = true;
  bool FCheckSliceEnabled = true;
  bool FCheckFixedLayersEnabled = true;
  bool FAnimationEnabled = true;
};
