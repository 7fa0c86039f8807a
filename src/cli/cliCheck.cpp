// check PATH... [--json]: loads every definition document under the paths as the window loads
// it, one line per file.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <ostream>

#include "cli/cliCommon.h"
#include "geometry/uErrors.h"
#include "model/uPuzzle.h"
#include "notation/uPuzzleNotation.h"

namespace cli {

void CollectFiles(const std::string& PathText, const std::string& Extension, std::vector<std::string>& Files) {
  namespace fs = std::filesystem;
  const fs::path Path(PathText);
  std::error_code Ec;
  if (fs::is_directory(Path, Ec)) {
    std::vector<std::string> Found;
    for (auto It = fs::recursive_directory_iterator(Path, fs::directory_options::skip_permission_denied, Ec);
         !Ec && It != fs::recursive_directory_iterator(); It.increment(Ec)) {
      std::string Ext = It->path().extension().string();
      std::transform(Ext.begin(), Ext.end(), Ext.begin(), [](unsigned char C) { return std::tolower(C); });
      if (Ext == Extension && It->is_regular_file(Ec)) Found.push_back(It->path().string());
    }
    std::sort(Found.begin(), Found.end());
    Files.insert(Files.end(), Found.begin(), Found.end());
  } else if (Extension == ".xml") {
    Files.push_back(Path.string());
  }
}

namespace {

// What the window does with a definition beyond its load, and fails on: it names the moves (a
// Notation element naming an axis or layer the puzzle lacks is refused there), and it shows the
// parts (a document whose body is in a LoadFrom file that is gone shows nothing).
void CheckAsTheWindowShows(const TPuzzle& Puzzle, const std::vector<std::string>& Log) {
  StartNotationOf(Puzzle);
  if (!Puzzle.FParts.empty()) return;
  // The load's warning of a LoadFrom file not found names the place and the cause.
  for (std::string Line : Log) {
    if (Line.find("LoadFrom") == std::string::npos) continue;
    if (Line.rfind("Warning: ", 0) == 0) Line.erase(0, 9);
    throw EQuorvexError(Line + "; the document builds no parts");
  }
  throw EQuorvexError(Puzzle.Header.FileName + ": the document builds no parts");
}

}  // namespace

int RunCheck(TArgs Args, std::ostream& Out) {
  const bool Json = Args.Flag("json");
  const auto Pos = Args.Positionals();
  if (Pos.empty()) throw TUsageError{"check needs at least one PATH"};
  std::vector<std::string> Files;
  for (const auto& P : Pos) CollectFiles(P, ".xml", Files);
  int Failed = 0;
  if (Json) Out << "[";
  for (size_t i = 0; i < Files.size(); ++i) {
    std::string Error;
    std::vector<std::string> Log;
    try {
      CheckAsTheWindowShows(*LoadPuzzleLogged(Files[i], Log), Log);
    } catch (const std::exception& E) {
      Error = E.what();
    }
    Failed += Error.empty() ? 0 : 1;
    if (Json)
      Out << (i ? "," : "") << "{\"file\":" << JsonString(Files[i]) << ",\"ok\":" << (Error.empty() ? "true" : "false")
          << (Error.empty() ? "" : ",\"error\":" + JsonString(Error)) << ",\"log\":" << JsonStringList(Log) << "}";
    else
      Out << Files[i] << ": " << (Error.empty() ? "ok" : Error) << "\n";
  }
  if (Json)
    Out << "]\n";
  else
    Out << Files.size() - Failed << " ok, " << Failed << " failed\n";
  return Failed ? kFailed : kOk;
}

}  // namespace cli
