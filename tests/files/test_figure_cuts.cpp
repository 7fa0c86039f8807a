// Splitting, cutting, hiding and removing parts, and the errors of commands naming what does not
// exist.
#include <algorithm>

#include "files/test_figure_support.h"

namespace {

// One matching face is enough, so this tells that a cut coloured the part but not how many caps it
// left; the slab test below counts those itself.
bool HasFaceOfColor(const TPart& Part, TColor Color) {
  return std::any_of(Part.Faces().begin(), Part.Faces().end(),
                     [Color](const std::unique_ptr<TFace>& Face) { return Face->Color == Color; });
}

// The only part that contains P; null when none or several do.
const TPart* OnlyPartAt(const TPuzzle& Puzzle, const TVector& P) {
  const TPart* Found = nullptr;
  for (const auto& Part : Puzzle.FParts) {
    if (!Part->Contains(P)) continue;
    // A second match means two parts claim the same point, so pieces that overlap fail a test just
    // as a hole does. Callers therefore pick points well inside a piece, away from the cutting
    // planes.
    if (Found) return nullptr;
    Found = Part.get();
  }
  return Found;
}

// Documents write the colour bytes in the opposite order: "563412" loads as 0x123456 and "214365"
// as 0x654321. The three bytes differ, so a swapped order would show.
constexpr TColor kCap1 = 0x123456;
constexpr TColor kCap2 = 0x654321;

}  // namespace

TEST_F(FigureTest, SplitByAxesCutsEveryLayer) {
  RunOnCube("<SplitByAxes/>");
  // Three axes of three layers each give 3 * 3 * 3 parts.
  ASSERT_EQ(Puzzle.FParts.size(), 27u);
  const TPart* Center = OnlyPartAt(Puzzle, TVector(0, 0, 0));
  ASSERT_NE(Center, nullptr);
  // The middle part has no share of the cube's surface. Its faces all come from the cuts, and
  // these have colour -1 when the command names none.
  EXPECT_FALSE(std::any_of(Center->Faces().begin(), Center->Faces().end(),
                           [](const std::unique_ptr<TFace>& Face) { return Face->Color != -1; }));
}

TEST_F(FigureTest, SplitByAxisPlaneColoursBothSides) {
  // Plane 2 of the axis lies at x = 0.5, between the probes at 0.4 and 1. Color1 goes to the cap
  // of the part beyond the plane, Color2 to the cap of the part before it.
  RunOnCube(R"(<Split Axis="0" From="2" Color1="563412" Color2="214365" InvisibleEdges1="1"/>)");
  ASSERT_EQ(Puzzle.FParts.size(), 2u);
  const TPart* Outer = OnlyPartAt(Puzzle, TVector(1, 0, 0));
  const TPart* Inner = OnlyPartAt(Puzzle, TVector(0, 0, 0));
  ASSERT_TRUE(Outer && Inner && Outer != Inner);
  EXPECT_FALSE(Outer->Contains(TVector(0.4, 0, 0)));
  EXPECT_TRUE(Inner->Contains(TVector(0.4, 0, 0)));
  EXPECT_TRUE(HasFaceOfColor(*Outer, kCap1));
  EXPECT_FALSE(HasFaceOfColor(*Outer, kCap2));
  EXPECT_TRUE(HasFaceOfColor(*Inner, kCap2));
  const auto Cap = std::find_if(Outer->Faces().begin(), Outer->Faces().end(),
                                [](const std::unique_ptr<TFace>& Face) { return Face->Color == kCap1; });
  // InvisibleEdges1 is a bit mask over the cap's edges: the value 1 sets bit 0 alone, so edge 0 is
  // hidden and edge 1 stays visible.
  EXPECT_FALSE((*Cap)->IsEdgeVisible(0));
  EXPECT_TRUE((*Cap)->IsEdgeVisible(1));
}

TEST_F(FigureTest, SplitAndCutByPlaneElement) {
  // From 0 sends Split to the Plane element even with an axis.
  RunOnCube(R"(<Split Axis="0" From="0"><Plane NormVector="0; 1; 0" NormDistance="1"/></Split>
               <Cut Color="563412"><Plane BaseVector="0; 0; -1" NormVector="0; 0; 1"/></Cut>
               <Split/><Cut/>)");
  // The split at y = 1 makes two parts and the cut trims both without removing either. The bare
  // Split and Cut at the end, with neither axis nor plane, must change nothing.
  ASSERT_EQ(Puzzle.FParts.size(), 2u);
  EXPECT_NE(OnlyPartAt(Puzzle, TVector(0, 1.2, 0)), nullptr);
  EXPECT_NE(OnlyPartAt(Puzzle, TVector(0, 0.8, 0)), nullptr);
  // Cut drops the side the normal points away from, here everything below z = -1.
  EXPECT_EQ(FindPart(Puzzle, TVector(0, 0, -1.2)), -1);
  for (const auto& Part : Puzzle.FParts) EXPECT_TRUE(HasFaceOfColor(*Part, kCap1));
}

TEST_F(FigureTest, CutBetweenTwoAxisPlanesKeepsTheSlab) {
  // Planes 1 and 2 lie at x = -0.5 and x = 0.5, so the probes at ±0.6 fall just outside the slab.
  // The mask 15 has bits 0 to 3 set and hides all four edges of each square cap.
  RunOnCube(R"(<Cut Axis="0" From="1" To="2" Color="563412" InvisibleEdges="15"/>)");
  ASSERT_EQ(Puzzle.FParts.size(), 1u);
  const TPart& Slab = *Puzzle.FParts[0];
  EXPECT_TRUE(Slab.Contains(TVector(0, 1.4, 1.4)));
  EXPECT_FALSE(Slab.Contains(TVector(0.6, 0, 0)));
  EXPECT_FALSE(Slab.Contains(TVector(-0.6, 0, 0)));
  int Caps = 0;
  for (const auto& Face : Slab.Faces())
    if (Face->Color == kCap1) {
      ++Caps;
      EXPECT_FALSE(Face->IsEdgeVisible(0));
      EXPECT_FALSE(Face->IsEdgeVisible(3));
    }
  EXPECT_EQ(Caps, 2);
}

TEST_F(FigureTest, CutFromOneSideOnly) {
  // Without From there is no lower bound: what lies below plane 1, at z = -0.5, stays.
  RunOnCube(R"(<Cut Axis="2" To="1"/>)");
  ASSERT_EQ(Puzzle.FParts.size(), 1u);
  EXPECT_TRUE(Puzzle.FParts[0]->Contains(TVector(0, 0, -1)));
  EXPECT_FALSE(Puzzle.FParts[0]->Contains(TVector(0, 0, 0)));
}

TEST_F(FigureTest, CommandsNamingWhatDoesNotExistEndTheLoad) {
  struct TCase {
    const char* Command;
    const char* Message;
  };
  // With three axes of three layers, axes and planes run from 0 to 2, so 3 is the first number out
  // of range. A Split that gives an axis but no From reports plane -1, the value a missing
  // attribute takes.
  const TCase Cases[] = {
      {R"(<Split Axis="5" From="1"/>)", "Split: axis 5 does not exist"},
      {R"(<Split Axis="0"/>)", "Split: plane -1 does not exist on axis 0"},
      {R"(<Split Axis="0" From="3"/>)", "Split: plane 3 does not exist on axis 0"},
      {R"(<Cut Axis="3"/>)", "Cut: axis 3 does not exist"},
      {R"(<Cut Axis="0" To="3"/>)", "Cut: plane 3 does not exist on axis 0"},
      {R"(<Hide Axis="-2" Layer="0"/>)", "Hide: axis -2 does not exist"},
      {R"(<Turn Axis="4" Layer="0" Angle="pi/2"/>)", "Turn: axis 4 does not exist"},
      {R"(<Turn Axis="4" Angle="pi/2"/>)", "Turn: axis 4 does not exist"},
      {R"(<Connect Axis="3" Layers="0;1"/>)", "Connect: axis 3 does not exist"},
      {R"(<Connect Axis="0" Layers="0;1;5"/>)", "Connect: layer 5 does not exist on axis 0"},
  };
  for (const TCase& Case : Cases) {
    // Each case gets a fresh build, so nothing left by one failed load can reach the next.
    TFigureBuild Build;
    AddCubeAxes(Build.Puzzle, 3);
    EXPECT_EQ(Build.ErrorOf(kCubePart + Case.Command), Case.Message) << Case.Command;
  }
}

TEST_F(FigureTest, HideByPlaneLayersAndLayerSets) {
  struct TCase {
    const char* Command;
    int Visible;
  };
  // Each layer holds 9 of the 27 parts: 18 visible means one layer was hidden, 9 means two, and 27
  // means the command did nothing. A layer number out of range, such as 7, hides nothing, whereas
  // a missing axis is an error. The Plane case hides the two layers below y = 0.5, the side its
  // normal points away from.
  const TCase Cases[] = {
      {R"(<Hide Axis="1" Layer="0"/>)", 18},
      {R"(<Hide Axis="0" From="1"/>)", 9},
      {R"(<Hide Axis="0" To="0"/>)", 18},
      {R"(<Hide Axis="0" From="0" Layer="2"/>)", 18},
      {R"(<Hide Axis="0" From="0" To="1" Layer="2"/>)", 9},
      {R"(<Hide Axis="2" Layers="0;2"/>)", 9},
      {R"(<Hide Axis="2" Layers="1-2"/>)", 9},
      {R"(<Hide Axis="2" Layer="7"/>)", 27},
      {R"(<Hide Axis="1"/>)", 27},
      {R"(<Hide><Plane NormVector="0; 1; 0" NormDistance="0.5"/></Hide>)", 9},
      {R"(<Hide/>)", 27},
      {R"(<HideAll/>)", 0},
      {R"(<HideAll/><ShowAll/>)", 27},
      {R"(<Hide Axis="0" Layer="0"/><InvertVisibility/>)", 9},
      {R"(<HideContaining Vectors="-1; -1; 0" Vector="1; 1; 1"/>)", 25},
      {R"(<Script>xs[0] := -1; xs[1] := 0; xs[2] := 1;</Script><HideContaining Vectors="xs; -1; -1"/>)", 24},
  };
  for (const TCase& Case : Cases) {
    TFigureBuild Build;
    Build.RunOnCube(std::string("<SplitByAxes/>") + Case.Command);
    EXPECT_EQ(Build.VisibleCount(), Case.Visible) << Case.Command;
    // Hiding only changes visibility; the parts stay in the puzzle.
    EXPECT_EQ(Build.Puzzle.FParts.size(), 27u) << Case.Command;
  }
}

TEST_F(FigureTest, HideByLayerRangeNeedsTheWholePartInside) {
  // Three slabs along x, each reaching every layer of the y axis.
  RunOnCube(R"(<Split Axis="0" From="1"/><Split Axis="0" From="2"/><Hide Axis="1" Layer="0"/>)");
  EXPECT_EQ(VisibleCount(), 3);
  // Layers also takes parts that merely reach into a listed layer, so the slabs that Layer="0"
  // left visible all go here.
  RunFigure(R"(<Hide Axis="1" Layers="0"/>)");
  EXPECT_EQ(VisibleCount(), 0);
}

TEST_F(FigureTest, RemovingParts) {
  struct TCase {
    const char* Command;
    size_t Parts;
    TVector Gone;  // no part contains this point afterwards
  };
  // Removal passes over hidden parts: the middle part survives both RemoveContaining and
  // RemoveGrayParts once it is hidden. The cases that remove nothing use the point 9, 9, 9, which
  // lies outside the cube, so only their part count tells anything.
  const TCase Cases[] = {
      {R"(<RemoveContaining Vector="0; 0; 0"/>)", 26, {0, 0, 0}},
      {R"(<RemoveContaining Vectors="1; 1; 1" Vector="-1; -1; -1"/>)", 25, {1, 1, 1}},
      {R"(<HideContaining Vector="0; 0; 0"/><RemoveContaining Vector="0; 0; 0"/>)", 27, {9, 9, 9}},
      {R"(<Hide Axis="0" Layer="0"/><RemoveAllVisible/>)", 9, {1, 0, 0}},
      {R"(<RemoveGrayParts/>)", 26, {0, 0, 0}},
      {R"(<Hide Axis="0" Layer="1"/><RemoveGrayParts/>)", 27, {9, 9, 9}},
  };
  for (const TCase& Case : Cases) {
    TFigureBuild Build;
    Build.RunOnCube(std::string("<SplitByAxes/>") + Case.Command);
    EXPECT_EQ(Build.Puzzle.FParts.size(), Case.Parts) << Case.Command;
    EXPECT_EQ(FindPart(Build.Puzzle, Case.Gone), -1) << Case.Command;
  }
}

TEST_F(FigureTest, RemovingPartsForgetsTheMovingParts) {
  RunOnCube(R"(<SplitByAxes/><Turn Axis="0" Layer="2" Angle="pi/2"/>)");
  ASSERT_FALSE(Puzzle.MovingParts().Parts().empty());
  // The quarter turn about x carries another corner to 1, 1, 1, so the point still finds a part of
  // layer 2 to remove.
  RunFigure(R"(<RemoveContaining Vector="1; 1; 1"/>)");
  EXPECT_TRUE(Puzzle.MovingParts().Parts().empty());
  // The positions follow the removal: the next turn moves the eight parts left in layer 2.
  RunFigure(R"(<Turn Axis="0" Layer="2" Angle="pi/2"/>)");
  EXPECT_EQ(Puzzle.MovingParts().Parts().size(), 8u);
}

TEST_F(FigureTest, SetSpikeMarksTheNearestVisibleFace) {
  RunOnCube(R"(<SetSpike Level="2" Near="1.4; 0; 0"/>
               <SetSpike Level="3" Near="5; 5; 5"/>
               <SetSpike Level="0" Near="0; 1.4; 0"/>)");
  const TPart& Cube = *Puzzle.FParts[0];
  // Only the first command leaves a mark, on the face nearest its point. The point 5, 5, 5 lies
  // far off the cube and level 0 sets no spike, so neither 3 nor 0 may appear on any face.
  EXPECT_EQ(Cube.GetFace(0)->Spikes(), std::vector<int32_t>{2});
  for (int f = 1; f < Cube.GetFaceCount(); ++f) EXPECT_TRUE(Cube.GetFace(f)->Spikes().empty()) << f;
}
