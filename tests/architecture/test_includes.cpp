// Includes only point down the layers: every #include "layer/..." of src/ must name the file's
// own layer or one below it, and the core layers must not include Qt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Layers each layer may include from (itself included).
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"geometry", {"geometry"}},
    {"script", {"script", "geometry"}},
    {"model", {"model", "geometry"}},
    {"files", {"files", "model", "script", "geometry"}},
    {"puzzles", {"puzzles", "files", "model", "script", "geometry"}},
    {"notation", {"notation", "files", "model", "geometry"}},
    {"analysis", {"analysis", "notation", "puzzles", "files", "model", "geometry"}},
    {"records", {"records", "notation", "files", "model", "geometry"}},
    {"render", {"render", "records", "notation", "puzzles", "files", "model", "script", "geometry"}},
    {"ui", {"ui", "render", "records", "analysis", "notation", "puzzles", "files", "model", "script", "geometry"}},
    {"app", {"app", "ui", "render", "records", "analysis", "notation", "puzzles", "files", "model", "script", "geometry"}},
    {"cli", {"cli", "render", "records", "analysis", "notation", "puzzles", "files", "model", "script", "geometry"}},
};
// Layers in which CheckFile reports a Qt header. render, ui, app and cli are left out, so a Qt
// include passes there.
const std::set<std::string> kCore = {"geometry", "script", "model", "files", "puzzles", "notation", "analysis", "records"};
// The texture modules stand on geometry alone, so the model that owns textures may use them.
const std::set<std::string> kTextureModules = {"files/uTexture.h", "files/uVectorImage.h"};

struct TViolation {
  std::string File;
  std::string Include;
};

// Works on the text alone, line by line, and collects violations instead of stopping at the first.
// Layer picks the row of kAllowed and must be one of its keys, since at() throws otherwise.
// RelPath serves the texture rule and the report; only Path is opened, so a probe file can be
// checked as if it stood in any layer.
std::vector<TViolation> CheckFile(const std::string& Layer, const std::string& RelPath, const fs::path& Path) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<TViolation> Found;
  const std::string Stem = RelPath.substr(0, RelPath.rfind('.'));
  // A .cpp is judged by its header's name: files/uTexture.cpp becomes files/uTexture.h, which is
  // in the set.
  const bool IsTextureModule = kTextureModules.count(Stem + ".h") > 0;
  std::ifstream In(Path);
  std::string Line;
  while (std::getline(In, Line)) {
    std::smatch M;
    if (!std::regex_search(Line, M, kInclude)) continue;
    const std::string Inc = M[1];
    const size_t Slash = Inc.find('/');
    const std::string Target = Slash == std::string::npos ? "" : Inc.substr(0, Slash);
    // This test has to come before the one on kAllowed: neither QImage nor QtGui/QImage names a
    // layer, so both would be skipped there as library headers.
    if (kCore.count(Layer) && (Inc.rfind("Q", 0) == 0 || Target.rfind("Qt", 0) == 0)) {
      Found.push_back({RelPath, Inc});
      continue;
    }
    if (!kAllowed.count(Target)) continue;  // system or library header
    bool Ok = kAllowed.at(Layer).count(Target) > 0;
    // Replaces the layer's answer: files may include model, yet uTexture may not. The next line is
    // the opposite exception, letting model reach up to these two headers although files is not in
    // its row.
    if (IsTextureModule) Ok = Target == "geometry" || kTextureModules.count(Inc) > 0;
    if (Layer == "model" && kTextureModules.count(Inc)) Ok = true;
    if (!Ok) Found.push_back({RelPath, Inc});
  }
  return Found;
}

}  // namespace

TEST(Architecture, IncludesPointOnlyDown) {
  const fs::path Src = fs::path(QUORVEX_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(Src));
  std::vector<TViolation> All;
  int Checked = 0;
  for (const auto& [Layer, Allowed] : kAllowed) {
    if (!fs::is_directory(Src / Layer)) continue;
    for (const auto& Entry : fs::recursive_directory_iterator(Src / Layer)) {
      const auto Ext = Entry.path().extension();
      if (Ext != ".h" && Ext != ".cpp") continue;
      const std::string Rel = fs::relative(Entry.path(), Src).generic_string();
      for (auto& V : CheckFile(Layer, Rel, Entry.path())) All.push_back(V);
      ++Checked;
    }
  }
  // Layers without a directory are skipped silently, so this keeps a scan that found no sources
  // from passing.
  EXPECT_GT(Checked, 0);
  for (const auto& V : All) ADD_FAILURE() << V.File << " includes " << V.Include << " from a layer above it";
}

TEST(Architecture, DetectsUpwardInclude) {
  // The checker itself must catch a violation, or the test above proves nothing.
  const fs::path Tmp = fs::temp_directory_path() / "quorvex_arch_probe.cpp";
  {
    // The inner block closes the stream, so the text is on disk before CheckFile opens it.
    std::ofstream Out(Tmp);
    Out << "#include \"model/uPart.h\"\n#include <QImage>\n#include \"geometry/uVector.h\"\n";
  }
  // As geometry the probe breaks both rules: model lies above it, and Qt is barred from the core.
  const auto Geometry = CheckFile("geometry", "geometry/probe.cpp", Tmp);
  ASSERT_EQ(Geometry.size(), 2u);
  EXPECT_EQ(Geometry[0].Include, "model/uPart.h");
  EXPECT_EQ(Geometry[1].Include, "QImage");
  EXPECT_TRUE(CheckFile("render", "render/probe.cpp", Tmp).empty());
  const auto Texture = CheckFile("files", "files/uTexture.cpp", Tmp);
  ASSERT_EQ(Texture.size(), 2u);  // the texture modules stand on geometry alone
  fs::remove(Tmp);
}
