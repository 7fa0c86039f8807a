// Shared by the document tests: fixture paths, documents given as text, a scratch folder for
// written files, and a test base that starts every test with a fresh interpreter, no pre-script,
// no turn in progress and empty host hooks (the log is captured).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <pugixml.hpp>

#include "files/uXmlReadWrite.h"
#include "geometry/uErrors.h"
#include "geometry/uUtils.h"
#include "model/uPuzzle.h"
#include "model/uSelection.h"
#include "script/uScript.h"

inline std::string XmlFixture(const std::string& Name) { return std::string(QUORVEX_FIXTURES_DIR) + "/xml/" + Name; }

inline std::string ReadWholeFile(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  std::ostringstream Out;
  Out << In.rdbuf();
  return Out.str();
}

// A parsed document that keeps its nodes alive.
inline std::unique_ptr<pugi::xml_document> ParseXml(const std::string& Xml) {
  auto Document = std::make_unique<pugi::xml_document>();
  EXPECT_TRUE(Document->load_string(Xml.c_str())) << Xml;
  return Document;
}

class XmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSharedScript();
    SharedScript().DefineConsts();
    TXmlReadWrite::PreScript.clear();
    TSelection::Reset();
    THostHooks::Reset();
    TUtils::SetLogHandler([this](const std::string& Line) { Logged.push_back(Line); });
  }
  void TearDown() override {
    TXmlReadWrite::PreScript.clear();
    TXmlReadWrite::LoadStatementLimit = kLoadStatementLimit;
    TSelection::Reset();
    THostHooks::Reset();
    std::error_code Error;
    if (!FScratch.empty()) std::filesystem::remove_all(FScratch, Error);
  }

  // A fresh folder for files a test writes, removed after the test.
  std::string Scratch() {
    if (FScratch.empty()) {
      const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
      FScratch = std::filesystem::temp_directory_path() /
                 ("quorvex_xml_" + std::string(Info->name()) + "_" + std::to_string(::getpid()));
      std::filesystem::create_directories(FScratch);
    }
    return FScratch.string() + "/";
  }
  // Writes Text to a scratch file and returns its path.
  std::string WriteScratch(const std::string& Name, const std::string& Text) {
    const std::string Path = Scratch() + Name;
    std::ofstream(Path, std::ios::binary) << Text;
    return Path;
  }

  // The message of the error Action raises; empty when it raises none.
  template <class TAction>
  static std::string ErrorOf(const TAction& Action) {
    try {
      Action();
    } catch (const std::exception& E) {
      return E.what();
    }
    return {};
  }

  // A script variable as a number; NaN when it does not exist.
  static double Variable(const char* Name) {
    TVar V;
    double Value = std::nan("");
    if (SharedScript().VarByName(std::string_view(Name), V)) V.Value.ToFloat(Value);
    return Value;
  }

  std::vector<std::string> Logged;

 private:
  std::filesystem::path FScratch;
};
