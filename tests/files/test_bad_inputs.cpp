// The table of bad inputs: hostile or damaged files of every reader, each read through the entry
// the program uses, each ending with a clear error (never a crash or a hang). The files are in
// tests/fixtures/bad/; docs/limits.md lists what the user sees and what is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "files/uFigureCommands.h"
#include "files/uLibrary.h"
#include "files/uMenuSkeleton.h"
#include "files/uVectorImage.h"
#include "files/uXmlReadWrite.h"
#include "geometry/uErrors.h"
#include "script/uScript.h"

namespace {

const std::string kBad = QUORVEX_FIXTURES_DIR "/bad/";

// A puzzle file loaded as the program loads one: the header names the class, a fresh puzzle of
// it is filled; a file that cannot be read at all is an error too.
void LoadPuzzle(const std::string& File) {
  TPuzzle Probe;
  TLibrary::PuzzleLoadHeaderFromFile(Probe, File);
  std::unique_ptr<TPuzzle> Puzzle = TLibrary::GetPuzzleClassByName(Probe.Header.ClassString).Create();
  if (!TLibrary::PuzzleLoadFromFile(*Puzzle, File)) throw EQuorvexError(File + ": not loaded");
  Puzzle->AfterLoadEvent();
}

void LoadCache(const std::string& File) {
  TLibrary Library;
  Library.LoadFromBinaryFile(File);
}

void LoadMenu(const std::string& File) { TMenuSkeleton::LoadFromFile(File); }

void LoadVectorImage(const std::string& File) { TVectorImage().LoadFromFile(File); }

struct TBadInput {
  const char* File;
  std::function<void(const std::string&)> Reader;
  const char* Message;  // the whole message, or its start when it ends with "..."
};

class BadInputs : public ::testing::Test {
 protected:
  // A load limit small enough for a quick test; the loader's own budget must enforce it.
  void SetUp() override { TXmlReadWrite::LoadStatementLimit = 100'000; }
  void TearDown() override {
    TXmlReadWrite::LoadStatementLimit = kLoadStatementLimit;
    TFigureCommands::MaxParts = kMaxParts;
  }
};

std::string ErrorOf(const TBadInput& Case) {
  try {
    Case.Reader(kBad + Case.File);
  } catch (const EQuorvexError& E) {
    return E.what();
  }
  return "(no error)";
}

bool Matches(const std::string& Actual, std::string Expected) {
  if (Expected.size() >= 3 && Expected.compare(Expected.size() - 3, 3, "...") == 0) {
    Expected.resize(Expected.size() - 3);
    return Actual.compare(0, Expected.size(), Expected) == 0;
  }
  return Actual == Expected;
}

TEST_F(BadInputs, EachEndsWithAClearError) {
  const std::string Limit = "Script statement limit exceeded: more than 100000 statements";
  const TBadInput Cases[] = {
      {"loop-forever.xml", LoadPuzzle, ""},  // message below: it names the statement
      {"repeat-forever.xml", LoadPuzzle, ""},
      {"split-forever.xml", LoadPuzzle, ""},
      {"stops-forever.xml", LoadPuzzle, ""},
      {"self-include.xml", LoadPuzzle, "...self-include.xml:7: LoadFrom recursion too deep: self-include.xml"},
      {"macro-recursion.xml", LoadPuzzle, "...macro-recursion.xml:5: Macro recursion too deep: Again"},
      {"truncated.xml", LoadPuzzle, "...truncated.xml:6:21: Start-end tags mismatch"},
      {"truncated.cub", LoadPuzzle, "Read from stream error"},
      {"count-2e9.cub", LoadPuzzle, "Read from stream error"},
      {"Puzzles.cache", LoadCache, "Read from stream error"},
      {"Menu.xml", LoadMenu, "...Menu.xml:5:23: Start-end tags mismatch"},
      {"bad-colour.vec", LoadVectorImage, "...bad-colour.vec: '-zz' is not a valid integer value"},
  };
  for (const TBadInput& Case : Cases) {
    // A fixture lost on the way (say, to an ignore rule) would read as "no error" and hide the cause.
    ASSERT_TRUE(std::filesystem::exists(kBad + Case.File)) << Case.File;
    const std::string Actual = ErrorOf(Case);
    std::string Expected = Case.Message;
    if (Expected.empty()) {
      EXPECT_NE(Actual.find(Case.File), std::string::npos) << Actual;
      EXPECT_NE(Actual.find(Limit), std::string::npos) << Case.File << ": " << Actual;
      continue;
    }
    // Messages that name the file start with its full path.
    if (Expected.compare(0, 3, "...") == 0) Expected = kBad + Expected.substr(3);
    EXPECT_TRUE(Matches(Actual, Expected)) << Case.File << "\n  actual:   " << Actual << "\n  expected: " << Expected;
  }
  // A failed load leaves no budget behind for the scripts the user runs later.
  EXPECT_EQ(SharedScript().StatementLimit(), 0u);
}

// Parts cost the budget little each, so a document can pile up parts well within it; the bound on
// their number ends the load instead of memory running out. The bound is lowered for a quick test.
TEST_F(BadInputs, TooManyPartsEndTheLoad) {
  TXmlReadWrite::LoadStatementLimit = kLoadStatementLimit;
  TFigureCommands::MaxParts = 1000;
  const std::string Actual = ErrorOf({"parts-forever.xml", LoadPuzzle, ""});
  EXPECT_EQ(Actual, kBad + "parts-forever.xml:6: Too many parts: more than 1000");
}

}  // namespace
