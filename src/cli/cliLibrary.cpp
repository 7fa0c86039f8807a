// library [--dir D] [--filter TEXT] [--tag WORD]... [--sort MODE] [--json]: scans a program folder
// as the program does at start-up (cache included) and lists the entries that match.
#include <filesystem>
#include <map>
#include <ostream>

#include "cli/cliCommon.h"
#include "files/uLibrary.h"
#include "files/uTags.h"
#include "geometry/uErrors.h"

namespace cli {

namespace {

TSortType SortMode(const std::string& Text) {
  static const std::map<std::string, TSortType> kModes = {
      {"name", SORT_BY_NAME},       {"aliases", SORT_BY_ALIASES}, {"class", SORT_BY_CLASS},
      {"menu", SORT_BY_MENU},       {"file", SORT_BY_FILE},       {"inventor", SORT_BY_INVERTOR},
      {"programmer", SORT_BY_PROGRAMMER}, {"added", SORT_BY_ADDED}};
  const auto It = kModes.find(Text);
  if (It == kModes.end())
    throw TUsageError{"unknown sort mode '" + Text + "' (name, aliases, class, menu, file, inventor, programmer, added)"};
  return It->second;
}

// A program folder named on the command line must exist and hold a library folder: a mistyped
// name would otherwise list nothing and succeed (and, not being writable, send the cache to
// the user's config folder).
void CheckProgramDir(const std::string& Dir) {
  namespace fs = std::filesystem;
  std::error_code Ec;
  if (!fs::exists(Dir, Ec)) throw EQuorvexError(Dir + ": no such folder");
  if (!fs::is_directory(Dir, Ec)) throw EQuorvexError(Dir + ": not a folder");
  if (!fs::is_directory(fs::path(Dir) / "Puzzles", Ec) && !fs::is_directory(fs::path(Dir) / "new", Ec))
    throw EQuorvexError(Dir + ": holds neither a \"Puzzles\" nor a \"new\" folder");
}

// Every "--tag WORD", in order. A word is "kind:value" or a bare word; a colon with nothing on one
// side of it would match nothing, silently.
std::vector<std::string> TagChoices(TArgs& Args) {
  std::vector<std::string> Choices;
  while (Args.Has("tag")) {
    const std::string Word = Args.Option("tag");
    const TTag Tag = TTags::Parse(Word);
    if (Word.find(':') != std::string::npos && (Tag.Kind.empty() || Tag.Value.empty()))
      throw TUsageError{"--tag takes KIND:VALUE or a single word: " + Word};
    Choices.push_back(Word);
  }
  return Choices;
}

}  // namespace

int RunLibrary(TArgs Args, std::ostream& Out) {
  const bool Json = Args.Flag("json");
  const bool CheckAge = Args.Flag("checkfileage");
  const std::string Dir = Args.Option("dir");
  const std::string Filter = Args.Option("filter");
  const std::string Sort = Args.Option("sort");
  const std::vector<std::string> Tags = TagChoices(Args);
  if (!Args.Positionals().empty()) throw TUsageError{"library takes no positional arguments"};
  EnsureRegistered();
  if (!Dir.empty()) {
    CheckProgramDir(Dir);
    TLibrary::SetProgramDir(Dir);
  }
  TLibrary& Library = *GlobalLibrary;
  Library.Load(CheckAge ? std::vector<std::string>{"-checkfileage"} : std::vector<std::string>{});
  if (!Sort.empty()) Library.Sort(SortMode(Sort));
  Library.SetFilter(Filter);
  if (Json) Out << "[";
  int Shown = 0;
  for (int i = 0; i < Library.FilteredCount(); ++i) {
    const TLibraryItem& It = *Library.GetFiltered(i);
    if (!It.HasTags(Tags)) continue;
    if (Json)
      Out << (Shown ? "," : "") << "{\"id\":" << It.Id << ",\"name\":" << JsonString(It.Name)
          << ",\"class\":" << JsonString(It.ClassName()) << ",\"menu\":" << JsonString(It.MenuString)
          << ",\"file\":" << JsonString(It.FileName) << ",\"inventor\":" << JsonString(It.Inventor)
          << ",\"added\":" << JsonString(It.Added) << ",\"tags\":" << JsonStringList(It.Tags) << "}";
    else
      Out << It.Id << "\t" << It.Name << "\t" << It.ClassName() << "\t" << It.MenuString << "\t" << It.FileName
          << "\n";
    ++Shown;
  }
  if (Json)
    Out << "]\n";
  else
    Out << Shown << " of " << Library.Count() << " puzzles\n";
  return kOk;
}

}  // namespace cli
