// Shared by the figure tests: a fresh puzzle with its load context, a fresh interpreter, and a
// runner for Figure documents given as text. Also the cube every test cuts: edge 3, centred at
// the origin, matching AddCubeAxes(Puzzle, 3), with one colour per side (+x red, -x orange,
// +y white, -y yellow, +z green, -z blue) so that the pieces can be told apart.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "files/uFigureCommands.h"
#include "geometry/uErrors.h"
#include "model/uPuzzle.h"
#include "model/uSelection.h"
#include "script/uScript.h"
#include "support/PuzzleFixtures.h"

inline const std::string kCubePart = R"(
  <Part>
    <Vertices>
      <Vector X="-1.5" Y="-1.5" Z="-1.5"/> <Vector X="1.5" Y="-1.5" Z="-1.5"/>
      <Vector X="1.5" Y="1.5" Z="-1.5"/> <Vector X="-1.5" Y="1.5" Z="-1.5"/>
      <Vector X="-1.5" Y="-1.5" Z="1.5"/> <Vector X="1.5" Y="-1.5" Z="1.5"/>
      <Vector X="1.5" Y="1.5" Z="1.5"/> <Vector X="-1.5" Y="1.5" Z="1.5"/>
    </Vertices>
    <Faces>
      <Face Color="FF0000" VertexIndexes="1; 2; 6; 5"/>
      <Face Color="FF8000" VertexIndexes="0; 4; 7; 3"/>
      <Face Color="FFFFFF" VertexIndexes="3; 7; 6; 2"/>
      <Face Color="FFFF00" VertexIndexes="0; 1; 5; 4"/>
      <Face Color="00FF00" VertexIndexes="4; 5; 6; 7"/>
      <Face Color="0000FF" VertexIndexes="0; 3; 2; 1"/>
    </Faces>
  </Part>)";

// A puzzle being built by figure commands, with its load context and the documents it read
// (kept alive, as the macro elements they define must be).
struct TFigureBuild {
  TFigureBuild() { Puzzle.DisableCheckFixedLayers(); }
  TFigureBuild(const TFigureBuild&) = delete;
  TFigureBuild& operator=(const TFigureBuild&) = delete;

  // Runs the children of the root of Xml as figure commands.
  void Run(const std::string& Xml) {
    auto Document = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(Document->load_string(Xml.c_str())) << Xml;
    Documents.push_back(std::move(Document));
    TFigureCommands::Run(Context, Documents.back()->document_element());
  }
  // Wraps commands in a Figure element and runs them.
  void RunFigure(const std::string& Commands) { Run("<Figure>" + Commands + "</Figure>"); }
  // The cube and the three axes of a 3x3x3 cube (layers turn by quarter turns), then Commands.
  void RunOnCube(const std::string& Commands) {
    AddCubeAxes(Puzzle, 3);
    RunFigure(kCubePart + Commands);
  }
  // The message of the error the commands raise; empty when they raise none.
  std::string ErrorOf(const std::string& Commands) {
    try {
      RunFigure(Commands);
    } catch (const EQuorvexError& E) {
      return E.what();
    }
    return {};
  }
  int VisibleCount() const {
    int n = 0;
    for (const auto& Part : Puzzle.FParts) n += Part->Visible() ? 1 : 0;
    return n;
  }

  TPuzzle Puzzle;
  TFigureContext Context{Puzzle, {}, {}, 0, {}};
  std::vector<std::unique_ptr<pugi::xml_document>> Documents;
};

// An empty interpreter with its constants, as a load starts with.
inline void ResetFigureScript() {
  ResetSharedScript();
  SharedScript().DefineConsts();
}

// Each test starts with an empty interpreter and no turn in progress.
class FigureTest : public ::testing::Test, protected TFigureBuild {
 protected:
  void SetUp() override {
    ResetFigureScript();
    TSelection::Reset();
  }
  void TearDown() override { TSelection::Reset(); }

  // A script variable as a number; -1 when it does not exist.
  static double Variable(const char* Name) {
    TVar V;
    double Value = -1;
    if (SharedScript().VarByName(std::string_view(Name), V)) V.Value.ToFloat(Value);
    return Value;
  }
};
