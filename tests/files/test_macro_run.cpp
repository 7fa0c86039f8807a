// Running the named macros of a definition document on a puzzle: names, several macros of one
// name, ExecMacro with parameters and repetitions, the interpreter reset before each top-level
// macro, and the failures (missing file or macros, unknown names, script errors, recursion).
#include <cmath>

#include "files/test_xml_support.h"
#include "support/PuzzleFixtures.h"

namespace {

class MacroRun : public XmlTest {
 protected:
  void SetUp() override {
    XmlTest::SetUp();
    Puzzle = MakeCube(3);
  }

  bool Run(const std::string& Macros, const std::string& File = XmlFixture("macros.xml")) {
    return TXmlReadWrite::PuzzleExecMacroFromXmlFile(*Puzzle, File, Macros);
  }

  // The undo history as "axis/layers/degrees", oldest first.
  std::vector<std::string> History() const {
    std::vector<std::string> Result;
    for (const auto& Turn : Puzzle->UndoStack) {
      std::string Layers;
      for (size_t i = 0; i < Turn->Layers.size(); ++i)
        if (Turn->Layers[i]) Layers += std::to_string(i);
      Result.push_back(std::to_string(Turn->AxisNo) + "/" + Layers + "/" +
                       std::to_string(std::lround(static_cast<double>(Turn->Angle * 180 / kPi))));
    }
    return Result;
  }

  std::unique_ptr<TPuzzle> Puzzle;
};

using THistory = std::vector<std::string>;

}  // namespace

TEST_F(MacroRun, NamesRunInOrderAndAFailingNameStopsTheString) {
  struct TCase {
    const char* Macros;
    bool Result;
    THistory History;
  };
  const TCase Cases[] = {
      {"Up Front", true, {"1/2/90", "2/2/90"}},
      {"Front", true, {"2/2/90"}},  // public or not, every macro of the file can run
      {"Twice", true, {"0/0/90", "0/2/90"}},  // both of the name, first to last; names are trimmed
      {"Empty", true, {}},                    // no recognised children: matched, nothing done
      {"Never", true, {}},                    // Repeat 0 and an unknown name run nothing
      {"", true, {}},
      {"up", false, {}},                      // names are case-sensitive
      {"Scramble", false, {}},
      {"Up Missing Front", false, {"1/2/90"}},  // the names before the failing one have run
      {"Up  Front", false, {"1/2/90"}},         // two blanks: an empty name, which names nothing
  };
  for (const TCase& C : Cases) {
    Puzzle = MakeCube(3);
    EXPECT_EQ(Run(C.Macros), C.Result) << C.Macros;
    EXPECT_EQ(History(), C.History) << C.Macros;
  }
}

TEST_F(MacroRun, ExecMacroPassesParametersAndRepeats) {
  ASSERT_TRUE(Run("Calls"));
  // TurnY twice with the caller's L and A; then Up, Front and both Twice macros (the later one
  // first), split at a tab and a line feed, after L and A were set for them.
  EXPECT_EQ(History(), (THistory{"1/0/90", "1/0/90", "1/2/90", "2/2/90", "0/2/90", "0/0/90"}));
  EXPECT_EQ(Variable("L"), 2);
  EXPECT_NEAR(Variable("A"), -kPi / 2, 1e-12);
}

TEST_F(MacroRun, RepeatIsEvaluatedBeforeTheParameters) {
  ASSERT_TRUE(Run("RepeatFirst"));
  EXPECT_EQ(History(), (THistory{"1/0/90", "1/0/90"}));  // N was 1 when Repeat was read
  EXPECT_EQ(Variable("N"), 3);
  // Without an earlier M, Repeat cannot be evaluated.
  Puzzle = MakeCube(3);
  EXPECT_THROW(Run("RepeatUnset"), EQuorvexError);
  EXPECT_TRUE(History().empty());
}

TEST_F(MacroRun, TheInterpreterIsClearedBeforeEachTopLevelMacro) {
  RunScript(std::string_view("X := 5"));
  TXmlReadWrite::PreScript = "X := 6";  // the pre-script belongs to loading only
  EXPECT_THROW(Run("UsesX"), EQuorvexError);  // X from before the run is gone
  EXPECT_THROW(Run("SetsX UsesX"), EQuorvexError);  // and X from the macro before it
  ASSERT_TRUE(Run("SetsX"));
  EXPECT_EQ(Variable("X"), 1);  // a macro's variables stay after the run
  EXPECT_NEAR(Variable("PI"), kPi, 1e-12);
}

TEST_F(MacroRun, AScriptErrorEndsTheRunAndKeepsTheTurnsMade) {
  // The message the interpreter gives for the same statement.
  const std::string Expected = ErrorOf([] { RunScript(std::string_view("Z := (1 + ;")); });
  ASSERT_FALSE(Expected.empty());
  EXPECT_EQ(ErrorOf([&] { Run("Up FailsAfterTurn Front"); }), Expected);
  EXPECT_EQ(History(), (THistory{"1/2/90", "0/1/90"}));
}

TEST_F(MacroRun, RecursionEndsWithAClearError) {
  EXPECT_EQ(ErrorOf([&] { Run("Loop"); }), "Macro recursion too deep: Loop");
}

TEST_F(MacroRun, AMacroThatNeverEndsStopsAtTheStatementLimit) {
  const std::string File = WriteScratch("forever.xml", R"(<xml Data_Version="2"><Macros>
    <Macro Name="Loop"><Script>WHILE TRUE DO X := 1;</Script></Macro>
    <Macro Name="Nothing"/>
    <Macro Name="Repeat"><ExecMacro MacroName="Nothing" Repeat="2000000000"/></Macro>
  </Macros></xml>)");
  TXmlReadWrite::LoadStatementLimit = 10'000;
  for (const char* Name : {"Loop", "Repeat"}) {
    const std::string Error = ErrorOf([&] { Run(Name, File); });
    EXPECT_EQ(Error.rfind("Script statement limit exceeded: more than 10000 statements", 0), 0u)
        << Name << ": " << Error;
  }
  EXPECT_EQ(SharedScript().StatementLimit(), 0u);
}

TEST_F(MacroRun, NoFileOrNoMacrosElementGivesFalse) {
  EXPECT_FALSE(Run("Up", Scratch() + "missing.xml"));
  EXPECT_FALSE(Run("Up", XmlFixture("no_macros.xml")));
  EXPECT_FALSE(Run("", XmlFixture("no_macros.xml")));
  EXPECT_THROW(Run("Up", XmlFixture("malformed.xml")), EQuorvexError);
  EXPECT_TRUE(History().empty());
}

TEST_F(MacroRun, TurnsOfAMacroRespectFixedLayers) {
  Puzzle->FAxes[1]->Layers[2]->Fixed = true;
  ASSERT_TRUE(Run("Up Front"));
  EXPECT_EQ(History(), (THistory{"2/2/90"}));
}
