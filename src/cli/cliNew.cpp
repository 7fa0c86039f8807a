// new KIND FILE: writes a commented starting document for an author: a cube of N layers, a prism
// of N sides, a dodecahedron, a tetrahedron or an octahedron, each cut into layers, coloured,
// with a scramble macro. The solid is described by its corners and the outward normals of its
// faces; each face is the corners farthest along its normal, listed counter-clockwise seen from
// outside, so the written faces always face out.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cliCommon.h"
#include "files/uFileAccess.h"
#include "geometry/uErrors.h"

namespace cli {

namespace {

// Composes a definition document in memory and writes it to a file. RunNew checks the options and
// calls the builder for the requested solid, which fills a TDesign with ready XML fragments,
// corners and face normals. Document then joins the fragments and has FaceRing work out which
// corners each face has and in what order, so a builder never lists vertex indexes itself. The
// solid's sizes are held twice, as C++ numbers for that geometry and as script text for the
// document, and both have to be changed together.
struct TPoint {
  double X = 0, Y = 0, Z = 0;
};

double Dot(const TPoint& A, const TPoint& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
// Right-handed, x cross y gives z; FaceRing relies on this for its counter-clockwise order.
TPoint Cross(const TPoint& A, const TPoint& B) {
  return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
}
TPoint Minus(const TPoint& A, const TPoint& B) { return {A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }

// At and Text must give the same point under the script's initial values, because faces are found
// from At while the document holds Text.
struct TCorner {
  TPoint At;
  std::string Text;  // the vector as the document writes it, in the script's names
};

// Normal must point outward but need not have length 1: FaceRing only compares corners along the
// same normal.
struct TSide {
  TPoint Normal;
  std::string Color;  // a colour variable of the script
};

// What a kind of puzzle writes besides its solid.
struct TDesign {
  std::string Name;
  std::string About;    // the comment at the top, one paragraph
  std::string Script;   // the sizes and colours
  std::string Axes;     // the Axes element
  std::string Macros;   // the Macros element
  // A corner's position here is its vertex number in the document, so the order must not change
  // after the faces are written.
  std::vector<TCorner> Corners;
  std::vector<TSide> Sides;
};

// The corners of Side in counter-clockwise order seen from outside.
std::vector<size_t> FaceRing(const TDesign& D, const TSide& Side) {
  // The first pass finds the greatest distance along the normal, the second collects the corners
  // that reach it within a small tolerance. For the cube's Red side, normal 1; 0; 0, the products
  // are 0.5 or -0.5, and corners 1, 3, 5 and 7 are taken.
  double Far = -1e300;
  for (const TCorner& C : D.Corners) Far = std::max(Far, Dot(C.At, Side.Normal));
  std::vector<size_t> Ring;
  TPoint Mid{0, 0, 0};
  for (size_t i = 0; i < D.Corners.size(); ++i)
    if (Dot(D.Corners[i].At, Side.Normal) > Far - 1e-9 * (1 + std::abs(Far))) {
      Ring.push_back(i);
      Mid = {Mid.X + D.Corners[i].At.X, Mid.Y + D.Corners[i].At.Y, Mid.Z + D.Corners[i].At.Z};
    }
  // Ring holds at least the corner that set Far, so with a non-empty corner list this never
  // divides by zero. The mean lies inside the face, which gives each corner its own angle around
  // it.
  Mid = {Mid.X / Ring.size(), Mid.Y / Ring.size(), Mid.Z / Ring.size()};
  // Angles about the normal, from a fixed direction in the face's plane.
  const TPoint U = Minus(D.Corners[Ring[0]].At, Mid);
  // V is U turned a quarter counter-clockwise, seen from outside. A longer normal stretches V,
  // which changes the angles but not their order.
  const TPoint V = Cross(Side.Normal, U);
  auto Angle = [&](size_t i) {
    const TPoint W = Minus(D.Corners[i].At, Mid);
    return std::atan2(Dot(W, V), Dot(W, U));
  };
  // The angles run from -pi to pi, so the ring need not begin with the corner that defines U. The
  // Red side of the cube has corner 1 at 0, 3 at pi / 2, 7 at pi and 5 at -pi / 2, which gives 5;
  // 1; 3; 7. Rounding may move a corner from pi to -pi, but the cycle stays the same.
  std::sort(Ring.begin(), Ring.end(), [&](size_t A, size_t B) { return Angle(A) < Angle(B); });
  return Ring;
}

std::string Document(const TDesign& D) {
  // The fragments go in unescaped: About stands inside an XML comment and must not contain two
  // hyphens in a row, and Script is element text, where a bare < or & would break the document.
  std::string T = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--\n" + D.About +
                  "\n\n  Written by quorvex-cli new as a starting point: change the names and numbers in the Script, "
                  "then run\n  quorvex-cli lint on this file after every change. docs/puzzle-format.md describes "
                  "every element.\n-->\n<xml Data_Version=\"2\">\n  <Interface>\n    <Name>" +
                  D.Name +
                  "</Name>\n    <!-- Add <Menu>Folder\\Entry</Menu> to list it in the program's menus. -->\n"
                  "  </Interface>\n  <Script>\n" +
                  D.Script + "  </Script>\n" + D.Axes +
                  "  <Figure>\n    <!-- One coloured solid; each face lists its corners counter-clockwise seen from "
                  "outside. -->\n    <Part>\n      <Vertices>\n";
  for (size_t i = 0; i < D.Corners.size(); ++i)
    T += "        <Add Vector=\"" + D.Corners[i].Text + "\"/>  <!-- " + std::to_string(i) + " -->\n";
  T += "      </Vertices>\n      <Faces>\n";
  for (const TSide& S : D.Sides) {
    std::string Indexes;
    // The order from FaceRing is kept as it is; reversing it would turn the face inward.
    for (size_t i : FaceRing(D, S)) Indexes += (Indexes.empty() ? "" : "; ") + std::to_string(i);
    T += "        <Face Color=\"" + S.Color + "\" VertexIndexes=\"" + Indexes + "\"/>\n";
  }
  T += "      </Faces>\n    </Part>\n"
       "    <!-- Cut along every plane of every axis, then drop the uncoloured pieces inside. -->\n"
       "    <SplitByAxes/>\n    <RemoveGrayParts/>\n  </Figure>\n" +
       D.Macros + "</xml>\n";
  return T;
}

// The Scramble macro: Count random turns drawn by the macro Random (which must set the Turn's
// values), each macro run starting from a cleared script.
std::string ScrambleMacros(int Count, const std::string& RandomTurn) {
  // RandomTurn is inserted as it stands, so it has to be whole, indented lines of XML. Count
  // becomes the Repeat of the inner macro, one turn per run.
  return "  <Macros>\n    <!-- Run by the program's Scramble button instead of its built-in scramble. -->\n"
         "    <Macro Name=\"Scramble\">\n      <ExecMacro MacroName=\"RandomTurn\" Repeat=\"" +
         std::to_string(Count) + "\"/>\n    </Macro>\n    <!-- One random turn; a macro sees only pi, so it sets what "
                                 "it uses. -->\n    <Macro Name=\"RandomTurn\">\n" +
         RandomTurn + "    </Macro>\n  </Macros>\n";
}

// Each name in kColorNames, and each colour a builder writes directly, needs its definition here.
const char* const kColorScript =
    "    White := 'FFFFFF'; Yellow := 'FFFF00'; Red := 'D00000'; Orange := 'FF8000';\n"
    "    Green := '00A000'; Blue := '0040FF'; Purple := '8000C0'; Pink := 'FF80C0';\n"
    "    Grey := '808080'; Brown := '804000'; Lime := '80FF00'; Cyan := '00E0FF';\n"
    "    Navy := '000080'; Cream := 'FFF0C0';\n";
// The order matters: Prism takes the first two for its ends and the other twelve for its sides,
// Dodecahedron the first twelve and Octahedron the first eight.
const char* const kColorNames[] = {"White", "Yellow", "Red", "Orange", "Green", "Blue", "Purple",
                                   "Pink",  "Grey",   "Brown", "Lime", "Cyan",  "Navy", "Cream"};

TDesign Cube(int N) {
  TDesign D;
  const std::string Size = std::to_string(N) + "x" + std::to_string(N) + "x" + std::to_string(N);
  D.Name = "My cube " + Size;
  D.About = "  " + D.Name + ": a cube of edge 1 centred on the origin, cut into " + std::to_string(N) +
            " layers along each of the axes x, y and z,\n  every layer turning in quarter turns.";
  // For N = 3 a layer is 1/3 thick and the cuts lie at 1/3 - 0.5 = -0.1667 and 2/3 - 0.5 = 0.1667.
  // H must agree with the 0.5 used for the corners below.
  D.Script = "    N := " + std::to_string(N) +
             ";              { layers along each axis }\n"
             "    H := 0.5;            { half the edge: corners at 0.87 from the centre }\n"
             "    Layer := 2 * H / N;  { the thickness of one layer }\n"
             "    FOR I := 1 TO N - 1 DO Cuts[I - 1] := I * Layer - H;   { the planes between the layers }\n" +
             kColorScript;
  D.Axes = "  <!-- Axes 0, 1, 2 are x, y and z; layer 0 lies at the negative end. -->\n"
           "  <Axes PlaneDistances=\"Cuts\" TurningAngles=\"pi / 2\">\n    <Axis NormVector=\"1; 0; 0\"/>\n"
           "    <Axis NormVector=\"0; 1; 0\"/>\n    <Axis NormVector=\"0; 0; 1\"/>\n  </Axes>\n";
  // Bits 0, 1 and 2 of i choose the signs of x, y and z: corner 5, binary 101, is 0.5; -0.5; 0.5
  // and is written "H; -H; H".
  for (int i = 0; i < 8; ++i) {
    const int Sx = i & 1 ? 1 : -1, Sy = i & 2 ? 1 : -1, Sz = i & 4 ? 1 : -1;
    auto Word = [](int S) { return std::string(S > 0 ? "H" : "-H"); };
    D.Corners.push_back({{Sx * 0.5, Sy * 0.5, Sz * 0.5}, Word(Sx) + "; " + Word(Sy) + "; " + Word(Sz)});
  }
  D.Sides = {{{1, 0, 0}, "Red"},   {{-1, 0, 0}, "Orange"}, {{0, 1, 0}, "Blue"},
             {{0, -1, 0}, "Green"}, {{0, 0, 1}, "White"},  {{0, 0, -1}, "Yellow"}};
  // Ten turns per layer: 20 for N = 2, 120 for N = 12. The macro sets its own N because it does
  // not see the main script's, and the + 1 in the angle keeps out turns by zero.
  D.Macros = ScrambleMacros(std::max(20, 10 * N),
                            "      <Script>N := " + std::to_string(N) + ";</Script>\n" +
                                "      <Turn Axis=\"Random(3)\" Layer=\"Random(N)\" Angle=\"(Random(3) + 1) * pi / 2\"/>\n");
  return D;
}

TDesign Prism(int N) {
  TDesign D;
  // With an even N each side has a parallel one opposite, so one axis serves two sides; with an
  // odd N a corner edge lies opposite and each side needs its own axis.
  const bool Even = N % 2 == 0;
  D.Name = "My prism of " + std::to_string(N) + " sides";
  D.About = "  " + D.Name + ": a regular " + std::to_string(N) +
            "-sided prism standing on z. Axis 0 is z, cut into three layers that\n"
            "  turn by a " + std::to_string(N) + "th of a turn; the other axes point at the sides and turn a slab of "
            "each side\n  by half turns" +
            (Even ? "." : " (an odd prism has no opposite side, so each side axis has one cut and its inner layer "
                          "is fixed).");
  // For N = 6, A is pi / 3, Apothem is 0.8 * cos(30 degrees) = 0.693, and the side cuts lie at
  // 0.231 from the centre. R and H are repeated as 0.8 and 0.5 in the corners below.
  D.Script = "    N := " + std::to_string(N) +
             ";                  { sides }\n"
             "    A := 2 * pi / N;         { the turning step of axis 0 }\n"
             "    R := 0.8;                { centre to a corner of the N-gon }\n"
             "    H := 0.5;                { half the height: corners at 0.94 from the centre }\n"
             "    Apothem := R * Cos(A / 2);\n"
             "    TopCut := H / 3;         { the planes of axis 0 }\n"
             "    SideCut := Apothem / 3;  { the plane of each side axis }\n" +
             kColorScript;
  D.Axes = "  <Axes>\n    <Axis NormVector=\"0; 0; 1\" PlaneDistances=\"-TopCut; TopCut\" TurningAngles=\"A\"/>\n";
  // Six sides give 3 axes, five sides give 5. The macro gets the same number, so that it never
  // draws an axis that does not exist.
  const int SideAxes = Even ? N / 2 : N;
  // Side k lies between corners k and k + 1, so its axis points at k + 0.5 steps; the text joins k
  // and ".5", as in "2.5 * A". On an odd prism the angle list "0; pi" holds the inner layer still
  // and lets the outer slab turn.
  for (int k = 0; k < SideAxes; ++k)
    D.Axes += "    <Axis NormVector=\"Cos(" + std::to_string(k) + ".5 * A); Sin(" + std::to_string(k) +
              ".5 * A); 0\" " + (Even ? "PlaneDistances=\"-SideCut; SideCut\" TurningAngles=\"pi\"" :
                                        "PlaneDistances=\"SideCut\" TurningAngles=\"0; pi\"") +
              "/>\n";
  D.Axes += "  </Axes>\n";
  const double Step = 2 * std::numbers::pi / N;
  // The bottom ring gets vertices 0 to N - 1, the top ring N to 2N - 1.
  for (int Level = 0; Level < 2; ++Level)
    for (int k = 0; k < N; ++k)
      D.Corners.push_back({{0.8 * std::cos(k * Step), 0.8 * std::sin(k * Step), Level ? 0.5 : -0.5},
                           "R * Cos(" + std::to_string(k) + " * A); R * Sin(" + std::to_string(k) + " * A); " +
                               (Level ? "H" : "-H")});
  D.Sides = {{{0, 0, 1}, kColorNames[0]}, {{0, 0, -1}, kColorNames[1]}};
  // These normals use the same half steps as the side axes. The remainder keeps the index within 2
  // to 13, and up to twelve sides no side colour repeats.
  for (int k = 0; k < N; ++k)
    D.Sides.push_back({{std::cos((k + 0.5) * Step), std::sin((k + 0.5) * Step), 0}, kColorNames[2 + k % 12]});
  // Even prisms turn the outer slabs, layers 0 and 2; on an odd one only layer 1 can turn.
  const std::string SideLayer = Even ? "2 * Random(2)" : "1";
  // The values are drawn in the Script and not in the Turn's attributes because layer and angle
  // depend on the axis drawn. Axis 0 turns by 1 to N - 1 steps, so never by nothing or a full
  // circle.
  D.Macros = ScrambleMacros(
      30, "      <Script>N := " + std::to_string(N) + "; SideAxes := " + std::to_string(SideAxes) +
              ";\n        IF Random(2) = 0 THEN BEGIN Axis := 0; Layer := 2 * Random(2); Angle := (Random(N - 1) + 1) * 2 * "
              "pi / N END\n        ELSE BEGIN Axis := 1 + Random(SideAxes); Layer := " +
              SideLayer + "; Angle := pi END;</Script>\n      <Turn Axis=\"Axis\" Layer=\"Layer\" Angle=\"Angle\"/>\n");
  return D;
}

// Corners given as S times a point; the script defines S.
TCorner Scaled(double S, double X, double Y, double Z, const std::string& Text) { return {{S * X, S * Y, S * Z}, Text}; }

TDesign Dodecahedron() {
  TDesign D;
  D.Name = "My dodecahedron";
  D.About = "  " + D.Name + ": a regular dodecahedron with its corners on the unit sphere. Each pair of\n"
            "  opposite faces gives an axis, cut on both sides, so each face cap turns in fifths while the\n"
            "  middle layer stays fixed.";
  // The unscaled corners all have length Sqrt(3), as 1 + 1 + 1 = 3 and q * q + p * p = 3, hence S.
  // FaceDistance is the product of corner 1; 1; 1 with normal 0; p; 1, divided by that normal's
  // length: about 0.795, which puts Cut at about 0.556.
  D.Script = "    p := (1 + Sqrt(5)) / 2;                        { the golden ratio }\n"
             "    q := 1 / p;\n"
             "    S := 1 / Sqrt(3);                              { the scale: corners at 1 from the centre }\n"
             "    FaceDistance := S * (p + 1) / Sqrt(p * p + 1); { centre to a face }\n"
             "    Cut := 0.7 * FaceDistance;                     { deeper than 0.6 leaves no slivers }\n" +
             std::string(kColorScript);
  D.Axes = "  <Axes PlaneDistances=\"-Cut; Cut\" TurningAngles=\"2 * pi / 5\" FixedLayers=\"1\">\n"
           "    <Axis NormVector=\"0; p; 1\"/>\n    <Axis NormVector=\"p; 1; 0\"/>\n    <Axis NormVector=\"1; 0; p\"/>\n"
           "    <Axis NormVector=\"0; p; -1\"/>\n    <Axis NormVector=\"p; -1; 0\"/>\n    <Axis NormVector=\"1; 0; -p\"/>\n"
           "  </Axes>\n";
  // The same values as p, q and S in the script, needed here to find the faces.
  const double P = (1 + std::sqrt(5.0)) / 2, Q = 1 / P, S = 1 / std::sqrt(3.0);
  // The minus goes before the whole product: "-S * q" has the value of -(S * q).
  auto Sign = [](int s, const std::string& V) { return (s > 0 ? "" : "-") + V; };
  for (int i = 0; i < 8; ++i) {
    const int X = i & 1 ? 1 : -1, Y = i & 2 ? 1 : -1, Z = i & 4 ? 1 : -1;
    D.Corners.push_back(Scaled(S, X, Y, Z, Sign(X, "S") + "; " + Sign(Y, "S") + "; " + Sign(Z, "S")));
  }
  // Twelve more corners, for 20 in all. The five corners of a face reach p + 1, p * p or p * q + p
  // along its normal, which are equal in theory but can differ in the last bits, so FaceRing's
  // tolerance is needed here.
  for (int i = 0; i < 4; ++i) {
    const int A = i & 1 ? 1 : -1, B = i & 2 ? 1 : -1;
    D.Corners.push_back(Scaled(S, 0, A * Q, B * P, "0; " + Sign(A, "S * q") + "; " + Sign(B, "S * p")));
    D.Corners.push_back(Scaled(S, A * Q, B * P, 0, Sign(A, "S * q") + "; " + Sign(B, "S * p") + "; 0"));
    D.Corners.push_back(Scaled(S, A * P, 0, B * Q, Sign(A, "S * p") + "; 0; " + Sign(B, "S * q")));
  }
  // The first six normals follow the order of the axes, the next six are their opposites, so side
  // i and side i + 6 share axis i.
  int Color = 0;
  for (int s : {1, -1})
    for (const TPoint& N : {TPoint{0, P, 1}, TPoint{P, 1, 0}, TPoint{1, 0, P}, TPoint{0, P, -1}, TPoint{P, -1, 0},
                            TPoint{1, 0, -P}})
      D.Sides.push_back({{s * N.X, s * N.Y, s * N.Z}, kColorNames[Color++]});
  // Layers 0 and 2 are the face caps; layer 1 is fixed and must not be drawn.
  D.Macros = ScrambleMacros(
      40, "      <Turn Axis=\"Random(6)\" Layer=\"2 * Random(2)\" Angle=\"(Random(4) + 1) * 2 * pi / 5\"/>\n");
  return D;
}

TDesign Tetrahedron() {
  TDesign D;
  D.Name = "My tetrahedron";
  D.About = "  " + D.Name + ": a regular tetrahedron with its corners on the unit sphere. Each axis runs\n"
            "  from the centre through a corner and cuts the solid into a base, a middle layer and a tip,\n"
            "  each turning in thirds.";
  // Seen along one corner's axis, the other three corners lie at (1 - 1 - 1) / 3 = -1/3. From
  // there to the tip at 1 is 4/3, so Step is 4/9 and the cuts lie at 1/9 and 5/9.
  D.Script = "    S := 1 / Sqrt(3);   { the scale: corners at 1 from the centre }\n"
             "    Face := -1 / 3;     { where a face crosses the axis of the opposite corner }\n"
             "    Step := (1 - Face) / 3;\n"
             "    Cut1 := Face + Step; Cut2 := Face + 2 * Step;   { a third and two thirds of the way up }\n" +
             std::string(kColorScript);
  D.Axes = "  <Axes PlaneDistances=\"Cut1; Cut2\" TurningAngles=\"2 * pi / 3\">\n"
           "    <Axis NormVector=\"1; 1; 1\"/>\n    <Axis NormVector=\"1; -1; -1\"/>\n"
           "    <Axis NormVector=\"-1; 1; -1\"/>\n    <Axis NormVector=\"-1; -1; 1\"/>\n  </Axes>\n";
  const double S = 1 / std::sqrt(3.0);
  const int C[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  const char* Colors[4] = {"Yellow", "Red", "Green", "Blue"};
  // Index i stands for an axis, the corner on it and the face opposite. Along the negated corner
  // the other three reach the same distance and corner i falls far behind, so FaceRing returns
  // exactly those three.
  for (int i = 0; i < 4; ++i) {
    auto W = [](int s) { return std::string(s > 0 ? "S" : "-S"); };
    D.Corners.push_back(Scaled(S, C[i][0], C[i][1], C[i][2], W(C[i][0]) + "; " + W(C[i][1]) + "; " + W(C[i][2])));
    // The face opposite corner i.
    D.Sides.push_back({{-1.0 * C[i][0], -1.0 * C[i][1], -1.0 * C[i][2]}, Colors[i]});
  }
  // The base, layer 0, is left out: turning it equals turning the other two layers the opposite
  // way, apart from how the whole puzzle is held.
  D.Macros = ScrambleMacros(
      25, "      <Turn Axis=\"Random(4)\" Layer=\"1 + Random(2)\" Angle=\"(Random(2) + 1) * 2 * pi / 3\"/>\n");
  return D;
}

TDesign Octahedron() {
  TDesign D;
  D.Name = "My octahedron";
  D.About = "  " + D.Name + ": a regular octahedron with its corners on the unit sphere. Each pair of\n"
            "  opposite faces gives an axis, cut on both sides, and every layer turns in thirds.";
  // No scale is needed, since the corners are the unit vectors themselves. Cut is 0.577 / 3 =
  // 0.192, which makes the middle layer a third of the thickness between opposite faces.
  D.Script = "    FaceDistance := 1 / Sqrt(3);   { centre to a face }\n"
             "    Cut := FaceDistance / 3;\n" +
             std::string(kColorScript);
  D.Axes = "  <Axes PlaneDistances=\"-Cut; Cut\" TurningAngles=\"2 * pi / 3\">\n"
           "    <Axis NormVector=\"1; 1; 1\"/>\n    <Axis NormVector=\"1; 1; -1\"/>\n"
           "    <Axis NormVector=\"1; -1; 1\"/>\n    <Axis NormVector=\"-1; 1; 1\"/>\n  </Axes>\n";
  const char* Texts[6] = {"1; 0; 0", "-1; 0; 0", "0; 1; 0", "0; -1; 0", "0; 0; 1", "0; 0; -1"};
  const TPoint At[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int i = 0; i < 6; ++i) D.Corners.push_back({At[i], Texts[i]});
  // The eight sign combinations are the face normals; each picks the three corners whose signs
  // agree with it.
  int Color = 0;
  for (int X : {1, -1})
    for (int Y : {1, -1})
      for (int Z : {1, -1}) D.Sides.push_back({{1.0 * X, 1.0 * Y, 1.0 * Z}, kColorNames[Color++]});
  // No layer is fixed here, so all three are drawn, the middle one included.
  D.Macros = ScrambleMacros(
      30, "      <Turn Axis=\"Random(4)\" Layer=\"Random(3)\" Angle=\"(Random(2) + 1) * 2 * pi / 3\"/>\n");
  return D;
}

// Without the option the default is returned unchecked, so it has to lie within the limits itself.
// Both limits are allowed values.
int Count(TArgs& Args, const char* Name, int Default, int Min, int Max) {
  if (!Args.Has(Name)) return Default;
  const int32_t N = ParseCount(Args.Option(Name), std::string("--") + Name);
  if (N < Min || N > Max)
    throw TUsageError{std::string("--") + Name + " must be from " + std::to_string(Min) + " to " + std::to_string(Max)};
  return N;
}

}  // namespace

int RunNew(TArgs Args, std::ostream& Out) {
  // Both counts are checked whatever the KIND, so "--sides 20" is refused even for a cube. The
  // limit of 12 sides matches the twelve side colours in Prism.
  const int Layers = Count(Args, "layers", 3, 2, 12);
  const int Sides = Count(Args, "sides", 6, 3, 12);
  const bool Force = Args.Flag("force");
  const auto Pos = Args.Positionals();
  if (Pos.size() != 2) throw TUsageError{"new takes a KIND and a FILE"};
  const std::string& Kind = Pos[0];
  TDesign D;
  if (Kind == "cube")
    D = Cube(Layers);
  else if (Kind == "prism")
    D = Prism(Sides);
  else if (Kind == "dodecahedron")
    D = Dodecahedron();
  else if (Kind == "tetrahedron")
    D = Tetrahedron();
  else if (Kind == "octahedron")
    D = Octahedron();
  else
    throw TUsageError{"unknown KIND '" + Kind + "' (cube, prism, dodecahedron, tetrahedron or octahedron)"};
  const std::string& File = Pos[1];
  // With an error code, exists returns false when the path cannot be examined; the write is then
  // tried and reports the reason.
  std::error_code Ec;
  if (!Force && std::filesystem::exists(File, Ec))
    throw EQuorvexError(File + ": already exists (--force replaces it)");
  // The document is complete in memory before ReplaceFile is called; a result other than 0 is the
  // error to report.
  if (const int Error = ReplaceFile(File, Document(D)))
    throw EQuorvexError(File + ": cannot be written: " + FileErrorText(Error));
  Out << File << ": " << D.Name << "\n";
  return kOk;
}

}  // namespace cli
