// Tags: splitting and parsing the words, what an author is warned about, and how a library of
// tagged documents answers a user's choices, both as the command line asks (every choice) and as
// the window's facets ask (one choice of each kind), with and without the text filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/uLibrary.h"
#include "files/uTags.h"
#include "test_library_support.h"
#include "test_stream_support.h"

namespace {

using TWords = std::vector<std::string>;

TEST(Tags, SplitParseAndKinds) {
  const TWords Words = TTags::Split("  shape:cube\tmechanism:face-turning\n mechanism:bandaged classic difficulty:3 ");
  EXPECT_EQ(Words, (TWords{"shape:cube", "mechanism:face-turning", "mechanism:bandaged", "classic", "difficulty:3"}));
  EXPECT_EQ(TTags::Join(Words), "shape:cube mechanism:face-turning mechanism:bandaged classic difficulty:3");
  EXPECT_TRUE(TTags::Split(" \n\t ").empty());

  struct TCase {
    std::string Word;
    TTag Expected;
  };
  const TCase Cases[] = {
      {"shape:cube", {"shape", "cube"}},  {"classic", {"other", "classic"}}, {"other:classic", {"other", "classic"}},
      {":cube", {"", "cube"}},            {"shape:", {"shape", ""}},         {"a:b:c", {"a", "b:c"}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(TTags::Parse(C.Word), C.Expected) << C.Word;

  EXPECT_EQ(TTags::Kinds(Words), (TWords{"shape", "mechanism", "other", "difficulty"}));
  EXPECT_EQ(TTags::ValuesOfKind(Words, "mechanism"), (TWords{"face-turning", "bandaged"}));
  EXPECT_EQ(TTags::ValuesOfKind(Words, "other"), (TWords{"classic"}));
  EXPECT_TRUE(TTags::ValuesOfKind(Words, "family").empty());
}

TEST(Tags, ProblemsOfMalformedWords) {
  struct TCase {
    std::string Word;
    std::string Problem;  // "" for a good word
  };
  const TCase Cases[] = {
      {"shape:cube", ""},
      {"difficulty:1", ""},
      {"difficulty:5", ""},
      {"family:nxnxn", ""},
      {"era:1980s", ""},  // a kind of its own
      {"classic", ""},
      {"mechanism:deep-cut", ""},
      {"difficulty:9", "tag 'difficulty:9': a difficulty is 1 to 5"},
      {"difficulty:0", "tag 'difficulty:0': a difficulty is 1 to 5"},
      {"difficulty:easy", "tag 'difficulty:easy': a difficulty is 1 to 5"},
      {":cube", "tag ':cube' has no kind before its colon"},
      {"shape:", "tag 'shape:' has no value after its colon"},
      {":", "tag ':' has no kind before its colon"},
      {"shape:cube:big", "tag 'shape:cube:big' has more than one colon"},
      {"Shape:Cube", "tag 'Shape:Cube' may hold only lower-case letters a-z, digits and '-' (words are hyphenated)"},
      {"family:n_x_n", "tag 'family:n_x_n' may hold only lower-case letters a-z, digits and '-' (words are hyphenated)"},
      {"shape:blob", "tag 'shape:blob': not a known shape"},
      {"mechanism:twisty", "tag 'mechanism:twisty': not a known mechanism"},
  };
  for (const TCase& C : Cases) {
    const std::string Problem = TTags::Problem(C.Word);
    if (C.Problem.empty())
      EXPECT_EQ(Problem, "") << C.Word;
    else
      EXPECT_EQ(Problem.rfind(C.Problem, 0), 0u) << C.Word << ": " << Problem;
  }
}

// Five tagged documents read by a scan, as the library holds them.
class TagFilterTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    TLibrary::SetProgramDir(Dir.Path());
    const struct {
      const char* File;
      const char* Name;
      const char* Tags;
    } Documents[] = {
        {"Puzzles/cube3.xml", "Cube", "shape:cube mechanism:face-turning family:nxnxn difficulty:3 classic"},
        {"Puzzles/mega.xml", "Megaminx", "shape:dodecahedron mechanism:face-turning family:minx difficulty:3"},
        {"Puzzles/skewb.xml", "Skewb", "shape:cube mechanism:vertex-turning mechanism:deep-cut family:skewb difficulty:2"},
        {"Puzzles/bandage.xml", "Bandaged cube", "shape:cube mechanism:face-turning mechanism:bandaged difficulty:4"},
        {"new/plain.xml", "Plain", ""},
    };
    for (const auto& D : Documents) Dir.Write(D.File, DefinitionText(D.Name, "Cubes", "TPuzzle", "", D.Tags));
    GlobalLibrary->Load();
  }
  TLibrary& Library() { return *GlobalLibrary; }
  TWords Filtered() {
    TWords Names;
    for (int32_t i = 0; i < Library().FilteredCount(); ++i) Names.push_back(Library().GetFiltered(i)->Name);
    return Names;
  }

  TTempDir Dir;
};

TEST_F(TagFilterTest, EntriesGiveTheirTagsByKind) {
  ASSERT_EQ(Library().Count(), 5);
  // In scan order: bandage, cube3, mega, skewb, then new/plain.
  const TLibraryItem& Skewb = *Library().Get(3);
  ASSERT_EQ(Skewb.Name, "Skewb");
  EXPECT_EQ(Skewb.TagsOfKind("mechanism"), (TWords{"vertex-turning", "deep-cut"}));
  EXPECT_EQ(Skewb.TagsOfKind("difficulty"), (TWords{"2"}));
  EXPECT_EQ(Library().Get(1)->TagsOfKind("other"), (TWords{"classic"}));
  EXPECT_TRUE(Library().Get(4)->Tags.empty());
}

// Every choice must hold: a kind:value choice is that tag, a bare word any tag value or free tag.
TEST_F(TagFilterTest, EveryChoiceMustHold) {
  struct TCase {
    TWords Choices;
    TWords Expected;
  };
  const TCase Cases[] = {
      {{}, {"Bandaged cube", "Cube", "Megaminx", "Plain", "Skewb"}},
      {{"shape:cube"}, {"Bandaged cube", "Cube", "Skewb"}},
      {{"shape:cube", "mechanism:face-turning"}, {"Bandaged cube", "Cube"}},
      {{"cube"}, {"Bandaged cube", "Cube", "Skewb"}},           // a bare word: any value
      {{"classic"}, {"Cube"}},                                  // a free tag
      {{"other:classic"}, {"Cube"}},                            // the free tag by its kind
      {{"3"}, {"Cube", "Megaminx"}},                            // the value of difficulty:3
      {{"face-turning", "difficulty:3"}, {"Cube", "Megaminx"}},
      {{"shape:cube", "shape:dodecahedron"}, {}},               // all must hold
      {{"shape:cub"}, {}},                                      // whole values only
      {{"Shape:Cube"}, {}},                                     // tags are lower case
      {{"shape"}, {}},                                          // a kind alone is no value
  };
  for (const TCase& C : Cases) {
    TWords Names;
    for (int32_t i = 0; i < Library().Count(); ++i)
      if (Library().Get(i)->HasTags(C.Choices)) Names.push_back(Library().Get(i)->Name);
    std::sort(Names.begin(), Names.end());
    EXPECT_EQ(Names, C.Expected) << TTags::Join(C.Choices);
  }
}

// Facets: ticks within one kind widen the choice, ticks of different kinds narrow it; the text
// filter applies as well (to its own fields, not the tags), and sorting keeps both.
TEST_F(TagFilterTest, FacetsNeedOneChoiceOfEachKindAndWorkWithTheTextFilter) {
  struct TCase {
    std::string Text;
    TWords Choices;
    TWords Expected;  // in list order, which is the scan's
  };
  const TCase Cases[] = {
      {"", {}, {"Bandaged cube", "Cube", "Megaminx", "Skewb", "Plain"}},
      {"", {"shape:cube"}, {"Bandaged cube", "Cube", "Skewb"}},
      {"", {"shape:cube", "shape:dodecahedron"}, {"Bandaged cube", "Cube", "Megaminx", "Skewb"}},
      {"", {"shape:cube", "difficulty:3"}, {"Cube"}},
      {"", {"shape:cube", "shape:dodecahedron", "difficulty:3", "difficulty:4"}, {"Bandaged cube", "Cube", "Megaminx"}},
      {"", {"mechanism:deep-cut", "mechanism:bandaged"}, {"Bandaged cube", "Skewb"}},
      {"", {"classic"}, {"Cube"}},  // the facet of free words
      {"", {"family:pyraminx"}, {}},
      {"cube", {"difficulty:4"}, {"Bandaged cube"}},
      {"skew", {"shape:cube"}, {"Skewb"}},
      {"skew", {"shape:dodecahedron"}, {}},                 // both filters must pass
      {"vertex-turning", {}, {}},                           // the text filter does not read tags
      {"mega", {"mechanism:face-turning"}, {"Megaminx"}},
  };
  for (const TCase& C : Cases) {
    Library().SetTagFilter(C.Choices);
    Library().SetFilter(C.Text);
    EXPECT_EQ(Library().TagFilter(), C.Choices);
    EXPECT_EQ(Filtered(), C.Expected) << "'" << C.Text << "' " << TTags::Join(C.Choices);
  }
  Library().SetFilter("");
  Library().SetTagFilter({"shape:cube"});
  Library().Sort(SORT_BY_NAME);
  EXPECT_EQ(Filtered(), (TWords{"Bandaged cube", "Cube", "Skewb"}));
}

}  // namespace
