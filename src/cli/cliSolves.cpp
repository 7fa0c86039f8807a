// solves [--db FILE] [--puzzle NAME] [--session NAME] [--json]: the recorded solves with their
// statistics, per session and puzzle; solves import FILE.csv and solves export FILE.csv move
// them to and from other timers and spreadsheets. The database is the one the program writes.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <sys/stat.h>

#include "cli/cliCommon.h"
#include "files/uFileAccess.h"
#include "geometry/uErrors.h"
#include "records/uSolveChecks.h"
#include "records/uSolveCsv.h"
#include "records/uSolveStats.h"
#include "records/uSolveStore.h"

namespace cli {

namespace {

struct TSolvesOptions {
  std::string Db;
  bool DbGiven = false;
  TSolveFilter Filter;
  bool Json = false;
};

// The store of an existing database. A database named on the command line must exist (a
// mistyped name would otherwise list nothing and succeed); the program's own may not exist yet,
// and then there is nothing to list.
std::unique_ptr<TSolveStore> OpenExisting(const TSolvesOptions& O) {
  std::error_code Ec;
  if (!std::filesystem::exists(O.Db, Ec)) {
    if (O.DbGiven) throw EQuorvexError(O.Db + ": no such file");
    return nullptr;
  }
  TStoreOptions Options;
  Options.Create = false;
  auto Store = std::make_unique<TSolveStore>(O.Db, Options);
  if (!Store->IsOpen()) throw EQuorvexError(Store->Problem());
  return Store;
}

// A result as JSON: milliseconds, "DNF", or null where there is none.
std::string JsonResult(const std::optional<TResultMs>& R) {
  if (!R) return "null";
  return *R == kDnf ? "\"DNF\"" : std::to_string(*R);
}

std::string TextResult(const std::optional<TResultMs>& R) { return R ? FormatTime(*R) : "-"; }
std::string TextAverage(const std::optional<TResultMs>& R) { return R ? FormatAverage(*R) : "-"; }

void PrintStatsText(const TSolveStats& S, std::ostream& Out) {
  char Deviation[32] = "-";
  if (S.StdDev) std::snprintf(Deviation, sizeof(Deviation), "%.2f", *S.StdDev / 1000);
  Out << "  count " << S.Count << ", DNFs " << S.Dnfs << ", best " << TextResult(S.Best) << ", worst "
      << TextResult(S.Worst) << ", mean " << TextAverage(S.Mean) << ", deviation " << Deviation << "\n  ";
  for (size_t i = 0; i < S.Averages.size(); ++i)
    Out << (i ? ", " : "") << "ao" << S.Averages[i].Size << " " << TextAverage(S.Averages[i].Current) << " (best "
        << TextAverage(S.Averages[i].Best) << ")";
  Out << "\n";
}

std::string StatsJson(const TSolveStats& S) {
  std::string J = "{\"count\":" + std::to_string(S.Count) + ",\"dnfs\":" + std::to_string(S.Dnfs) +
                  ",\"best_ms\":" + JsonResult(S.Best) + ",\"worst_ms\":" + JsonResult(S.Worst) +
                  ",\"mean_ms\":" + JsonResult(S.Mean) + ",\"deviation_ms\":" + (S.StdDev ? JsonNumber(*S.StdDev) : "null");
  for (const TAverageStats& A : S.Averages)
    J += ",\"ao" + std::to_string(A.Size) + "\":{\"current_ms\":" + JsonResult(A.Current) +
         ",\"best_ms\":" + JsonResult(A.Best) + "}";
  return J + "}";
}

std::string SolveJson(const TSolve& S) {
  return "{\"id\":" + std::to_string(S.Id) + ",\"date\":" + JsonString(S.Date) +
         ",\"time_ms\":" + std::to_string(S.TimeMs) + ",\"penalty\":" + JsonString(PenaltyText(S.Penalty)) +
         ",\"result_ms\":" + JsonResult(ResultOf(S)) + ",\"result\":" + JsonString(FormatResult(S.TimeMs, S.Penalty)) +
         ",\"moves\":" + std::to_string(S.MoveCount) + ",\"puzzle_file\":" + JsonString(S.PuzzleFile) +
         ",\"definition_hash\":" + JsonString(S.DefinitionHash) + ",\"scramble\":" + JsonString(S.Scramble) +
         ",\"solution\":" + JsonString(SolutionText(S.Moves)) + "}";
}

int List(const TSolvesOptions& O, std::ostream& Out) {
  std::map<std::pair<std::string, std::string>, std::vector<TSolve>> Groups;
  if (const auto Store = OpenExisting(O))
    for (TSolve& S : Store->Solves(O.Filter, O.Json)) Groups[{S.Session, S.Puzzle}].push_back(std::move(S));
  if (O.Json) Out << "{\"database\":" << JsonString(O.Db) << ",\"groups\":[";
  size_t Total = 0;
  for (const auto& [Key, Solves] : Groups) {
    std::vector<TResultMs> Results;
    for (const TSolve& S : Solves)
      if (!S.Assisted) Results.push_back(ResultOf(S));
    const TSolveStats Stats = ComputeStats(Results);
    if (O.Json) {
      Out << (Total ? "," : "") << "{\"session\":" << JsonString(Key.first) << ",\"puzzle\":" << JsonString(Key.second)
          << ",\"solves\":[";
      for (size_t i = 0; i < Solves.size(); ++i) Out << (i ? "," : "") << SolveJson(Solves[i]);
      Out << "],\"stats\":" << StatsJson(Stats) << "}";
    } else {
      // Text from the database may come from any file imported before it was checked: it is
      // printed so that it cannot drive the terminal.
      Out << "Session \"" << PrintableText(Key.first) << "\", puzzle \"" << PrintableText(Key.second) << "\"\n";
      for (const TSolve& S : Solves)
        Out << "  " << S.Id << "\t" << PrintableText(S.Date) << "\t" << FormatResult(S.TimeMs, S.Penalty) << "\t"
            << S.MoveCount << " moves\t" << PrintableText(S.Scramble) << "\n";
      PrintStatsText(Stats, Out);
    }
    Total += Solves.size();
  }
  if (O.Json)
    Out << "]}\n";
  else
    Out << Total << (Total == 1 ? " solve" : " solves") << " in " << O.Db << "\n";
  return kOk;
}

// The file is read as it is written to the database, a row at a time; a bad row anywhere leaves
// the database as it was.
int Import(const TSolvesOptions& O, const std::string& File, std::ostream& Out) {
  TCsvInputFile Input;
  if (const int Error = Input.Open(File)) throw EQuorvexError(File + ": cannot be read: " + FileErrorText(Error));
  TSolvesCsvReader Reader(Input.Stream(), File);
  TSolveStore Store(O.Db);
  if (!Store.IsOpen()) throw EQuorvexError(Store.Problem());
  const TImportResult R = Store.Import([&](TSolve& S) { return Reader.Next(S); });
  Out << R.Added << " imported, " << R.Skipped << " already in " << O.Db << "\n";
  return kOk;
}

int Export(const TSolvesOptions& O, const std::string& File, std::ostream& Out) {
  std::vector<TSolve> Solves;
  if (const auto Store = OpenExisting(O)) Solves = Store->Solves(O.Filter, true);
  if (const int Error = WriteFileAsAsked(File, WriteSolvesCsv(Solves)))
    throw EQuorvexError(File + ": cannot be written: " + FileErrorText(Error));
  // Written into a device or a pipe (/dev/stdout), the summary would land in the CSV itself.
  struct stat Info {};
  const bool Regular = ::stat(File.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
  (Regular ? Out : std::cerr) << CsvExportSummary(CountCsvExport(Solves), File) << "\n";
  return kOk;
}

}  // namespace

int RunSolves(TArgs Args, std::ostream& Out) {
  TSolvesOptions O;
  O.Json = Args.Flag("json");
  O.DbGiven = Args.Has("db");
  O.Db = O.DbGiven ? Args.Option("db") : DefaultSolveDatabase();
  O.Filter.Puzzle = Args.Option("puzzle");
  O.Filter.Session = Args.Option("session");
  const std::vector<std::string> Words = Args.Positionals();
  if (Words.empty()) return List(O, Out);
  const std::string& Action = Words[0];
  if (Action != "import" && Action != "export") throw TUsageError{"unknown action '" + Action + "' (import, export)"};
  if (Words.size() != 2) throw TUsageError{Action + " takes one CSV file"};
  if (O.Json) throw TUsageError{"--json is for the listing"};
  if (Action == "export") return Export(O, Words[1], Out);
  if (!O.Filter.Puzzle.empty() || !O.Filter.Session.empty())
    throw TUsageError{"import takes every row of the file; --puzzle and --session are for the listing and export"};
  return Import(O, Words[1], Out);
}

}  // namespace cli
