// render FILE -o OUT: paints a puzzle with a software engine into a picture file, the way the
// program shows a freshly loaded definition (same view turn, same viewer distance), optionally
// after play steps. Built only when the render layer is.
#ifdef QUORVEX_HAVE_RENDER

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include "cli/cliCommon.h"
#include "geometry/uErrors.h"
#include "files/uLibrary.h"
#include "geometry/uMatrix.h"
#include "model/uPuzzle.h"
#include "render/uBspGraphics.h"
#include "render/uOpenGlGraphics.h"
#include "render/uZBufferGraphics.h"
#include "script/uScript.h"

namespace cli {

namespace {

// The program's viewer distance, set by its window before every resize.
constexpr TReal kViewerDistance = 10.0L / 3;

// The one place that maps an engine name to an engine.
std::unique_ptr<TBaseGraphics> CreateEngine(const std::string& Name) {
  if (Name == "bsp") return std::make_unique<TBspGraphics>();
  if (Name == "zbuffer") return std::make_unique<TZBufferGraphics>();
  if (Name == "opengl") return std::make_unique<TOpenGlGraphics>();
  throw TUsageError{"unknown engine '" + Name + "' (bsp, zbuffer or opengl)"};
}

// Pixels per unit far beyond any picture: the projected corners would no longer fit the
// painters' coordinates.
constexpr double kMaxZoom = 1e6;

double Zoom(const std::string& Text) {
  const double Z = ParseNumber(Text, "--zoom");
  if (Z <= 0 || Z > kMaxZoom) throw TUsageError{"--zoom must be above 0 and at most 1000000: " + Text};
  return Z;
}

int Lighting(const std::string& Text) {
  const int32_t L = ParseCount(Text, "--lighting");
  if (L > 10) throw TUsageError{"--lighting must be a whole number from 0 to 10: " + Text};
  return L;
}

void ParseSize(const std::string& Text, int& Width, int& Height) {
  char* End = nullptr;
  const long W = std::strtol(Text.c_str(), &End, 10);
  long H = 0;
  if (End && (*End == 'x' || *End == 'X')) {
    const char* Rest = End + 1;
    H = std::strtol(Rest, &End, 10);
    if (End == Rest) H = 0;
  }
  if (!End || *End != 0 || W < 1 || H < 1 || W > 16384 || H > 16384)
    throw TUsageError{"--size must be WxH with sizes from 1 to 16384: " + Text};
  Width = static_cast<int>(W);
  Height = static_cast<int>(H);
}

// Words of a step list, quoted as a shell quotes the words of play: single or double quotes keep
// blanks and the other quote inside one word ("turn 2 '0;4' pi/2", "macro \"R U\"").
std::vector<std::string> SplitSteps(const std::string& Text) {
  std::vector<std::string> Words;
  std::string Word;
  char Quote = 0;
  bool Started = false;
  for (char C : Text) {
    if (Quote ? C == Quote : (C == '"' || C == '\'')) {
      Quote = Quote ? 0 : C;
      Started = true;
    } else if (!Quote && (C == ' ' || C == '\t' || C == '\n')) {
      if (Started) Words.push_back(Word);
      Word.clear();
      Started = false;
    } else {
      Word += C;
      Started = true;
    }
  }
  if (Quote) throw TUsageError{"--steps has an unclosed quote"};
  if (Started) Words.push_back(Word);
  return Words;
}

bool IsPictureName(const std::string& Name) {
  const QString Ext = QString::fromStdString(Name).section('.', -1).toLower();
  return Name.find('.') != std::string::npos && (Ext == "bmp" || Ext == "png" || Ext == "jpg" || Ext == "gif");
}

// The turn the program gives a definition when it opens it: about Z, then about X.
void ApplyInitialView(TPuzzle& Puzzle, double ZDegrees, double XDegrees) {
  Puzzle.Trans(TMatrix::GetRotateMatrix(TVector(0, 0, 1), ZDegrees * kPi / 180));
  Puzzle.Trans(TMatrix::GetRotateMatrix(TVector(1, 0, 0), XDegrees * kPi / 180));
}

// Radius of the smallest origin-centred ball holding every vertex.
TReal Radius(const TPuzzle& Puzzle) {
  TReal R = 0;
  for (const auto& Part : Puzzle.FParts)
    for (const TVector& V : Part->Vertices()) R = std::max(R, V.GetAbs());
  return R;
}

// Without --zoom the view is fitted: the viewer moves back when the puzzle would reach it, and
// the zoom makes the nearest point of the bounding ball fill 80% of the shorter picture side.
void FitView(TBaseGraphics& Engine, const TPuzzle& Puzzle, int Width, int Height) {
  const TReal R = Radius(Puzzle);
  if (R <= 0) return;
  Engine.d = std::max(kViewerDistance, 3 * R);
  Engine.Zoom = 0.4L * std::min(Width, Height) / R * (Engine.d - R) / Engine.d;
}

// Strokes of the characters the axis labels use, on a grid 2 wide and 4 high (y down), drawn
// with lines: the tool has no font machinery (no application object), and a label must not
// depend on installed fonts.
const std::vector<QLineF>& Strokes(char C) {
  // Seven segments: top, upper right, lower right, bottom, lower left, upper left, middle.
  static const QLineF kSegments[7] = {{0, 0, 2, 0}, {2, 0, 2, 2}, {2, 2, 2, 4}, {0, 4, 2, 4},
                                      {0, 2, 0, 4}, {0, 0, 0, 2}, {0, 2, 2, 2}};
  static const char* const kDigits[10] = {"012345", "12", "01346", "01236", "1256",
                                          "02356",  "023456", "012", "0123456", "012356"};
  static const auto kTable = [] {
    std::vector<std::vector<QLineF>> Table(128);
    for (int d = 0; d < 10; ++d)
      for (const char* S = kDigits[d]; *S; ++S) Table['0' + d].push_back(kSegments[*S - '0']);
    Table['-'] = {{0, 2, 2, 2}};
    Table['+'] = {{0, 2, 2, 2}, {1, 1, 1, 3}};
    return Table;
  }();
  return kTable[static_cast<unsigned char>(C) & 127];
}

void DrawLabel(QPainter& Painter, const QString& Text, QPointF Center, double Unit) {
  const double Advance = 3 * Unit;
  const QPointF Origin = Center - QPointF(Advance * Text.size() / 2 - Unit / 2, 2 * Unit);
  for (int i = 0; i < Text.size(); ++i)
    for (const QLineF& L : Strokes(Text[i].toLatin1()))
      Painter.drawLine(QLineF(Origin + QPointF(i * Advance, 0) + L.p1() * Unit, Origin + QPointF(i * Advance, 0) + L.p2() * Unit));
}

// The axis numbers beside both ends of every axis, just outside the puzzle: "2+" where axis 2
// points (the end its positive turns are seen from), "2-" at the other end, as the generic move
// names write them.
void WriteAxisNumbers(QImage& Bitmap, const TBaseGraphics& Engine, const TPuzzle& Puzzle) {
  QPainter Painter(&Bitmap);
  Painter.setRenderHint(QPainter::Antialiasing);
  const double Unit = std::max(2, std::min(Bitmap.width(), Bitmap.height()) / 80);
  const TReal Reach = std::max<TReal>(Radius(Puzzle), 0.5L) * 1.15L;
  for (size_t a = 0; a < Puzzle.FAxes.size(); ++a) {
    const TLine& Line = Puzzle.FAxes[a]->Line;
    for (const int Side : {1, -1}) {
      const TVector At = Engine.GetPers(Line.BaseVector + Line.NormVector * (Side * Reach));
      const QString Text = QString::number(a) + (Side > 0 ? "+" : "-");
      const QPointF Center(static_cast<double>(At.x()), static_cast<double>(At.y()));
      // A dark outline keeps the white strokes readable on every colour.
      Painter.setPen(QPen(Qt::black, Unit * 1.2, Qt::SolidLine, Qt::RoundCap));
      DrawLabel(Painter, Text, Center, Unit);
      Painter.setPen(QPen(Qt::white, Unit * 0.5, Qt::SolidLine, Qt::RoundCap));
      DrawLabel(Painter, Text, Center, Unit);
    }
  }
}

// Textures and other names in a document are looked for in the program folder first: a window
// drawing the documents of its own folder passes it, whichever copy of the tool it runs.
void UseProgramDir(const std::string& Dir) {
  std::error_code Ec;
  if (!std::filesystem::is_directory(Dir, Ec)) throw EQuorvexError(Dir + ": not a folder");
  TLibrary::SetProgramDir(Dir);
}

bool IsDefinition(const std::string& FileName) {
  return QString::fromStdString(FileName).toLower().endsWith(".xml");
}

}  // namespace

int RunRender(TArgs Args, std::ostream& Out) {
  std::string Output = Args.ShortOption('o');
  if (Output.empty()) Output = Args.Option("output");
  const std::string EngineName = Args.Option("engine", "bsp");
  const std::string SizeText = Args.Option("size", "640x480");
  const bool ViewGiven = Args.Has("zangle") || Args.Has("xangle");
  double ZAngle = ParseNumber(Args.Option("zangle", "-30"), "--zangle");
  double XAngle = ParseNumber(Args.Option("xangle", "20"), "--xangle");
  const std::string LightingText = Args.Option("lighting");
  const std::string ZoomText = Args.Option("zoom");
  const bool AntiAlias = Args.Flag("antialias");
  const bool Axes = Args.Flag("axes");
  const std::string StepsText = Args.Option("steps");
  const std::string ProgramDir = Args.Option("dir");
  ApplySeed(Args);
  const auto Pos = Args.Positionals();
  if (Pos.size() != 1) throw TUsageError{"render needs one FILE"};
  if (Output.empty()) throw TUsageError{"render needs -o OUT"};
  int Width = 0, Height = 0;
  ParseSize(SizeText, Width, Height);
  const std::vector<std::string> Steps = SplitSteps(StepsText);
  const int LightingValue = LightingText.empty() ? -1 : Lighting(LightingText);
  const double ZoomValue = ZoomText.empty() ? 0 : Zoom(ZoomText);
  if (!IsPictureName(Output)) throw EQuorvexError(Output + ": unknown picture format (use .bmp, .png, .jpg or .gif)");
  std::unique_ptr<TBaseGraphics> Engine = CreateEngine(EngineName);
  if (!ProgramDir.empty()) UseProgramDir(ProgramDir);

  auto Puzzle = LoadPuzzle(Pos[0]);
  // The document's own start view, unless the command line chose one.
  if (!ViewGiven && Puzzle->Header.HasStartView) {
    ZAngle = Puzzle->Header.StartZAngle;
    XAngle = Puzzle->Header.StartXAngle;
  }
  if (IsDefinition(Pos[0])) ApplyInitialView(*Puzzle, ZAngle, XAngle);
  SharedScript().DisableInteractiveFunctions();
  for (size_t i = 0; i < Steps.size(); ++i) RunPlayStep(*Puzzle, Steps, i);

  TGraphicsOptions::AntiAlias = AntiAlias;
  TGraphicsOptions::ShowAxes = Axes;
  if (LightingValue >= 0) Engine->SetLighting(LightingValue);
  QImage Bitmap(Width, Height, QImage::Format_RGB32);
  Engine->d = kViewerDistance;
  if (ZoomText.empty())
    FitView(*Engine, *Puzzle, Width, Height);
  else
    Engine->Zoom = ZoomValue;
  Engine->Resize(Width, Height);
  Engine->SetBitmap(&Bitmap);
  Engine->SetPuzzle(Puzzle.get());
  Engine->OnAfterPuzzleLoad();
  Engine->PaintScene(Puzzle.get());
  if (Axes) WriteAxisNumbers(Bitmap, *Engine, *Puzzle);
  if (!Engine->SaveBitmapAs(QString::fromStdString(Output))) throw EQuorvexError(Output + ": cannot be written");
  Out << Output << ": " << Width << "x" << Height << "\n";
  return kOk;
}

}  // namespace cli

#endif
