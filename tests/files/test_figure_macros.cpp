// Scripts, command macros, included files, the nesting limit, and the dispatcher itself.
#include "files/test_figure_support.h"

namespace {

// The fixtures macro must be a string literal, since it is joined to the next one at compile time.
// The trailing slash is needed because file names are appended as they are.
const std::string kFixtures = QUORVEX_FIXTURES_DIR "/figure/";

}  // namespace

TEST_F(FigureTest, ScriptRunsInOrderWithTheFigure) {
  // Each script builds on the one before: a = 2 gives b = 6, and the CDATA text, run as part of
  // the same script, sees 6 < 7.
  RunFigure(R"(<Script>a := 2;</Script>
               <Script>b := a * 3;<![CDATA[ c := b < 7; ]]></Script>)");
  EXPECT_EQ(Variable("b"), 6);
  TVar C;
  ASSERT_TRUE(SharedScript().VarByName(std::string_view("c"), C));
  EXPECT_EQ(C.Value.ToUtf8(), "True");
}

TEST_F(FigureTest, ScriptErrorEndsTheRun) {
  EXPECT_THROW(RunFigure(R"(<Script>a := 1;</Script><Script>a := ;</Script><Script>a := 3;</Script>)"),
               EScriptError);
  // The broken script assigns nothing and the third never runs, so a keeps the 1 of the first.
  EXPECT_EQ(Variable("a"), 1);
}

TEST_F(FigureTest, ExecMacroRunsTheLatestDefinitionRepeatedly) {
  // The first call finds no macro yet and does nothing. The later definition replaces the earlier
  // one because names match without regard to case or outer blanks. Two names times Repeat 2 make
  // four runs: n = 4 and p = 4 * 3 = 12.
  RunFigure(R"(
    <Script>n := 0; p := 0; k := 2;</Script>
    <ExecMacro MacroName="Ring"/>
    <Macro Name="Ring"><Script>n := n + 100;</Script></Macro>
    <Macro Name=" ring "><Script>n := n + 1; p := p + step;</Script></Macro>
    <ExecMacro MacroName=" Ring  Ring " Repeat="2" step="3"/>)");
  EXPECT_EQ(Variable("n"), 4);
  EXPECT_EQ(Variable("p"), 12);
  // Repeat is evaluated before the parameters are assigned.
  RunFigure(R"(<ExecMacro MacroName="Ring Nothing" Repeat="k" k="5" step="0"/>)");
  // The interpreter still holds n = 4 and k = 2, so two runs give 6; assigning k = 5 first would
  // give 9. The unknown name is skipped.
  EXPECT_EQ(Variable("n"), 6);
  EXPECT_EQ(Variable("k"), 5);
}

TEST_F(FigureTest, MacroDefinedByAMacroIsFoundByTheNextName) {
  // Inner exists only once Outer has run, so each name must be looked up when its turn comes, not
  // all in advance.
  RunFigure(R"(
    <Macro Name="Outer"><Macro Name="Inner"><Script>m := 1;</Script></Macro></Macro>
    <ExecMacro MacroName="Outer Inner"/>)");
  EXPECT_EQ(Variable("m"), 1);
}

TEST_F(FigureTest, MacroBodiesBuildParts) {
  RunOnCube(R"(
    <Macro Name="Slice"><Split Axis="a" From="1"/><Split Axis="a" From="2"/></Macro>
    <ExecMacro MacroName="Slice" a="0"/>
    <ExecMacro MacroName="Slice" a="1"/>)");
  // Two cuts along the first axis leave 3 slabs, and two along the second cut each into 3.
  EXPECT_EQ(Puzzle.FParts.size(), 9u);
}

TEST_F(FigureTest, NestingIsLimited) {
  struct TCase {
    const char* Commands;
    const char* Message;
  };
  // Recursion is reached by three routes: a command macro, a macro inside Vertices, and a file
  // that loads itself.
  const TCase Cases[] = {
      {R"(<Macro Name="Loop"><Script>Levels := Levels + 1;</Script><ExecMacro MacroName="Loop"/></Macro>
          <ExecMacro MacroName="loop"/>)",
       "Macro recursion too deep: Loop"},
      {R"(<Macro Name="V"><Script>Levels := Levels + 1;</Script><ExecMacro MacroName="V"/></Macro>
          <Part><Vertices><ExecMacro MacroName="V"/></Vertices></Part>)",
       "Macro recursion too deep: V"},
      {R"(<LoadFrom File="self.xml"/>)", "LoadFrom recursion too deep: self.xml"},
  };
  for (const TCase& Case : Cases) {
    // Variables live in the shared interpreter, so it is reset before the counter is set for each
    // case.
    ResetFigureScript();
    RunScript(std::string_view("Levels := 0;"));
    TFigureBuild Build;
    Build.Puzzle.Header.FileName = kFixtures + "owner.xml";
    EXPECT_EQ(Build.ErrorOf(Case.Commands), Case.Message) << Case.Commands;
    EXPECT_EQ(Variable("Levels"), kMaxFigureDepth) << Case.Commands;
    // The depth must unwind when the error passes through, or the context would start its next run
    // partly used up.
    EXPECT_EQ(Build.Context.Depth, 0) << Case.Commands;
  }
}

TEST_F(FigureTest, LoadFromRunsAFileBesideThePuzzle) {
  Puzzle.Header.FileName = kFixtures + "owner.xml";
  RunFigure(R"(<Script>Marked := 0;</Script>
               <LoadFrom File=" box.xml " h="0.5"/>
               <LoadFrom File="missing.xml" h="2"/>
               <LoadFrom File="nested\inner.xml"/>
               <ExecMacro MacroName="Mark"/>)");
  ASSERT_EQ(Puzzle.FParts.size(), 1u);
  EXPECT_TRUE(Puzzle.FParts[0]->Contains(TVector(0.4, 0.4, 0.4)));
  EXPECT_FALSE(Puzzle.FParts[0]->Contains(TVector(0.6, 0, 0)));
  // The parameters are assigned even when the file is not found.
  EXPECT_EQ(Variable("h"), 2);
  EXPECT_EQ(Variable("Inner"), 7);
  // The macro defined in the included file outlives its LoadFrom.
  EXPECT_EQ(Variable("Marked"), 1);
  // Only the two files that were found are kept; macros refer to elements inside them.
  EXPECT_EQ(Context.Documents.size(), 2u);
}

TEST_F(FigureTest, LoadFromWithoutAPuzzleFileFindsNothing) {
  RunFigure(R"(<LoadFrom File="box.xml" h="1"/><LoadFrom File=""/>)");
  EXPECT_TRUE(Puzzle.FParts.empty());
}

TEST_F(FigureTest, LoadFromABrokenFileEndsTheLoad) {
  Puzzle.Header.FileName = kFixtures + "owner.xml";
  const std::string Message = ErrorOf(R"(<LoadFrom File="broken.xml"/>)");
  // Searching backwards from position 0 tests for a prefix, which leaves the parser's own wording
  // open.
  EXPECT_EQ(Message.rfind("LoadFrom: cannot read " + kFixtures + "broken.xml: ", 0), 0u) << Message;
}

TEST_F(FigureTest, DispatcherSkipsWhatIsNotACommand) {
  RunFigure(R"(<!-- a comment --><Bogus/>text<part/><Script>x := 1;</Script>)");
  EXPECT_EQ(Variable("x"), 1);
  pugi::xml_document Document;
  ASSERT_TRUE(Document.load_string("<Figure><Bogus/><HideAll/></Figure>"));
  EXPECT_FALSE(TFigureCommands::RunCommand(Context, Document.document_element().first_child()));
  EXPECT_TRUE(TFigureCommands::RunCommand(Context, Document.document_element().last_child()));
}
