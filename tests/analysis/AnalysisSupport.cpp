/*
 * Finds the shipped puzzle documents in the source tree and turns them into puzzles and models for
 * the tests. Names are relative to the puzzles folder, and the ones the listings return can be
 * passed straight back to the loaders.
 */
#include "AnalysisSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "files/uLibrary.h"
#include "model/uPuzzle.h"
#include "puzzles/uPuzzleClasses.h"

namespace fs = std::filesystem;

namespace {

fs::path PuzzlesDir() { return fs::path(QUORVEX_SOURCE_DIR) / "data" / "Puzzles"; }

}  // namespace

std::unique_ptr<TPuzzle> LoadDefinition(const std::string& FileName) {
  RegisterPuzzleClasses();
  return TLibrary::LoadPuzzleOfItsClass(FileName);
}

std::unique_ptr<TPuzzle> LoadShipped(const std::string& RelName) {
  // Normalising folds "Puzzles/../new/a.xml" into "new/a.xml", so names from the second folder
  // load too.
  return LoadDefinition((PuzzlesDir() / RelName).lexically_normal().string());
}

TPuzzleModel ShippedModel(const std::string& RelName) {
  auto Puzzle = LoadShipped(RelName);
  if (!Puzzle) {
    // ADD_FAILURE does not stop the test: the caller goes on with an empty model.
    ADD_FAILURE() << RelName << " does not load";
    return {};
  }
  TModelResult R = BuildModel(*Puzzle);
  if (!R.Model) {
    ADD_FAILURE() << RelName << " has no model: " << R.Reason;
    return {};
  }
  return std::move(*R.Model);
}

std::vector<std::string> ShippedDocuments() {
  std::vector<std::string> Names;
  for (const fs::path& Root : {PuzzlesDir(), PuzzlesDir() / ".." / "new"})
    for (const auto& Entry : fs::recursive_directory_iterator(Root))
      if (Entry.is_regular_file() && Entry.path().extension() == ".xml")
        Names.push_back(fs::relative(Entry.path(), PuzzlesDir()).generic_string());
  // Directory iteration has no fixed order; sorting gives the same list on each machine.
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::vector<std::string> AnalysableDocuments() {
  std::vector<std::string> Names;
  for (const std::string& Name : ShippedDocuments()) {
    auto Puzzle = LoadShipped(Name);
    // A document that does not load or has no model is left out here without failing the test,
    // unlike in ShippedModel.
    if (Puzzle && BuildModel(*Puzzle).Model) Names.push_back(Name);
  }
  return Names;
}
