// lint PATH... [--json]: the author's warnings about definition documents (TDocumentLint), and
// the include files under the paths that no document reads.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

#include "cli/cliCommon.h"
#include "files/uDocumentLint.h"
#include "geometry/uUtils.h"
#include "notation/uPuzzleNotation.h"

namespace cli {

namespace {

std::string Canonical(const std::string& File) {
  std::error_code Ec;
  const std::filesystem::path P = std::filesystem::weakly_canonical(std::filesystem::absolute(File, Ec), Ec);
  return Ec ? File : P.string();
}

// Include files (".inc") under the paths that none of the documents reads, directly or through
// another include file.
std::vector<TLintWarning> UnusedIncludes(const std::vector<std::string>& Paths, const std::vector<std::string>& Documents) {
  std::vector<std::string> Includes;
  for (const std::string& P : Paths) CollectFiles(P, ".inc", Includes);
  std::set<std::string> Read;
  std::vector<std::string> Pending = Documents;
  while (!Pending.empty()) {
    const std::string File = Pending.back();
    Pending.pop_back();
    for (const std::string& Included : TDocumentLint::IncludedFiles(File))
      if (Read.insert(Included).second) Pending.push_back(Included);
  }
  std::vector<TLintWarning> Warnings;
  for (const std::string& Include : Includes) {
    if (Read.count(Canonical(Include))) continue;
    const auto Intended = TDocumentLint::IntendedChecks(Include);
    if (std::find(Intended.begin(), Intended.end(), "unused-include") != Intended.end()) continue;
    Warnings.push_back({Include, 0, "unused-include", "no document under the paths reads this include file"});
  }
  return Warnings;
}

void PrintJson(std::ostream& Out, size_t Files, const std::vector<TLintWarning>& Warnings) {
  Out << "{\"files\":" << Files << ",\"warnings\":[";
  for (size_t i = 0; i < Warnings.size(); ++i) {
    const TLintWarning& W = Warnings[i];
    Out << (i ? "," : "") << "{\"file\":" << JsonString(W.File) << ",\"line\":"
        << (W.Line > 0 ? std::to_string(W.Line) : "null") << ",\"check\":" << JsonString(W.Check)
        << ",\"message\":" << JsonString(W.Message) << "}";
  }
  Out << "]}\n";
}

}  // namespace

int RunLint(TArgs Args, std::ostream& Out) {
  const bool Json = Args.Flag("json");
  const auto Pos = Args.Positionals();
  if (Pos.empty()) throw TUsageError{"lint needs at least one PATH"};
  EnsureRegistered();
  // Macros that scramble draw the same numbers on every run, so two runs report alike.
  TUtils::SetRandomSeed(1);
  std::vector<std::string> Files;
  for (const auto& P : Pos) {
    std::vector<std::string> Found;
    CollectFiles(P, ".xml", Found);
    // In a folder, other XML (the menu skeleton) is not a definition; a file named is linted.
    std::error_code Ec;
    const bool Folder = std::filesystem::is_directory(P, Ec);
    for (const std::string& F : Found)
      if (!Folder || TDocumentLint::IsDefinition(F)) Files.push_back(F);
  }
  std::vector<TLintWarning> Warnings;
  for (const std::string& File : Files) {
    ResetScript();
    // The window names the moves of what it loads: a Notation it refuses fails the document.
    const auto Found = TDocumentLint::Lint(File, [](const TPuzzle& Puzzle) { StartNotationOf(Puzzle); });
    Warnings.insert(Warnings.end(), Found.begin(), Found.end());
  }
  const auto Unused = UnusedIncludes(Pos, Files);
  Warnings.insert(Warnings.end(), Unused.begin(), Unused.end());
  if (Json) {
    PrintJson(Out, Files.size(), Warnings);
  } else {
    for (const TLintWarning& W : Warnings) Out << TDocumentLint::Format(W) << "\n";
    Out << Files.size() << " document(s), " << Warnings.size() << " warning(s)\n";
  }
  return Warnings.empty() ? kOk : kFailed;
}

}  // namespace cli
