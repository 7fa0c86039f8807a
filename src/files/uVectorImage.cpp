/*
 * Turns the text of a drawing into its size and a list of command objects. LoadFromFile fetches
 * the text and hands it to LoadFromText, which takes the size from the first line and then one
 * command from each later line. The first word of a line picks the command's class, and the object
 * reads the rest itself. Commands keep the order of their lines.
 */
#include "files/uVectorImage.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "geometry/uErrors.h"
#include "geometry/uUtils.h"

namespace {

// Whole-text decimal integer; 100 (the fallback size) when unreadable.
int32_t SizeOrDefault(const std::string& Text) {
  std::string Copy = Text;
  if (Copy.empty()) return 100;
  size_t i = (Copy[0] == '-' || Copy[0] == '+') ? 1 : 0;
  if (i == Copy.size()) return 100;
  for (size_t k = i; k < Copy.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(Copy[k]))) return 100;
  try {
    // Signs and digits were checked above because stoi would accept "12abc" as 12. What can still
    // fail is the range: "99999999999" throws and becomes 100. A negative number is returned as it
    // is.
    return std::stoi(Copy);
  } catch (...) {
    return 100;
  }
}

std::string Lower(std::string S) {
  std::transform(S.begin(), S.end(), S.begin(), [](unsigned char C) { return std::tolower(C); });
  return S;
}

}  // namespace

void TVectorCommandPenColor::ReadArguments(const std::string& Text) { FPenColor = TUtils::StrToColor(Text); }

void TVectorCommandBrushColor::ReadArguments(const std::string& Text) { FBrushColor = TUtils::StrToColor(Text); }

void TVectorCommandPolygon::ReadArguments(const std::string& Text) {
  std::string Rest = Text;
  // Ends only when Rest is empty, so it relies on ParseInt removing what it reads.
  // "0,0,10,0,10,10" gives three points.
  while (!Rest.empty()) {
    TIPoint P;
    P.x = TUtils::ParseInt(Rest);
    P.y = TUtils::ParseInt(Rest);
    FPoints.push_back(P);
  }
}

void TVectorImage::LoadFromFile(const std::string& FileName) {
  TFileReadLog::Note(FileName);
  std::ifstream In(FileName, std::ios::binary);
  std::ostringstream Text;
  // A file that did not open leaves the text empty, which LoadFromText turns into the default size
  // without commands.
  if (In) Text << In.rdbuf();
  try {
    LoadFromText(Text.str());
  } catch (const EQuorvexError& E) {
    // The reader's message names a value, not where it is: a texture fails a puzzle's load.
    throw EQuorvexError(FileName + ": " + E.what());
  }
}

void TVectorImage::LoadFromText(const std::string& Text) {
  Clear();
  std::istringstream In(Text);
  std::string Line;
  std::string Header;
  if (std::getline(In, Line)) Header = TUtils::Trim(Line);
  // The size follows the first space: "vec 200x150" gives 200 and 150, "vec 200" gives width 200
  // and height 100.
  const size_t Space = Header.find(' ');
  const std::string Size = Space == std::string::npos ? std::string() : Header.substr(Space + 1);
  const size_t X = Size.find('x');
  Width = SizeOrDefault(X == std::string::npos ? Size : Size.substr(0, X));
  Height = SizeOrDefault(X == std::string::npos ? std::string() : Size.substr(X + 1));
  while (std::getline(In, Line)) {
    const std::string Command = TUtils::Trim(Line);
    const size_t Sep = Command.find(' ');
    const std::string Word = Lower(Command.substr(0, Sep));
    const std::string Args = Sep == std::string::npos ? std::string() : Command.substr(Sep + 1);
    std::unique_ptr<TVectorCommand> C;
    if (Word == "pencolor")
      C = std::make_unique<TVectorCommandPenColor>();
    else if (Word == "brushcolor")
      C = std::make_unique<TVectorCommandBrushColor>();
    else if (Word == "polygon")
      C = std::make_unique<TVectorCommandPolygon>();
    // Blank lines and unknown words are skipped without an error.
    if (!C) continue;
    C->ReadArguments(Args);
    FVectorCommands.push_back(std::move(C));
  }
}
