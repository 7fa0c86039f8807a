// render FILE -o OUT: paints a puzzle with a software engine into a picture file, the way the
// program shows a freshly loaded definition (same view turn, same viewer distance), optionally
// after play steps. Built only when the render layer is.
#ifdef QUORVEX_HAVE_RENDER

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "cli/cliCommon.h"
#include "geometry/uErrors.h"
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

// Words of a step list; double quotes keep spaces inside one word ("macro \"R U\"").
std::vector<std::string> SplitSteps(const std::string& Text) {
  std::vector<std::string> Words;
  std::string Word;
  bool Quoted = false, Started = false;
  for (char C : Text) {
    if (C == '"') {
      Quoted = !Quoted;
      Started = true;
    } else if (!Quoted && (C == ' ' || C == '\t' || C == '\n')) {
      if (Started) Words.push_back(Word);
      Word.clear();
      Started = false;
    } else {
      Word += C;
      Started = true;
    }
  }
  if (Quoted) throw TUsageError{"--steps has an unclosed quote"};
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

bool IsDefinition(const std::string& FileName) {
  return QString::fromStdString(FileName).toLower().endsWith(".xml");
}

}  // namespace

int RunRender(TArgs Args, std::ostream& Out) {
  std::string Output = Args.ShortOption('o');
  if (Output.empty()) Output = Args.Option("output");
  const std::string EngineName = Args.Option("engine", "bsp");
  const std::string SizeText = Args.Option("size", "640x480");
  const double ZAngle = ParseNumber(Args.Option("zangle", "-30"), "--zangle");
  const double XAngle = ParseNumber(Args.Option("xangle", "20"), "--xangle");
  const std::string LightingText = Args.Option("lighting");
  const std::string ZoomText = Args.Option("zoom");
  const bool AntiAlias = Args.Flag("antialias");
  const bool Axes = Args.Flag("axes");
  const std::string StepsText = Args.Option("steps");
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

  auto Puzzle = LoadPuzzle(Pos[0]);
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
  if (!Engine->SaveBitmapAs(QString::fromStdString(Output))) throw EQuorvexError(Output + ": cannot be written");
  Out << Output << ": " << Width << "x" << Height << "\n";
  return kOk;
}

}  // namespace cli

#endif
