/*
 * Derives a cube definition of another size from the 7x7x7 one by text replacement, and writes it
 * into a folder laid out like data/Puzzles. The writer gets its text from CubeDocumentText;
 * failures to read, adapt or write are thrown as exceptions.
 */
#include "support/CubeDocuments.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In) throw std::runtime_error(File.string() + ": cannot be read");
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// Returns the number of replacements.
int ReplaceAll(std::string& Text, const std::string& From, const std::string& To) {
  int Count = 0;
  // The search resumes behind the inserted text. With N = 7 the replacement equals the pattern,
  // and searching again from At would loop forever.
  for (size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()), ++Count)
    Text.replace(At, From.size(), To);
  return Count;
}

}  // namespace

std::string CubeDocumentText(const std::string& SourceDir, int N) {
  std::string Text = ReadText(fs::path(SourceDir) / "data/Puzzles/Cubes/cube7.xml");
  const std::string Size = std::to_string(N);
  // The layer count is set twice: in the definition's script and in its scramble macro.
  if (ReplaceAll(Text, "N := 7;", "N := " + Size + ";") != 2) throw std::runtime_error("cube7.xml: the layer count N := 7 is not set in both places");
  // With N = 4 this gives 4x4x4. The number of replacements is not checked here, unlike that of
  // the layer count.
  ReplaceAll(Text, "7x7x7", Size + "x" + Size + "x" + Size);
  return Text;
}

std::string WriteCubeDocument(const std::string& SourceDir, const std::string& Folder, int N) {
  const fs::path Common = fs::path(Folder) / "Common";
  fs::create_directories(Common);
  fs::create_directories(fs::path(Folder) / "Cubes");
  const fs::path Box = Common / "cube-box.inc";
  // copy_file fails when the target exists, so the check lets several sizes share one Folder.
  if (!fs::exists(Box)) fs::copy_file(fs::path(SourceDir) / "data/Puzzles/Common/cube-box.inc", Box);
  const fs::path File = fs::path(Folder) / "Cubes" / ("cube" + std::to_string(N) + ".xml");
  std::ofstream Out(File, std::ios::binary);
  Out << CubeDocumentText(SourceDir, N);
  // Flushing here brings a failed open or write to light while it can still be thrown; the
  // stream's destructor would swallow it.
  if (!Out.flush()) throw std::runtime_error(File.string() + ": cannot be written");
  return File.string();
}
