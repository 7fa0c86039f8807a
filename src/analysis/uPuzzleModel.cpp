/*
 * Derives the permutation model in stages: refusals that need no turning, then a table of sticker
 * and part places, then trial turns computed with matrices and matched against that table. The
 * parts themselves never move: a turn only selects which parts would go, and their turned centres
 * and normals are looked up. Reading a state uses the same lookup on the stickers' present places,
 * so both must use the same frame, face order and tolerance. The first refused layer turn ends the
 * build with its reason, while a refused rotation is only left out.
 */
#include "analysis/uPuzzleModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "files/uLibrary.h"
#include "geometry/uMatrix.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "model/uSelection.h"
#include "notation/uMoves.h"
#include "notation/uNotationTurns.h"

namespace {

// Turned places land within rounding of a place; different places of any shipped puzzle lie
// thousands of times farther apart.
constexpr TReal kPlaceTolerance = 1e-4;
// Two stops that cancel to within this are one stop each way.
constexpr TReal kStopTolerance = 1e-6;

// The frame of the first two axes, as the solved-state records use it; the plain frame for a
// puzzle with fewer axes or parallel ones.
struct TFrame {
  // Coordinates are dot products with the three unit vectors, so the frame turns a point but does
  // not shift it: the origin stays the puzzle's own.
  TVector E1{1, 0, 0}, E2{0, 1, 0}, E3{0, 0, 1};
  TVector Of(const TVector& V) const { return {V.ScalarMult(E1), V.ScalarMult(E2), V.ScalarMult(E3)}; }
};

// The cross product is at right angles to the first axis even when the second is not, so the frame
// is orthogonal for axes at any angle. Near-parallel axes give a cross product too short to
// normalise, hence the 1e-4 check.
TFrame FrameOf(const TPuzzle& Puzzle) {
  TFrame F;
  if (Puzzle.FAxes.size() < 2) return F;
  const TVector A = Puzzle.FAxes[0]->Line.NormVector;
  const TVector B = Puzzle.FAxes[1]->Line.NormVector;
  const TVector Cross = B * A;
  if (Cross.GetAbs() < 1e-4) return F;
  F.E1 = A.Norm();
  F.E2 = Cross.Norm();
  F.E3 = F.E2 * F.E1.Norm();
  return F;
}

// The mean of the corners, which turns along with the face; a face without corners gives the
// origin instead of a division by zero.
TVector FaceCentre(const TFace& Face) {
  TVector C{0, 0, 0};
  const int n = Face.GetVertexCount();
  for (int i = 0; i < n; ++i) C = C + Face.GetVertex(i);
  return n ? C / static_cast<TReal>(n) : C;
}

TVector PartCentre(const TPart& Part) {
  TVector C{0, 0, 0};
  for (const TVector& V : Part.Vertices()) C = C + V;
  return Part.Vertices().empty() ? C : C / static_cast<TReal>(Part.Vertices().size());
}

bool IsSticker(const TPart& Part, const TFace& Face) {
  return Part.Visible() && Face.Color >= 0 && Face.IsStickerVisible;
}

// Each coordinate is compared by itself, so the key window of TPlaceIndex can be derived from the
// same tolerance.
bool Near(const TVector& A, const TVector& B) {
  return std::fabs(A.x() - B.x()) < kPlaceTolerance && std::fabs(A.y() - B.y()) < kPlaceTolerance &&
         std::fabs(A.z() - B.z()) < kPlaceTolerance;
}

// Finds places by a projection of the centre that separates the points of a grid, then by both
// centre and normal.
class TPlaceIndex {
 public:
  // Works on a copy of the places, so the list must be complete before the index is built; later
  // additions would not be found.
  explicit TPlaceIndex(const std::vector<TStickerPlace>& Places) : FPlaces(Places) {
    for (size_t i = 0; i < Places.size(); ++i) FSorted.push_back({Key(Places[i].Centre), static_cast<int32_t>(i)});
    std::sort(FSorted.begin(), FSorted.end());
  }

  int32_t Find(const TStickerPlace& P) const {
    const TReal K = Key(P.Centre);
    // The index -1 sorts before every real one, so an entry whose key equals the lower bound
    // exactly is still visited.
    auto It = std::lower_bound(FSorted.begin(), FSorted.end(), std::make_pair(K - kKeySpan, int32_t{-1}));
    for (; It != FSorted.end() && It->first <= K + kKeySpan; ++It) {
      const TStickerPlace& Q = FPlaces[It->second];
      if (Near(P.Centre, Q.Centre) && Near(P.Normal, Q.Normal)) return It->second;
    }
    // No place within tolerance; callers read this as a turn or state that leaves the places.
    return -1;
  }

 private:
  static constexpr TReal kA = 1.6180339887L, kB = 2.7182818284L;
  // The largest key difference two near centres can have: 1e-4 in each coordinate gives 1e-4 * (1
  // + 1.618 + 2.718), about 5.34e-4. A narrower window could miss a match; a wider one only costs
  // more comparisons.
  static constexpr TReal kKeySpan = kPlaceTolerance * (1 + 1.6180339887L + 2.7182818284L);
  static TReal Key(const TVector& C) { return C.x() + kA * C.y() + kB * C.z(); }

  std::vector<TStickerPlace> FPlaces;
  std::vector<std::pair<TReal, int32_t>> FSorted;
};

std::string Number(double V) {
  char Buf[32];
  const auto R = std::to_chars(Buf, Buf + sizeof(Buf), V, std::chars_format::general, 6);
  return std::string(Buf, R.ptr);
}

// Writes runs of set flags as ranges: flags 1,1,0,1 give "0-1" for the first run, skip layer 2,
// then add ",3".
std::string LayersText(const TLayerFlags& Layers) {
  std::string Text;
  for (size_t i = 0; i < Layers.size();) {
    if (!Layers[i]) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < Layers.size() && Layers[j + 1]) ++j;
    Text += (Text.empty() ? "" : ",") + std::to_string(i) + (j > i ? "-" + std::to_string(j) : "");
    i = j + 1;
  }
  return Text;
}

std::string TurnText(int32_t AxisNo, const TLayerFlags& Layers, TReal Angle) {
  const bool Several = std::count(Layers.begin(), Layers.end(), true) > 1;
  return "the turn of axis " + std::to_string(AxisNo) + (Several ? ", layers " : ", layer ") + LayersText(Layers) +
         ", by " + Number(static_cast<double>(Angle * 180 / kPi)) + " degrees";
}

// What the builder matches against, gathered once.
struct TBuild {
  // BuildModel fills this by position, so the order of the members matters. The model is held by
  // reference, because MakeTurn appends its turns there.
  TPuzzle& Puzzle;
  TFrame Frame;
  TPuzzleModel& Model;
  TPlaceIndex Stickers;
  TPlaceIndex Parts;  // the centres of the parts; the normals are left zero
  std::map<const TPart*, int32_t> PartIndex;
  std::vector<std::vector<int32_t>> StickersOfPart;
};

// The permutation of one stop of Layers, or the reason the turn leaves the places.
std::optional<std::string> MakeTurn(TBuild& B, int32_t AxisNo, const TLayerFlags& Layers, bool Rotation) {
  TPuzzle& P = B.Puzzle;
  const std::optional<TNotationTurn> Plus = ResolveMove(P, TMove{AxisNo, Layers, 1, TMoveUnit::Stop});
  const std::optional<TNotationTurn> Minus = ResolveMove(P, TMove{AxisNo, Layers, -1, TMoveUnit::Stop});
  if (!Plus || !Minus) return std::nullopt;  // a layer without stops stays where it is
  const TLayerFlags Moving = Plus->Layers;
  // Stops of 90 and -90 degrees sum to zero and pass. Stops of 60 and -120 leave -60: the backward
  // stop would not undo the forward one, so one permutation could not stand for both.
  if (std::fabs(Plus->Angle + Minus->Angle) > kStopTolerance) {
    if (Rotation) return std::nullopt;
    return TurnText(AxisNo, Moving, Plus->Angle) + " and the stop the other way differ (the puzzle jumbles)";
  }
  const T4x4Matrix M = P.FAxes[AxisNo]->GetRotateMatrix(Plus->Angle);
  P.CalcMovingParts(AxisNo, Moving);
  // Starts as the identity, so stickers on parts that stay behind keep their own place.
  TPerm Perm = IdentityPerm(B.Model.Degree());
  for (const TPart* Part : P.MovingParts().Parts()) {
    const TVector C = PartCentre(*Part);
    // The matrix applies to the puzzle's own coordinates, so the point is turned first and only
    // then expressed in the frame. Parts without stickers are checked too, since they can show a
    // change of shape that no sticker reveals.
    if (!Part->Vertices().empty() && B.Parts.Find({B.Frame.Of(TMatrix::VectorMul(M, C)), {0, 0, 0}}) < 0) {
      if (Rotation) return std::nullopt;
      return TurnText(AxisNo, Moving, Plus->Angle) + " moves part " + std::to_string(B.PartIndex[Part]) +
             " off the places of the parts (the puzzle jumbles or changes shape)";
    }
    for (int32_t s : B.StickersOfPart[B.PartIndex[Part]]) {
      const TFace& Face = *Part->GetFace(B.Model.FaceNo[s]);
      const TVector Centre = FaceCentre(Face);
      const TVector Turned = TMatrix::VectorMul(M, Centre);
      // Turning the tip of the normal and subtracting the turned centre leaves the direction
      // alone, whatever shift the matrix contains for an axis away from the origin.
      const TVector Normal = TMatrix::VectorMul(M, Centre + Face.GetNorm()) - Turned;
      const int32_t To = B.Stickers.Find({B.Frame.Of(Turned), B.Frame.Of(Normal)});
      if (To < 0) {
        if (Rotation) return std::nullopt;
        return TurnText(AxisNo, Moving, Plus->Angle) + " moves a sticker of part " + std::to_string(B.PartIndex[Part]) +
               " off the sticker places (the puzzle jumbles or changes shape)";
      }
      Perm[s] = static_cast<uint16_t>(To);
    }
  }
  // Each lookup succeeds by itself, yet a moved sticker could land where another one stays.
  // Inverse and PermOrder need a true permutation, so every place may be hit once only.
  std::vector<bool> Hit(Perm.size(), false);
  for (uint16_t To : Perm) {
    if (Hit[To]) {
      if (Rotation) return std::nullopt;
      return TurnText(AxisNo, Moving, Plus->Angle) + " puts two stickers on one place";
    }
    Hit[To] = true;
  }
  if (IsIdentity(Perm)) return std::nullopt;  // it moves no sticker: nothing to tell apart
  // A turn stands for both directions, so the inverse counts as a duplicate as well, for instance
  // the same layer reached from an axis pointing the other way. The first one found is kept, which
  // favours layer turns over rotations.
  for (const TBasicTurn& T : B.Model.Turns)
    if (T.Perm == Perm || T.Perm == Inverse(Perm)) return std::nullopt;
  TBasicTurn Turn;
  Turn.AxisNo = AxisNo;
  Turn.Layers = Moving;
  Turn.Angle = Plus->Angle;
  Turn.Rotation = Rotation;
  Turn.Makeable = !P.FAxes[AxisNo]->IsLayerFixed(Moving);
  // Must come before the permutation is moved out on the next step.
  Turn.Order = static_cast<int32_t>(PermOrder(Perm));
  Turn.Perm = std::move(Perm);
  B.Model.Turns.push_back(std::move(Turn));
  return std::nullopt;
}

// The refusals that need no turn: the class, the axes' rules, parts across cuts.
std::optional<std::string> StaticReason(TPuzzle& P) {
  if (P.ClassName() != "TPuzzle") return "its class " + P.ClassName() + " makes turns depend on the puzzle's state";
  if (P.FAxes.empty()) return std::string("it has no axes");
  for (size_t a = 0; a < P.FAxes.size(); ++a) {
    const TAxis& Axis = *P.FAxes[a];
    if (!Axis.Enabled) continue;
    if (Axis.TurnAxesWithLayer != -1 || Axis.TurnAxesWithPartNo != -1)
      return "axis " + std::to_string(a) + " carries the other axes along when it turns";
    for (size_t l = 0; l < Axis.Layers.size(); ++l) {
      const TLayer& L = *Axis.Layers[l];
      // Limits at or beyond a million either way count as no limit. A fixed layer's limits are
      // ignored, as it does not turn.
      if (!L.Fixed && (L.MinAngle > -1000000 || L.MaxAngle < 1000000))
        return "layer " + std::to_string(l) + " of axis " + std::to_string(a) + " turns only between limits";
    }
    for (size_t p = 0; p < P.FParts.size(); ++p) {
      if (P.FParts[p]->Vertices().empty()) continue;
      const TPartPosition Pos = P.GetPartPosition(static_cast<int>(a), static_cast<int>(p));
      // A part lying in one layer has equal ends and passes; one with ends 0 and 1 would be torn
      // by turning either layer alone.
      if (Pos.iFrom < Pos.iTo)
        return "part " + std::to_string(p) + " reaches across layers " + std::to_string(Pos.iFrom) + "-" +
               std::to_string(Pos.iTo) + " of axis " + std::to_string(a) + " (the puzzle is bandaged)";
    }
  }
  return std::nullopt;
}

}  // namespace

size_t TPuzzleModel::LayerTurnCount() const {
  return static_cast<size_t>(std::count_if(Turns.begin(), Turns.end(), [](const TBasicTurn& T) { return !T.Rotation; }));
}

TModelResult BuildModel(TPuzzle& P) {
  TModelResult Result;
  if (std::optional<std::string> Reason = StaticReason(P)) {
    Result.Reason = *Reason;
    return Result;
  }
  TPuzzleModel Model;
  Model.PartCount = P.FParts.size();
  const TFrame Frame = FrameOf(P);
  std::vector<std::vector<int32_t>> StickersOfPart(P.FParts.size());
  std::vector<TStickerPlace> PartPlaces;
  for (size_t p = 0; p < P.FParts.size(); ++p) {
    const TPart& Part = *P.FParts[p];
    // Every part gets an entry, stickers or not, so that MakeTurn can match the bare ones too.
    PartPlaces.push_back({Frame.Of(PartCentre(Part)), {0, 0, 0}});
    std::vector<int32_t> Piece;
    for (int f = 0; f < Part.GetFaceCount(); ++f) {
      const TFace& Face = *Part.GetFace(f);
      if (!IsSticker(Part, Face)) continue;
      const int32_t s = static_cast<int32_t>(Model.Places.size());
      Model.Places.push_back({Frame.Of(FaceCentre(Face)), Frame.Of(Face.GetNorm())});
      Model.Colors.push_back(Face.Color);
      Model.PartNo.push_back(static_cast<int32_t>(p));
      Model.FaceNo.push_back(f);
      // The piece is appended only after its faces are done, so the present size is already its
      // index. If part 0 has no stickers and part 1 has two, both get piece 0 but part number 1.
      Model.PieceOf.push_back(static_cast<int32_t>(Model.Pieces.size()));
      Piece.push_back(s);
    }
    StickersOfPart[p] = Piece;
    if (!Piece.empty()) Model.Pieces.push_back(Piece);
  }
  if (Model.Places.empty()) {
    Result.Reason = "it has no coloured faces";
    return Result;
  }
  // Permutations store places as 16-bit numbers, and MakeTurn and ReadState narrow to that without
  // checking again.
  if (Model.Places.size() > 65535) {
    Result.Reason = "it has more than 65535 stickers";
    return Result;
  }
  // Built only now because both indexes copy their places.
  TBuild B{P, Frame, Model, TPlaceIndex(Model.Places), TPlaceIndex(PartPlaces), {}, StickersOfPart};
  for (size_t p = 0; p < P.FParts.size(); ++p) B.PartIndex[P.FParts[p].get()] = static_cast<int32_t>(p);
  // The turning scratch is shared; leave it as it was found.
  const TLayerFlags SavedLayers = TSelection::Layers;
  for (size_t a = 0; a < P.FAxes.size() && Result.Reason.empty(); ++a) {
    TAxis& Axis = *P.FAxes[a];
    if (!Axis.Enabled) continue;
    // Layers that close to the same set would give the same turn; one set per axis lets each
    // closure be tried once.
    std::set<TLayerFlags> Seen;
    for (size_t l = 0; l < Axis.Layers.size(); ++l) {
      if (!P.CalcMovingLayers(static_cast<int>(a), static_cast<int>(l), 1)) continue;
      // Copied because the selection is shared scratch that the next calculation may overwrite.
      const TLayerFlags Closure = TSelection::Layers;
      if (Axis.IsLayerFixed(Closure) || !Seen.insert(Closure).second) continue;
      if (std::optional<std::string> Reason = MakeTurn(B, static_cast<int32_t>(a), Closure, false)) {
        Result.Reason = *Reason;
        break;
      }
    }
  }
  // Runs after all layer turns, so that a rotation equal to one of them is dropped. The result is
  // ignored because MakeTurn gives no reason for rotations.
  for (size_t a = 0; a < P.FAxes.size() && Result.Reason.empty(); ++a)
    if (P.FAxes[a]->Enabled) MakeTurn(B, static_cast<int32_t>(a), TLayerFlags(P.FAxes[a]->Layers.size(), true), true);
  TSelection::Layers = SavedLayers;
  P.MovingParts().Clear();
  if (!Result.Reason.empty()) return Result;
  if (Model.LayerTurnCount() == 0) {
    Result.Reason = "no layer can turn";
    return Result;
  }
  // Rotations after the layer turns, as the header promises.
  std::stable_partition(Model.Turns.begin(), Model.Turns.end(), [](const TBasicTurn& T) { return !T.Rotation; });
  // The builder still refers to the local model, so it must not be used after this move.
  Result.Model = std::move(Model);
  return Result;
}

std::optional<TPerm> ReadState(const TPuzzleModel& Model, const TPuzzle& Puzzle) {
  if (Puzzle.FParts.size() != Model.PartCount) return std::nullopt;
  // Taken from the axes as they stand now, which cancels a turn of the whole puzzle that carried
  // its axes along.
  const TFrame Frame = FrameOf(Puzzle);
  const TPlaceIndex Index(Model.Places);
  TPerm State(Model.Degree());
  std::vector<bool> Hit(Model.Degree(), false);
  for (size_t s = 0; s < Model.Degree(); ++s) {
    const TPart& Part = *Puzzle.FParts[Model.PartNo[s]];
    if (Model.FaceNo[s] >= Part.GetFaceCount()) return std::nullopt;
    const TFace& Face = *Part.GetFace(Model.FaceNo[s]);
    const int32_t At = Index.Find({Frame.Of(FaceCentre(Face)), Frame.Of(Face.GetNorm())});
    // Two stickers on one place would make the result no permutation, so that state is refused
    // just like a sticker off the places.
    if (At < 0 || Hit[At]) return std::nullopt;
    Hit[At] = true;
    // Indexed by sticker and holding its place, the same direction as a turn's permutation; a
    // solved puzzle reads as the identity.
    State[s] = static_cast<uint16_t>(At);
  }
  return State;
}

TModelResult ModelOfDefinition(const TPuzzle& Puzzle, const TDefinitionLoader& Load) {
  TModelResult Result;
  const std::string Definition = TLibrary::ResolveFileName(Puzzle.Header.FileName);
  std::error_code Error;
  // The error code overload reports an unreadable path as not a file instead of throwing.
  if (Definition.empty() || !std::filesystem::is_regular_file(Definition, Error)) {
    Result.Reason = "its definition file \"" + Puzzle.Header.FileName + "\" is not there";
    return Result;
  }
  std::unique_ptr<TPuzzle> Start;
  try {
    Start = Load(Definition);
  } catch (const std::exception& E) {
    Result.Reason = "its definition file " + Definition + " does not load: " + E.what();
    return Result;
  }
  // Also covers a loader that returns nothing. Equal part counts are needed because ReadState
  // pairs parts by number.
  if (!Start || Start->FParts.size() != Puzzle.FParts.size()) {
    Result.Reason = "its definition file " + Definition + " has other parts than the puzzle";
    return Result;
  }
  // The loaded puzzle is destroyed on return; the model keeps numbers and copies, no pointers into
  // it.
  return BuildModel(*Start);
}
