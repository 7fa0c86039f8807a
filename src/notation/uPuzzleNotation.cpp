/*
 * Chooses where a puzzle's move names come from. NotationOf loads the definition anew, while
 * StartNotationOf treats the puzzle it is given as that load; both then pass through
 * StartNotation, so the view angles are picked in one place. BuildNotation makes the final choice
 * among document names, cube letters and an empty list.
 */
#include "notation/uPuzzleNotation.h"

#include <filesystem>

#include "files/uLibrary.h"
#include "files/uXmlUtils.h"
#include "model/uPuzzle.h"
#include "notation/uCubeLetters.h"
#include "notation/uNotationDocument.h"
#include "notation/uStartView.h"

namespace {

// Compares axis by axis in order, so layer counts 3, 3, 2 and 3, 2, 3 differ. Axis directions play
// no part.
bool SameLayerCounts(const std::vector<TAxisShape>& A, const std::vector<TAxisShape>& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (A[i].LayerCount() != B[i].LayerCount()) return false;
  return true;
}

// The error_code overload makes a missing file give false instead of raising.
bool IsDefinitionFile(const std::string& FileName) {
  std::error_code Error;
  const std::filesystem::path Path(FileName);
  return XmlSameText(Path.extension().string().c_str(), ".xml") && std::filesystem::is_regular_file(Path, Error);
}

}  // namespace

TNotation BuildNotation(const TPuzzle& Start, const T4x4Matrix& ToView, const std::string& DefinitionFile) {
  std::vector<TAxisShape> Axes = AxisShapes(Start);
  std::vector<TMoveName> Names;
  if (!DefinitionFile.empty()) Names = ReadDocumentNames(DefinitionFile, Axes);
  // Axes is moved from only in a statement that returns, so the cube test and the returns below
  // still find it whole.
  if (!Names.empty()) return TNotation(std::move(Axes), std::move(Names), false);
  if (IsCubeAxes(Start)) return TNotation(std::move(Axes), CubeLetters(Start, ToView), true);
  return TNotation(std::move(Axes), {}, false);
}

namespace {

TNotation StartNotation(const TPuzzle& Start, const std::string& Definition) {
  const TPuzzleHeader& H = Start.Header;
  return BuildNotation(Start, H.HasStartView ? StartViewMatrix(H.StartZAngle, H.StartXAngle) : StartViewMatrix(),
                       Definition);
}

}  // namespace

TNotation NotationOf(const TPuzzle& Puzzle, const TDefinitionLoader& Load) {
  const std::string Definition = TLibrary::ResolveFileName(Puzzle.Header.FileName);
  std::unique_ptr<TPuzzle> Start;
  if (IsDefinitionFile(Definition)) {
    try {
      Start = Load(Definition);
    } catch (const std::exception&) {
      // A saved state outlives a definition that no longer loads; it is named as it lies.
      Start.reset();
    }
  }
  // Start is null when there was no definition file or its load raised, hence the test before the
  // shapes are compared.
  if (Start && SameLayerCounts(AxisShapes(*Start), AxisShapes(Puzzle))) return StartNotation(*Start, Definition);
  // The empty file name makes BuildNotation skip the document.
  return BuildNotation(Puzzle, TMatrix::SingleMatrix(), "");
}

std::optional<TNotation> StartNotationOf(const TPuzzle& Fresh) {
  const std::string Definition = TLibrary::ResolveFileName(Fresh.Header.FileName);
  if (!IsDefinitionFile(Definition)) return std::nullopt;
  return StartNotation(Fresh, Definition);
}
