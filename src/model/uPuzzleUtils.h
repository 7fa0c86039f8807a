// TPuzzleUtils: operations on a whole puzzle. The construction half carries out the figure
// commands of a definition (cutting, splitting, gluing, hiding, finding parts and faces by a
// point); the other half holds the tests the solved-check rules are made of. Stateless; every
// method takes the puzzle first. Parts removed by an operation are freed by it, so pointers to
// them held elsewhere (a selection, a moving-parts list) must be dropped by the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/uPlane.h"
#include "geometry/uUtils.h"
#include "model/uPartSplitter.h"
#include "model/uPuzzleBase.h"

class TPuzzleUtils {
 public:
  TPuzzleUtils() = delete;

  // --- Construction ---

  // Keeps what lies on the outside of Plane: visible parts wholly inside are removed, those it
  // crosses are replaced by their outside piece, closed by a face of Color (edge mask
  // InvisibleEdges). Hidden parts are left alone.
  static void CutByPlane(TPuzzleBase& Puzzle, const TPlane& Plane, TColor Color, int32_t InvisibleEdges);
  // Replaces every visible part Plane crosses by its inside piece (cap Color2, mask
  // InvisibleEdges2) followed by its outside piece (cap Color1, mask InvisibleEdges1).
  static void SplitByPlane(TPuzzleBase& Puzzle, const TPlane& Plane, TColor Color1, TColor Color2,
                           int32_t InvisibleEdges1, int32_t InvisibleEdges2);
  // Splits along every cutting plane of every axis; the new faces are uncoloured.
  static void SplitByAxes(TPuzzleBase& Puzzle);
  // The planes SplitByAxes splits by, in its order: axis by axis, each from its first layer on.
  static std::vector<TSplitPlane> AxesSplitPlanes(const TPuzzleBase& Puzzle);
  // Glues two parts of the puzzle into one, which takes Part1's place. False, with the puzzle
  // unchanged, when they do not touch along a pair of uncoloured faces, when they are the same
  // part or when either is not a part of this puzzle.
  static bool CombineParts(TPuzzleBase& Puzzle, const TPart* Part1, const TPart* Part2);
  // Removes the visible parts without a coloured face (the sticker visibility is not looked at).
  static void RemoveGrayParts(TPuzzleBase& Puzzle);

  static void SetAllVisible(TPuzzleBase& Puzzle);
  static void SetAllInvisible(TPuzzleBase& Puzzle);
  static void InvertVisibility(TPuzzleBase& Puzzle);
  // A part number outside the part list is ignored.
  static void SetPartVisible(TPuzzleBase& Puzzle, int PartNo);

  // The first visible part, in part order, that contains V; nullptr when none does.
  static TPart* GetVisiblePartContaining(const TPuzzleBase& Puzzle, const TVector& V);
  // The face of that part whose plane is nearest to V; nullptr when no visible part contains V.
  static TFace* GetNearestVisibleFace(const TPuzzleBase& Puzzle, const TVector& V);
  // Whether a visible part has a face with that texture looking along axis AxisNo (Dir true)
  // or against it (Dir false).
  static bool SideHasTexture(const TPuzzleBase& Puzzle, int AxisNo, bool Dir, int32_t TextureId);

  // --- Solved-check tests ---
  // Stickers are the faces of visible parts. A face is coloured when IsColored, and whole when
  // all its edges are visible: faces with a hidden edge are pieces of a larger sticker drawn
  // across several parts and are left out of the direction and plane tests.

  // Appends every coloured face of every visible part, in part and face order.
  static void GetColoredFaces(const TPuzzleBase& Puzzle, std::vector<TFace*>& Faces);
  // Faces of visible parts with a colour, shown or not.
  static int GetColoredFacesCount(const TPuzzleBase& Puzzle);
  // Appends the colours of coloured faces of visible parts in order of first appearance, of
  // whole faces only when IgnoreInvisibleEdges.
  static void ListUniqueColors(const TPuzzleBase& Puzzle, std::vector<TColor>& Colors, bool IgnoreInvisibleEdges);
  // Number of different planes among the coloured whole faces.
  static int CountUniquePlanes(const TPuzzleBase& Puzzle);
  // All whole faces of Color (shown or not) look the same way as the first of them, or, with
  // WithOpposite, the same or the opposite way.
  static bool CheckColorHasSingleDirection(const TPuzzleBase& Puzzle, TColor Color, bool WithOpposite);
  // CheckColorHasSingleDirection for every colour shown on a whole face.
  static bool CheckEachColorHasSingleDirection(const TPuzzleBase& Puzzle, bool WithOpposite);
  // No two coloured faces of one colour lie in one plane.
  static bool CheckEachFaceConsistsOfDifferentColors(const TPuzzleBase& Puzzle);
  // No two stickers of one colour share a row or a column of a side of a cube-like puzzle.
  static bool CheckEachRowColConsistsOfDifferentColors(const TPuzzleBase& Puzzle);
  // As above, and not both on the main diagonal, nor both on the anti-diagonal of a 4x4 side.
  static bool CheckEachRowColDiagConsistsOfDifferentColors(const TPuzzleBase& Puzzle);
  // All coloured whole faces in one plane have the colour of the first of them.
  static bool CheckEachPlaneHasOneColor(const TPuzzleBase& Puzzle);
  // Coloured faces of different parts that share an edge have the same colour.
  static bool CheckAdjoiningFacesHaveSameColors(const TPuzzleBase& Puzzle);
};
