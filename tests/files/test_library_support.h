// Shared set-up of the library tests: a fresh GlobalLibrary with TPuzzle and two test classes
// registered, the log captured, and small definition documents written on demand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/uLibrary.h"
#include "geometry/uUtils.h"
#include "model/uPuzzle.h"

class TTestMagnetPuzzle : public TPuzzle {
 public:
  std::string ClassName() const override { return "TTestMagnet"; }
};

class TAardvarkPuzzle : public TPuzzle {
 public:
  std::string ClassName() const override { return "TAardvark"; }
};

inline const TPuzzleClass& TestMagnetClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TTestMagnetPuzzle>("TTestMagnet");
  return Class;
}

inline const TPuzzleClass& AardvarkClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TAardvarkPuzzle>("TAardvark");
  return Class;
}

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalLibrary.reset();
    TLibrary::SetProgramDir("");
    TLibrary::RegisterPuzzleClass(TLibrary::DefaultPuzzleClass());
    TLibrary::RegisterPuzzleClass(TestMagnetClass());
    TLibrary::RegisterPuzzleClass(AardvarkClass());
    TUtils::SetLogHandler([this](const std::string& Line) { Log.push_back(Line); });
  }
  void TearDown() override {
    GlobalLibrary.reset();
    TLibrary::SetProgramDir("");
    THostHooks::Reset();
  }

  std::vector<std::string> Log;
};

// A definition document with the given header values; an empty Menu writes no Menu element,
// empty Tags no Tags element.
inline std::string DefinitionText(const std::string& Name, const std::string& Menu,
                                  const std::string& Class = "TPuzzle", const std::string& Padding = "",
                                  const std::string& Tags = "") {
  std::string Text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Puzzle Data_Version=\"2\">\n  <Interface>\n";
  Text += "    <Name>" + Name + "</Name>\n    <Class>" + Class + "</Class>\n";
  if (!Menu.empty()) Text += "    <Menu>" + Menu + "</Menu>\n";
  if (!Tags.empty()) Text += "    <Tags>" + Tags + "</Tags>\n";
  Text += "    <Inventor>Ada Marek</Inventor>\n    <Added>2020-01-01</Added>\n  </Interface>\n";
  return Text + "  <!--" + Padding + "-->\n</Puzzle>\n";
}
