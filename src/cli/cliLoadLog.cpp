// Loading with the load's own log lines kept (out-of-range FixedLayers items, duplicate plane
// distances, a LoadFrom file not found, a face that faces inward): check and info show them.
#include <iostream>

#include "cli/cliCommon.h"
#include "files/uLoadLog.h"
#include "model/uPuzzle.h"

namespace cli {

std::unique_ptr<TPuzzle> LoadPuzzleLogged(const std::string& FileName, std::vector<std::string>& Log) {
  std::unique_ptr<TPuzzle> Puzzle;
  {
    const TLoadLog Lines;
    try {
      Puzzle = LoadPuzzle(FileName);
    } catch (...) {
      Log = Lines.Lines();
      for (const std::string& Line : Log) std::cerr << "quorvex-cli: " << Line << "\n";
      throw;
    }
    Log = Lines.Lines();
  }
  for (const std::string& Line : Log) std::cerr << "quorvex-cli: " << Line << "\n";
  return Puzzle;
}

std::string JsonStringList(const std::vector<std::string>& Items) {
  std::string Out = "[";
  for (size_t i = 0; i < Items.size(); ++i) Out += (i ? "," : "") + JsonString(Items[i]);
  return Out + "]";
}

}  // namespace cli
