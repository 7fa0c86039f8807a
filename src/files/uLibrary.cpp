#include "files/uLibrary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <set>

#include "files/uFileAccess.h"
#include "files/uStreamReadWrite.h"
#include "files/uTags.h"
#include "files/uTexture.h"
#include "files/uXmlReadWrite.h"
#include "geometry/uErrors.h"
#include "geometry/uUtils.h"
#include "model/uPuzzle.h"

namespace fs = std::filesystem;

std::unique_ptr<TLibrary> GlobalLibrary;

namespace {

const char* const kCacheName = "Puzzles.cache";
// A library's cache is a few hundred bytes per document; one of this size is not ours.
constexpr off_t kMaxCacheBytes = off_t(64) << 20;
// Added to the cache's name for the copy of a damaged cache.
const char* const kDamagedSuffix = ".bad";
// Scanned in this order.
const char* const kLibraryFolders[] = {"Puzzles", "new"};
const char* const kCheckFileAgeSwitch = "-checkfileage";
// 30 December 1899, the day date-time values count from, lies this many days before 1970.
constexpr double kUnixEpochDays = 25569;
constexpr double kSecondsPerDay = 86400;

std::string& ProgramDirSetting() {
  static std::string Dir;
  return Dir;
}

// Letters A to Z only, like the text comparisons the library's keys are made for.
std::string LowerAscii(std::string S) {
  for (char& C : S)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return S;
}

bool SameTextAscii(const std::string& A, const std::string& B) {
  return A.size() == B.size() && LowerAscii(A) == LowerAscii(B);
}

std::string WithSlash(std::string Dir) {
  if (Dir.empty()) return "./";
  if (Dir.back() != '/') Dir += '/';
  return Dir;
}

// An installed copy keeps its executables in <prefix>/bin and the shipped library in
// <prefix>/share/quorvex (docs/install-layout.md); a built tree or a folder installation keeps
// both side by side. Found relative to the executable, so an unpacked package runs as well.
const char* const kInstalledDataDir = "../share/quorvex/";
const char* const kInstalledDataSuffix = "/share/quorvex/";

// The folder of the shipped library for an executable in StartDir (ending with "/").
std::string DataDirFor(const std::string& StartDir) {
  std::error_code Ec;
  if (fs::is_directory(StartDir + "Puzzles", Ec)) return StartDir;
  const std::string Shared = StartDir + kInstalledDataDir;
  if (!fs::is_directory(Shared + "Puzzles", Ec)) return StartDir;
  return WithSlash(fs::path(Shared).lexically_normal().string());
}

// The shared data of an installed copy is never written, not even by a user who could (root).
bool IsInstalledDataDir(const std::string& Dir) {
  const std::string Suffix = kInstalledDataSuffix;
  return Dir.size() >= Suffix.size() && Dir.compare(Dir.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
}

// "$<Variable>/quorvex/" when the variable holds an absolute path, else "~/<HomeFallback>/quorvex/",
// created when missing; Otherwise when there is no home either.
std::string UserDir(const char* Variable, const char* HomeFallback, const std::string& Otherwise) {
  std::string Base;
  if (const char* Xdg = std::getenv(Variable); Xdg && Xdg[0] == '/')
    Base = Xdg;
  else if (const char* Home = std::getenv("HOME"); Home && Home[0])
    Base = std::string(Home) + "/" + HomeFallback;
  else
    return Otherwise;
  const std::string Dir = WithSlash(Base) + "quorvex/";
  std::error_code Ec;
  fs::create_directories(Dir, Ec);
  return Dir;
}

std::string LowerExtension(const std::string& FileName) {
  return LowerAscii(fs::path(FileName).extension().string());
}

// The bytes of a saved state or cache; false when the file does not exist. A file that exists
// but cannot be read raises with the system's reason.
bool ReadStream(const std::string& FileName, TMemoryStream& Stream) {
  int Error = 0;
  if (Stream.LoadFromFile(FileName, &Error)) return true;
  if (IsMissingFile(Error)) return false;
  throw EQuorvexError(FileName + ": cannot be read: " + FileErrorText(Error));
}

// A modification time as a date-time value in local time.
double FileTimeToDateTime(const timespec& Time) {
  const time_t Seconds = Time.tv_sec;
  tm Local{};
  localtime_r(&Seconds, &Local);
  const double LocalSeconds = static_cast<double>(Seconds + Local.tm_gmtoff) + Time.tv_nsec * 1e-9;
  return LocalSeconds / kSecondsPerDay + kUnixEpochDays;
}

// A found definition file: its name relative to the program folder and its time and size.
struct TFoundFile {
  std::string RelName;
  TFileRec Rec;
};

// The ".xml" files of one folder (sorted by name), then each subfolder in turn (sorted by
// name), skipping names that begin with "."; Visited keeps a folder reached again through a
// link from being scanned twice, or forever.
void ScanFolder(const std::string& ProgramDir, const std::string& RelDir, std::set<fs::path>& Visited,
                std::vector<TFoundFile>& Found) {
  std::error_code Ec;
  const fs::path Dir = ProgramDir + RelDir;
  const fs::path Canonical = fs::canonical(Dir, Ec);
  if (Ec || !Visited.insert(Canonical).second) return;
  std::vector<std::string> Files;
  std::vector<std::string> Folders;
  for (fs::directory_iterator It(Dir, Ec), End; !Ec && It != End; It.increment(Ec)) {
    const std::string Name = It->path().filename().string();
    if (Name.empty() || Name[0] == '.') continue;
    std::error_code TypeEc;
    if (It->is_directory(TypeEc))
      Folders.push_back(Name);
    else if (It->is_regular_file(TypeEc) && LowerExtension(Name) == ".xml")
      Files.push_back(Name);
  }
  std::sort(Files.begin(), Files.end());
  std::sort(Folders.begin(), Folders.end());
  for (const std::string& Name : Files) {
    const std::string RelName = RelDir + "/" + Name;
    struct stat Info;
    if (::stat((ProgramDir + RelName).c_str(), &Info) != 0) continue;
    const auto Size = std::min<long long>(Info.st_size, INT32_MAX);
    Found.push_back({RelName, {FileTimeToDateTime(Info.st_mtim), static_cast<int32_t>(Size)}});
  }
  for (const std::string& Name : Folders) ScanFolder(ProgramDir, RelDir + "/" + Name, Visited, Found);
}

std::vector<TFoundFile> ScanLibraryFolders(const std::string& ProgramDir) {
  std::vector<TFoundFile> Found;
  std::set<fs::path> Visited;
  for (const char* Folder : kLibraryFolders) ScanFolder(ProgramDir, Folder, Visited, Found);
  return Found;
}

std::string UpperAscii(std::string S) {
  for (char& C : S)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return S;
}

// The key an entry is sorted by in Mode. Folded to upper case, as the usual case-insensitive text
// comparison does: that puts "\" and "_" after the letters, which orders menu paths.
std::string SortKey(const TLibraryItem& Item, TSortType Mode) {
  switch (Mode) {
    case SORT_BY_NAME: return UpperAscii(Item.Name);
    case SORT_BY_ALIASES: return UpperAscii(Item.Aliases);
    case SORT_BY_CLASS: return UpperAscii(Item.ClassName());
    case SORT_BY_MENU: return UpperAscii(Item.MenuString);
    case SORT_BY_FILE: return UpperAscii(Item.FileName);
    case SORT_BY_INVERTOR: return UpperAscii(Item.Inventor);
    case SORT_BY_PROGRAMMER: return UpperAscii(Item.Programmer);
    case SORT_BY_ADDED: return UpperAscii(Item.Added);
  }
  return {};
}

bool IsSortMode(TSortType Mode) { return Mode >= SORT_BY_NAME && Mode <= SORT_BY_ADDED; }

// Every texture's image, looked for as named, beside the puzzle's file and in the program folder.
void LoadTextures(TPuzzle& Puzzle) {
  for (const auto& Texture : Puzzle.FTextures) {
    const std::string PuzzleFile = TLibrary::ResolveFileName(Puzzle.Header.FileName);
    if (Texture->Load(PuzzleFile) || Texture->Load(TLibrary::ProgramDir())) continue;
    TUtils::Log("TLibrary.PuzzleLoadFromFile error: File " + Texture->FileName + " not found");
  }
}

}  // namespace

// --- TLibraryItem ---

TLibraryItem::TLibraryItem() : PuzzleClass(&TLibrary::DefaultPuzzleClass()) {}

void TLibraryItem::Assign(const TLibraryItem& Item) {
  const int32_t KeptId = Id;
  *this = Item;
  Id = KeptId;
}

const std::string& TLibraryItem::ClassName() const { return PuzzleClass->ClassName; }

bool TLibraryItem::MatchFilter(const std::string& Filter) const {
  std::string Rest = Filter;
  std::vector<std::string> Fields;
  while (!Rest.empty()) {
    const std::string Word = TUtils::Parse(Rest, " ");
    if (Word.empty()) continue;
    if (Fields.empty())
      for (const std::string* Field :
           {&Name, &Aliases, &ClassName(), &MenuString, &FileName, &Inventor, &Programmer, &Link, &Added})
        Fields.push_back(LowerAscii(*Field));
    const bool Found = std::any_of(Fields.begin(), Fields.end(),
                                   [&Word](const std::string& Field) { return Field.find(Word) != std::string::npos; });
    if (!Found) return false;
  }
  return true;
}

bool TLibraryItem::HasTags(const std::vector<std::string>& Choices) const {
  return std::all_of(Choices.begin(), Choices.end(),
                     [this](const std::string& Choice) { return TTags::Holds(Tags, Choice); });
}

std::vector<std::string> TLibraryItem::TagsOfKind(const std::string& Kind) const {
  return TTags::ValuesOfKind(Tags, Kind);
}

// --- Class registry ---

const TPuzzleClass& TLibrary::DefaultPuzzleClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TPuzzle>("TPuzzle");
  return Class;
}

TLibrary& TLibrary::Global() {
  if (!GlobalLibrary) GlobalLibrary = std::make_unique<TLibrary>();
  return *GlobalLibrary;
}

void TLibrary::RegisterPuzzleClass(const TPuzzleClass& PuzzleClass) {
  auto& Classes = Global().fLibraryClasses;
  const bool Known = std::any_of(Classes.begin(), Classes.end(), [&PuzzleClass](const auto& Item) {
    return SameTextAscii(Item->PuzzleClass->ClassName, PuzzleClass.ClassName);
  });
  if (Known) return;
  auto Item = std::make_unique<TLibraryClassItem>();
  Item->PuzzleClass = &PuzzleClass;
  Classes.push_back(std::move(Item));
}

const TPuzzleClass& TLibrary::GetPuzzleClassByName(const std::string& ClassName) {
  if (GlobalLibrary)
    for (const auto& Item : GlobalLibrary->fLibraryClasses)
      if (SameTextAscii(Item->PuzzleClass->ClassName, ClassName)) return *Item->PuzzleClass;
  return DefaultPuzzleClass();
}

// --- Puzzle files ---

bool TLibrary::PuzzleLoadHeaderFromFile(TPuzzle& Puzzle, const std::string& FileName) {
  const std::string Extension = LowerExtension(FileName);
  const std::string Path = ResolveFileName(FileName);
  if (Extension == ".cub") {
    TMemoryStream Stream;
    if (ReadStream(Path, Stream))
      TStreamReadWrite(Stream).PuzzleLoadHeaderFromStream(Puzzle);
    else
      Puzzle.ClearHeader();
    return true;
  }
  if (Extension == ".xml") {
    TXmlReadWrite::PuzzleLoadHeaderFromXmlFile(Puzzle, Path);
    return true;
  }
  return false;
}

bool TLibrary::PuzzleLoadFromFile(TPuzzle& Puzzle, const std::string& FileName) {
  const std::string Extension = LowerExtension(FileName);
  const std::string Path = ResolveFileName(FileName);
  bool Loaded = false;
  if (Extension == ".cub") {
    TMemoryStream Stream;
    Loaded = ReadStream(Path, Stream) && TStreamReadWrite(Stream).PuzzleLoadFromStream(Puzzle);
  } else if (Extension == ".xml") {
    Loaded = TXmlReadWrite::PuzzleLoadFromXmlFile(Puzzle, Path);
  }
  if (Loaded) LoadTextures(Puzzle);
  return Loaded;
}

std::unique_ptr<TPuzzle> TLibrary::LoadPuzzleOfItsClass(const std::string& FileName) {
  TPuzzle Probe;
  PuzzleLoadHeaderFromFile(Probe, FileName);
  std::unique_ptr<TPuzzle> Puzzle = GetPuzzleClassByName(Probe.Header.ClassString).Create();
  if (!PuzzleLoadFromFile(*Puzzle, FileName)) return nullptr;
  Puzzle->AfterLoadEvent();
  return Puzzle;
}

void TLibrary::PuzzleSaveToStreamFile(TPuzzle& Puzzle, const std::string& FileName) {
  TMemoryStream Stream;
  TStreamReadWrite(Stream).PuzzleSaveToStream(Puzzle);
  int Error = 0;
  if (!Stream.SaveToFile(FileName, &Error))
    throw EQuorvexError("Cannot create file \"" + FileName + "\": " + FileErrorText(Error));
}

// --- The program folder ---

const std::string& TLibrary::ProgramDir() {
  std::string& Dir = ProgramDirSetting();
  if (Dir.empty()) Dir = DataDirFor(WithSlash(TUtils::GetStartDir()));
  return Dir;
}

void TLibrary::SetProgramDir(const std::string& Dir) { ProgramDirSetting() = Dir.empty() ? "" : WithSlash(Dir); }

std::string TLibrary::ResolveFileName(const std::string& FileName) {
  const std::string Found = TUtils::FindFile(FileName, {ProgramDir(), ""});
  return Found.empty() ? FileName : Found;
}

namespace {

// The files whose presence beside the program makes it a one-folder copy that keeps them there.
const char* const kOneFolderMarkers[] = {"Quorvex.ini", "Saved.cub", "solves.db", "Recovery.journal"};

bool IsOneFolderCopy(const std::string& Dir) {
  if (IsInstalledDataDir(Dir) || ::access(Dir.c_str(), W_OK) != 0) return false;
  struct stat Info;
  for (const char* Name : kOneFolderMarkers)
    if (::lstat((Dir + Name).c_str(), &Info) == 0) return true;
  return false;
}

// The user's data the program writes, by name: the saved states, the recovery journals and their
// snapshots and marks, what a recovery kept, the solve records and what is pending for them.
bool IsUserDataName(const std::string& Name) {
  auto Starts = [&](const char* Prefix) { return Name.rfind(Prefix, 0) == 0; };
  auto Ends = [&](const char* Suffix) {
    const size_t N = std::char_traits<char>::length(Suffix);
    return Name.size() >= N && Name.compare(Name.size() - N, N, Suffix) == 0;
  };
  if ((Starts("Saved") || Starts("Recovered") || Starts("Recovery")) && (Ends(".cub") || Ends(".bad"))) return true;
  if (Starts("Recovery") && (Ends(".journal") || Ends(".recovering"))) return true;
  if (Starts("solves-pending") && Ends(".csv")) return true;
  return false;
}

const char* const kDatabaseFiles[] = {"solves.db", "solves.db-wal", "solves.db-shm", "solves.db-journal"};

// Renames From to To unless To exists (nothing is ever overwritten); true when moved.
bool MoveAside(const std::string& From, const std::string& To) {
  struct stat Info;
  if (::lstat(To.c_str(), &Info) == 0 || ::lstat(From.c_str(), &Info) != 0) return false;
  if (S_ISDIR(Info.st_mode) && !fs::is_directory(From)) return false;
  std::error_code Ec;
  fs::rename(From, To, Ec);
  if (!Ec) return true;
  // Another file system: a regular file is copied (never over an existing one) and then removed.
  if (!S_ISREG(Info.st_mode) || !fs::copy_file(From, To, fs::copy_options::none, Ec) || Ec) return false;
  fs::remove(From, Ec);
  return true;
}

}  // namespace

std::string TLibrary::WritableDir(const std::string& ProgramDir) {
  const std::string Dir = WithSlash(ProgramDir);
  if (IsOneFolderCopy(Dir)) return Dir;
  return UserDir("XDG_DATA_HOME", ".local/share", Dir);
}

std::string TLibrary::ConfigDir(const std::string& ProgramDir) {
  const std::string Dir = WithSlash(ProgramDir);
  if (IsOneFolderCopy(Dir)) return Dir;
  return UserDir("XDG_CONFIG_HOME", ".config", Dir);
}

std::string TLibrary::CacheDir(const std::string& ProgramDir) {
  // The cache describes the documents of one library folder, and the tool may load any folder:
  // a folder that can hold its own cache keeps it, rather than all of them sharing one that each
  // load would rebuild.
  const std::string Dir = WithSlash(ProgramDir);
  if (!IsInstalledDataDir(Dir) && ::access(Dir.c_str(), W_OK) == 0) return Dir;
  return UserDir("XDG_CACHE_HOME", ".cache", Dir);
}

std::string TLibrary::CacheFileName(const std::string& ProgramDir) { return CacheDir(ProgramDir) + kCacheName; }

std::vector<std::string> TLibrary::MoveOldUserFiles(const std::string& ProgramDir) {
  std::vector<std::string> Moved;
  const std::string Old = ConfigDir(ProgramDir);
  const std::string Data = WritableDir(ProgramDir);
  const std::string Cache = CacheDir(ProgramDir);
  if (Old == Data) return Moved;  // a one-folder copy keeps its layout
  auto Move = [&](const std::string& Name, const std::string& To) {
    if (MoveAside(Old + Name, To + Name)) Moved.push_back(Old + Name + " to " + To + Name);
  };
  // The database goes with its side files, or not at all: a WAL without its database is lost.
  struct stat Info;
  bool DatabaseFree = true;
  for (const char* Name : kDatabaseFiles) DatabaseFree = DatabaseFree && ::lstat((Data + Name).c_str(), &Info) != 0;
  if (DatabaseFree)
    for (const char* Name : kDatabaseFiles) Move(Name, Data);
  std::error_code Ec;
  std::vector<std::string> Names;
  for (fs::directory_iterator It(Old, Ec), End; !Ec && It != End; It.increment(Ec))
    Names.push_back(It->path().filename().string());
  std::sort(Names.begin(), Names.end());
  for (const std::string& Name : Names)
    if (IsUserDataName(Name)) Move(Name, Data);
  if (Old != Cache) {
    Move(kCacheName, Cache);
    Move("Thumbnails", Cache);
  }
  for (const std::string& Line : Moved) TUtils::Log("Moved " + Line);
  return Moved;
}

// --- The catalogue ---

void TLibrary::Clear() {
  fFilteredItems.clear();
  fLibraryClasses.clear();
  FItems.clear();
}

void TLibrary::Add(std::unique_ptr<TLibraryItem> Item) {
  Item->Id = Count();
  FItems.push_back(std::move(Item));
}

TLibraryItem* TLibrary::Get(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FItems[Index].get() : nullptr;
}

TLibraryItem* TLibrary::GetFiltered(int32_t Index) const {
  return Index >= 0 && Index < FilteredCount() ? fFilteredItems[Index] : nullptr;
}

TLibraryItem* TLibrary::GetById(int32_t Id) const {
  for (const auto& Item : FItems)
    if (Item->Id == Id) return Item.get();
  return nullptr;
}

namespace {

template <class TList>
int32_t FindPuzzleIn(const TList& List, const TPuzzle& Puzzle) {
  const std::string ClassName = Puzzle.ClassName();
  for (size_t i = 0; i < List.size(); ++i)
    if (List[i]->ClassName() == ClassName && List[i]->Name == Puzzle.Header.Name) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

int32_t TLibrary::FindPuzzle(const TPuzzle& Puzzle) const { return FindPuzzleIn(FItems, Puzzle); }

int32_t TLibrary::FindPuzzleInFiltered(const TPuzzle& Puzzle) const { return FindPuzzleIn(fFilteredItems, Puzzle); }

void TLibrary::Sort(TSortType Mode) {
  fSortMode = Mode;
  if (IsSortMode(Mode)) {
    // Keys are lowered once, not at every comparison.
    std::vector<std::pair<std::string, std::unique_ptr<TLibraryItem>>> Keyed;
    Keyed.reserve(FItems.size());
    for (auto& Item : FItems) Keyed.emplace_back(SortKey(*Item, Mode), std::move(Item));
    std::stable_sort(Keyed.begin(), Keyed.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (size_t i = 0; i < Keyed.size(); ++i) FItems[i] = std::move(Keyed[i].second);
  }
  SetFilter(fFilter);
}

void TLibrary::SetFilter(const std::string& Filter) {
  fFilter = Filter;
  const std::string Lower = LowerAscii(Filter);
  fFilteredItems.clear();
  for (const auto& Item : FItems)
    if (Item->MatchFilter(Lower) && TTags::HoldsOneOfEachKind(Item->Tags, fTagFilter))
      fFilteredItems.push_back(Item.get());
}

void TLibrary::SetTagFilter(const std::vector<std::string>& Choices) {
  fTagFilter = Choices;
  SetFilter(fFilter);
}

bool TLibrary::LoadFromBinaryFile(const std::string& FileName) {
  TMemoryStream Stream;
  if (!ReadStream(FileName, Stream)) return false;
  TStreamReadWrite(Stream).LibraryLoadFromStream(*this);
  return true;
}

bool TLibrary::SaveToBinaryFile(const std::string& FileName) const {
  TMemoryStream Stream;
  TStreamReadWrite(Stream).LibrarySaveToStream(*this);
  return Stream.SaveToFile(FileName);
}

namespace {

// Reads the cache of the library into Cache; false when it must be written anew whatever the
// scan finds. A damaged cache is as good as none (every header is read again), but it may be
// the trace of a fault the user wants to see: it is kept beside as "Puzzles.cache.bad" and
// named in one warning. Its bytes are copied rather than the file renamed, so that a program
// scanning at the same time and already done cannot lose its fresh cache to the rename.
bool ReadCache(const std::string& CacheName, TLibrary& Cache) {
  TMemoryStream Stream;
  int Error = RegularFileCheck(CacheName);
  struct stat Info;
  const bool TooLarge = !Error && ::stat(CacheName.c_str(), &Info) == 0 && Info.st_size > kMaxCacheBytes;
  // Not ours at all (a pipe, a folder, a device, or far larger than any library's): renamed
  // aside unread, so that neither this read nor the next write waits on it or fails on it.
  if ((Error && !IsMissingFile(Error)) || TooLarge) {
    const std::string Bad = SetFileAside(CacheName);
    TUtils::LogWarning(CacheName + ": " + (TooLarge ? std::string("far too large") : FileErrorText(Error)) + ", " +
                       (Bad.empty() ? std::string("cannot be set aside") : "set aside as " + Bad) +
                       "; every puzzle header is read again");
    return false;
  }
  if (!Stream.LoadFromFile(CacheName, &Error)) {
    if (IsMissingFile(Error)) return true;
    TUtils::LogWarning(CacheName + ": cannot be read: " + FileErrorText(Error) + "; every puzzle header is read again");
    return false;
  }
  try {
    TStreamReadWrite(Stream).LibraryLoadFromStream(Cache);
    return true;
  } catch (const EQuorvexError& E) {
    Cache.Clear();
    const std::string Bad = CacheName + kDamagedSuffix;
    const std::string Kept = Stream.SaveToFile(Bad, &Error) ? "kept as " + Bad
                                                            : "cannot keep it as " + Bad + ": " + FileErrorText(Error);
    TUtils::LogWarning(CacheName + ": damaged (" + E.what() + "), " + Kept + "; every puzzle header is read again");
    return false;
  }
}

}  // namespace

void TLibrary::Load(const std::vector<std::string>& Args) {
  const bool CheckFileAge = std::any_of(Args.begin(), Args.end(),
                                        [](const std::string& Arg) { return LowerAscii(Arg) == kCheckFileAgeSwitch; });
  const std::string Dir = ProgramDir();
  const std::string CacheName = CacheFileName(Dir);
  const std::vector<TFoundFile> Found = ScanLibraryFolders(Dir);

  TLibrary Cache;
  bool Changed = !ReadCache(CacheName, Cache);
  // Names are compared exactly: this file system tells "a.xml" from "A.xml". Of several
  // entries with one name only the first counts.
  std::map<std::string, const TLibraryItem*> CacheIndex;
  for (const auto& Item : Cache.FItems) CacheIndex.emplace(Item->FileName, Item.get());

  FItems.clear();
  fFilteredItems.clear();
  TPuzzle HeaderPuzzle;
  for (const TFoundFile& File : Found) {
    const auto Cached = CacheIndex.find(File.RelName);
    if (Cached != CacheIndex.end() && Cached->second->FileSize == File.Rec.FileSize &&
        (!CheckFileAge || Cached->second->FileAge == File.Rec.TimeStamp)) {
      if (!Cached->second->MenuString.empty()) {
        auto Item = std::make_unique<TLibraryItem>();
        Item->Assign(*Cached->second);
        Add(std::move(Item));
      }
      CacheIndex.erase(Cached);
      continue;
    }
    try {
      HeaderPuzzle.ClearHeader();
      PuzzleLoadHeaderFromFile(HeaderPuzzle, Dir + File.RelName);
    } catch (const std::exception& E) {
      TUtils::Log("Error loading header from " + File.RelName + ": " + E.what());
      continue;
    }
    const TPuzzleHeader& Header = HeaderPuzzle.Header;
    if (Header.MenuString.empty()) continue;
    Changed = true;
    auto Item = std::make_unique<TLibraryItem>();
    Item->PuzzleClass = &GetPuzzleClassByName(Header.ClassString);
    Item->Name = Header.Name;
    Item->Aliases = Header.Aliases;
    Item->MenuString = Header.MenuString;
    Item->FileName = File.RelName;
    Item->FileAge = File.Rec.TimeStamp;
    Item->FileSize = File.Rec.FileSize;
    Item->Inventor = Header.Inventor;
    Item->Programmer = Header.Programmer;
    Item->Added = Header.Added;
    Item->Link = Header.Link;
    Item->Tags = Header.Tags;
    Add(std::move(Item));
  }
  if ((Changed || !CacheIndex.empty()) && !SaveToBinaryFile(CacheName))
    TUtils::LogWarning("Cannot write the library cache " + CacheName);
}
