// The puzzle library: the catalogue of the definition documents found in the folders "Puzzles"
// and "new" of the program folder, kept in the cache "Puzzles.cache" so that a start reads
// again only the headers of new or changed files; the registry of puzzle classes, through which
// a header's Class value selects the class a puzzle is created as; and the one entry point for
// loading and saving a puzzle file by its extension.
// One library serves the whole program, GlobalLibrary, created by the first class registration.
// A library owns its entries and its registry entries; the filtered list points into the
// entries. Puzzle classes are static objects of the modules that define them and outlive every
// library; entries refer to them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/uPuzzle.h"

using TPuzzleFactory = std::function<std::unique_ptr<TPuzzle>()>;

// A puzzle class: the name a header's Class value gives (the name the object's ClassName
// returns) and how to create an instance.
struct TPuzzleClass {
  std::string ClassName;
  TPuzzleFactory Create;
};

// The class entry of T, for a static object of the module that defines T.
template <class T>
TPuzzleClass MakePuzzleClass(std::string ClassName) {
  return {std::move(ClassName), [] { return std::unique_ptr<TPuzzle>(std::make_unique<T>()); }};
}

// The key Sort compares, case-insensitively. The values are stored in the settings.
enum TSortType : int32_t {
  SORT_BY_NAME = 0,
  SORT_BY_ALIASES = 1,
  SORT_BY_CLASS = 2,
  SORT_BY_MENU = 3,
  SORT_BY_FILE = 4,
  SORT_BY_INVERTOR = 5,
  SORT_BY_PROGRAMMER = 6,
  SORT_BY_ADDED = 7
};

// One catalogue entry: what the library shows, filters, sorts and opens without loading.
class TLibraryItem {
 public:
  // Every field but Id.
  void Assign(const TLibraryItem& Item);
  // Every non-empty word of Filter (lower case, split at single spaces) occurs in some field. The
  // tags are no such field: they have a filter of their own (TLibrary::SetTagFilter).
  bool MatchFilter(const std::string& Filter) const;
  // Whether the entry has every choice (TTags::Holds: "kind:value" that tag, a bare word any tag
  // value or free tag); no choices match every entry.
  bool HasTags(const std::vector<std::string>& Choices) const;
  // The values of the entry's tags of one kind; free words are of the kind "other".
  std::vector<std::string> TagsOfKind(const std::string& Kind) const;
  const std::string& ClassName() const;

  TLibraryItem();

  // Position at which the entry was added; stable while the program runs, not cached.
  int32_t Id = 0;
  // Never null; the TPuzzle class by default.
  const TPuzzleClass* PuzzleClass;
  std::string Name;
  std::string Aliases;
  // Menu paths separated by ";", levels of a path separated by "\".
  std::string MenuString;
  // Relative to the program folder, with "/" between folders.
  std::string FileName;
  // Modification time when the header was read: days since 30 December 1899, local time.
  double FileAge = 0;
  int32_t FileSize = 0;
  std::string Inventor;
  std::string Programmer;
  std::string Added;
  std::string Link;
  // The words of the definition's Tags, as written.
  std::vector<std::string> Tags;
};

// One registered class.
class TLibraryClassItem {
 public:
  const TPuzzleClass* PuzzleClass = nullptr;
};

// A definition file found by a scan.
struct TFileRec {
  double TimeStamp = 0;
  int32_t FileSize = 0;
};

class TLibrary {
 public:
  // --- Class registry and puzzle files (they work on GlobalLibrary) ---

  // The TPuzzle class: always known, and the answer of every lookup that finds nothing.
  static const TPuzzleClass& DefaultPuzzleClass();
  // Creates GlobalLibrary when needed and appends the class; a class whose name is already
  // registered (ignoring letter case) is not added again.
  static void RegisterPuzzleClass(const TPuzzleClass& PuzzleClass);
  // The first registered class of this name, ignoring letter case; else the TPuzzle class.
  static const TPuzzleClass& GetPuzzleClassByName(const std::string& ClassName);
  // By the lower-case extension: ".cub" reads the header of a saved state when the file exists
  // (the header is cleared when it does not), ".xml" the header of a definition. True for these
  // two extensions whether or not a header was read, false for any other. A file that exists but
  // cannot be read raises "<file>: cannot be read: <reason>".
  static bool PuzzleLoadHeaderFromFile(TPuzzle& Puzzle, const std::string& FileName);
  // Loads a saved state (".cub") or a definition (".xml") into a fresh puzzle of the right
  // class, then the images of its textures; a texture whose file is missing is logged. False for
  // a missing file, another format version, a definition without a header or another
  // extension; a file that exists but cannot be read (no permission, a folder, a device) raises
  // "<file>: cannot be read: <reason>", and errors in the file's contents are raised.
  static bool PuzzleLoadFromFile(TPuzzle& Puzzle, const std::string& FileName);
  // A new puzzle of the class the file's header names, loaded and set up as after every load
  // (AfterLoadEvent done); null where PuzzleLoadFromFile reports false; errors in the contents
  // raise as there.
  static std::unique_ptr<TPuzzle> LoadPuzzleOfItsClass(const std::string& FileName);
  // Writes the saved state; raises "Cannot create file "<file>": <reason>" when the file cannot
  // be written (the old file is then kept).
  static void PuzzleSaveToStreamFile(TPuzzle& Puzzle, const std::string& FileName);

  // --- The program folder ---

  // The folder library names are relative to, ending with "/". By default the executable's, or
  // "<executable's folder>/../share/quorvex/" when the library is there and not beside it.
  static const std::string& ProgramDir();
  // "" restores the default.
  static void SetProgramDir(const std::string& Dir);
  // The file FileName names (TUtils::FindFile): a relative name is looked for in the program
  // folder, then in the current one, as written and then with backslashes read as separators.
  // A name found nowhere is left as it is.
  static std::string ResolveFileName(const std::string& FileName);
  // Where the program keeps its own files (docs/install-layout.md): a one-folder copy (its program
  // folder writable, not an installed ".../share/quorvex/", and already holding "Quorvex.ini",
  // "Saved.cub", "solves.db" or "Recovery.journal") keeps all of them beside the program;
  // otherwise each kind goes to the user's folder for it, created when missing (the program
  // folder when there is no home at all):
  // the user's data (saved states, recovery journal and snapshots, solve records):
  // "$XDG_DATA_HOME/quorvex/" (or "~/.local/share/quorvex/");
  static std::string WritableDir(const std::string& ProgramDir);
  // the settings: "$XDG_CONFIG_HOME/quorvex/" (or "~/.config/quorvex/");
  static std::string ConfigDir(const std::string& ProgramDir);
  // What can be made again from the library (its cache, the pictures) stays with a library
  // folder that can be written and is not an installed one; else it goes to
  // "$XDG_CACHE_HOME/quorvex/" (or "~/.cache/quorvex/").
  static std::string CacheDir(const std::string& ProgramDir);
  // CacheDir + "Puzzles.cache".
  static std::string CacheFileName(const std::string& ProgramDir);
  // Earlier versions kept the user's data and the cache with the settings. Moves what is found
  // there (saved states, journals and snapshots, the solve database with its side files, pending
  // solves; the cache and pictures) to its own folder. Nothing is overwritten: a file whose new
  // name is taken stays where it was. Returns "OLD to NEW" for each file moved (each is logged).
  static std::vector<std::string> MoveOldUserFiles(const std::string& ProgramDir);

  // --- The catalogue ---

  TLibrary() = default;
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;

  // Rebuilds the entries from the files of the program folder, reusing the cache for unchanged
  // files and rewriting it when anything changed. Args are the command-line arguments: with
  // "-checkfileage" a cached file whose modification time changed is read again too. A damaged
  // cache counts as none: it is copied to "Puzzles.cache.bad" beside it, one warning names it
  // (TUtils::LogWarning), every header is read again and a new cache written. The cache is
  // replaced through ReplaceFile, so programs loading the same folder at once never leave a
  // damaged one.
  void Load(const std::vector<std::string>& Args = {});
  // Empties the filtered list, the registry and the entries.
  void Clear();
  // Appends Item as the next entry; its Id is its position.
  void Add(std::unique_ptr<TLibraryItem> Item);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t FilteredCount() const { return static_cast<int32_t>(fFilteredItems.size()); }
  // Null outside the list.
  TLibraryItem* Get(int32_t Index) const;
  TLibraryItem* GetFiltered(int32_t Index) const;
  TLibraryItem* GetById(int32_t Id) const;
  // Position of the first entry of the puzzle's class whose Name is the header's Name (letter
  // case matters); -1 when there is none.
  int32_t FindPuzzle(const TPuzzle& Puzzle) const;
  int32_t FindPuzzleInFiltered(const TPuzzle& Puzzle) const;

  // Sorts by the mode's key (ascending; equal keys keep their order), then filters again. Any
  // other value only filters again.
  void Sort(TSortType Mode);
  // Keeps the entries that match Filter (any case) and the tag filter, in list order.
  void SetFilter(const std::string& Filter);
  // Keeps, besides the text filter, the entries that have for each kind among Choices one of
  // its chosen tags ("kind:value"; a bare word is a free tag), as the library window's facets
  // ask (TTags::HoldsOneOfEachKind); no choices keep all. Filters again.
  void SetTagFilter(const std::vector<std::string>& Choices);
  const std::vector<std::string>& TagFilter() const { return fTagFilter; }
  TSortType SortMode() const { return fSortMode; }
  const std::string& Filter() const { return fFilter; }
  const std::vector<std::unique_ptr<TLibraryClassItem>>& LibraryClasses() const { return fLibraryClasses; }

  // Reads a cache file into this library; false when the file does not exist. A cache of another
  // version adds nothing; a damaged or unreadable one raises.
  bool LoadFromBinaryFile(const std::string& FileName);
  // Writes this library as a cache file; false when it cannot be written.
  bool SaveToBinaryFile(const std::string& FileName) const;

 private:
  static TLibrary& Global();

  std::vector<std::unique_ptr<TLibraryItem>> FItems;
  std::vector<TLibraryItem*> fFilteredItems;
  std::vector<std::unique_ptr<TLibraryClassItem>> fLibraryClasses;
  TSortType fSortMode = SORT_BY_MENU;
  std::string fFilter;
  std::vector<std::string> fTagFilter;
};

// The program's library; null until the first class registration. Tests may reset it.
extern std::unique_ptr<TLibrary> GlobalLibrary;
