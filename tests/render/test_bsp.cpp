// BSP trees over small scenes: the slabs of a cube along one axis, a part spanning layers, the
// face-plane fallback, forced splits, and the paint order seen from viewers placed around the
// scene. The order is checked against geometry: a part may only be painted before another when
// nothing puts it in front of that other one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "geometry/uErrors.h"
#include "geometry/uMatrix.h"
#include "geometry/uUtils.h"
#include "render/uBsp.h"
#include "support/PuzzleFixtures.h"

namespace {

struct TPaintRecord {
  std::vector<TPart*> Order;
  std::map<TPart*, int> Flags;
};

// Paints Tree as seen from the point Eye and records the order and flags of the callbacks.
template <typename TTree>
TPaintRecord PaintFrom(const TTree& Tree, const TVector& Eye) {
  TPaintRecord Record;
  Tree.Paint(
      [&](TPart* Part, int Flags) {
        Record.Order.push_back(Part);
        Record.Flags[Part] = Flags;
      },
      [&](const TPlane& Plane) { return Plane.DistanceToPoint(Eye) > 0; });
  return Record;
}

// Some face plane of A or B has A wholly on the eye's side and B wholly on the other.
bool IsInFront(const TPart& A, const TPart& B, const TVector& Eye) {
  for (const TPart* Owner : {&A, &B})
    for (const auto& Face : Owner->Faces()) {
      TPlane P = Face->GetPlane();
      if (P.DistanceToPoint(Eye) < 0) P.TurnRound();
      if (A.HalfPlane(P) == hopOutside && B.HalfPlane(P) == hopInside) return true;
    }
  return false;
}

// Every part painted once, and no part painted before one that it hides.
void ExpectBackToFront(const TPaintRecord& Record, const std::vector<TPart*>& Parts, const TVector& Eye) {
  ASSERT_EQ(Record.Order.size(), Parts.size());
  for (TPart* Part : Parts) EXPECT_EQ(std::count(Record.Order.begin(), Record.Order.end(), Part), 1);
  for (size_t i = 0; i < Record.Order.size(); ++i)
    for (size_t j = i + 1; j < Record.Order.size(); ++j)
      EXPECT_FALSE(IsInFront(*Record.Order[i], *Record.Order[j], Eye) &&
                   !IsInFront(*Record.Order[j], *Record.Order[i], Eye))
          << "painted " << i << " before " << j << " seen from " << Eye.x() << ", " << Eye.y() << ", " << Eye.z();
}

const std::vector<TVector> kEyes = {TVector(0, -10, 0),  TVector(7, -6, 4),   TVector(-5, 8, -9),
                                    TVector(9, 2, -1),   TVector(-3, -4, 11), TVector(0.3, 12, 0.2),
                                    TVector(-8, -8, -8), TVector(6, 5, 7)};

std::vector<TPart*> PartsOf(const TPuzzleBase& Puzzle) {
  std::vector<TPart*> Parts;
  for (const auto& Part : Puzzle.FParts) Parts.push_back(Part.get());
  return Parts;
}

// The cutting planes of every axis, in axis and layer order.
std::vector<TPlane> AxisPlanes(const TPuzzleBase& Puzzle) {
  std::vector<TPlane> Planes;
  for (const auto& Axis : Puzzle.FAxes)
    for (int j = 0; j + 1 < static_cast<int>(Axis->Layers.size()); ++j) Planes.push_back(Axis->GetLayerPlaneTo(j));
  return Planes;
}

// One slab per layer of axis AxisNo, as the painter engine builds them when no part straddles.
void AddSlabPerLayer(TBsp3& Bsp3, const TPuzzle& Puzzle, int AxisNo) {
  const TAxis& Axis = *Puzzle.FAxes[AxisNo];
  for (int Layer = 0; Layer < static_cast<int>(Axis.Layers.size()); ++Layer) {
    std::vector<TPart*> Slab;
    for (int p = 0; p < static_cast<int>(Puzzle.FParts.size()); ++p)
      if (Puzzle.GetPartPosition(AxisNo, p).iFrom == Layer) Slab.push_back(Puzzle.FParts[p].get());
    Bsp3.AddLayers(Axis.GetLayerPlaneFrom(Layer), Layer, Layer, Slab, AxisPlanes(Puzzle));
  }
}

int ErrorLeaves(const TBsp& Node) {
  if (!Node.IsSplit()) return Node.IsError ? 1 : 0;
  return ErrorLeaves(*Node.Front()) + ErrorLeaves(*Node.Back());
}

void CollectPlanes(const TBsp& Node, std::vector<TPlane>& Planes) {
  if (!Node.IsSplit()) return;
  Planes.push_back(Node.Plane());
  CollectPlanes(*Node.Front(), Planes);
  CollectPlanes(*Node.Back(), Planes);
}

}  // namespace

TEST(Bsp, SetBspsRefusesABusyNodeOrAMissingChild) {
  TPart Part;
  TBsp Leaf;
  ASSERT_TRUE(Leaf.SplitByPlanes({}, {&Part}, true));
  EXPECT_EQ(Leaf.Part(), &Part);
  try {
    Leaf.SetBsps(TPlane(), std::make_unique<TBsp>(), std::make_unique<TBsp>());
    FAIL() << "a leaf holding a part accepted children";
  } catch (const EQuorvexError& E) {
    EXPECT_STREQ(E.what(), "TBsp.SetBsps: Bsp not empty");
  }
  TBsp Empty;
  try {
    Empty.SetBsps(TPlane(), std::make_unique<TBsp>(), nullptr);
    FAIL() << "a missing child was accepted";
  } catch (const EQuorvexError& E) {
    EXPECT_STREQ(E.what(), "TBsp.SetBsps: Bsp must be non-nil");
  }
  Empty.SetBsps(TPlane(), std::make_unique<TBsp>(), std::make_unique<TBsp>());
  try {
    Empty.SetBsps(TPlane(), std::make_unique<TBsp>(), std::make_unique<TBsp>());
    FAIL() << "a split node accepted children";
  } catch (const EQuorvexError& E) {
    EXPECT_STREQ(E.what(), "TBsp.SetBsps: Bsp not empty");
  }
}

TEST(Bsp, SplitByPlanesRefusesANonEmptyNode) {
  auto Cube = MakeCube(2);
  for (std::vector<TPart*> First : {std::vector<TPart*>{Cube->FParts[0].get()}, PartsOf(*Cube)}) {
    TBsp Node;
    ASSERT_TRUE(Node.SplitByPlanes(AxisPlanes(*Cube), First, true));
    try {
      Node.SplitByPlanes(AxisPlanes(*Cube), {Cube->FParts[1].get()}, true);
      FAIL() << "a built node was built again";
    } catch (const EQuorvexError& E) {
      EXPECT_STREQ(E.what(), "TBsp.SplitByPlanes: Bsp not empty");
    }
  }
}

TEST(Bsp, NoPartsLeaveAnEmptyLeafThatPaintsNothing) {
  TBsp Node;
  EXPECT_TRUE(Node.SplitByPlanes({}, {}, true));
  EXPECT_FALSE(Node.IsSplit());
  EXPECT_TRUE(PaintFrom(Node, TVector(0, -10, 0)).Order.empty());
}

TEST(Bsp, CubeOrdersItsCubiesByTheAxisPlanesAlone) {
  auto Cube = MakeCube(3);
  TBsp Tree;
  ASSERT_TRUE(Tree.SplitByPlanes(AxisPlanes(*Cube), PartsOf(*Cube), true));
  EXPECT_EQ(ErrorLeaves(Tree), 0);
  std::vector<TPlane> Used;
  CollectPlanes(Tree, Used);
  const std::vector<TPlane> Axes = AxisPlanes(*Cube);
  for (const TPlane& P : Used)
    EXPECT_TRUE(std::any_of(Axes.begin(), Axes.end(), [&](const TPlane& A) { return A.IsNear(P); }));
  for (const TVector& Eye : kEyes) ExpectBackToFront(PaintFrom(Tree, Eye), PartsOf(*Cube), Eye);
}

TEST(Bsp3, CubeSlabsStayOrderedWhileOneSlabTurns) {
  auto Cube = MakeCube(3);
  TBsp3 Bsp3;
  AddSlabPerLayer(Bsp3, *Cube, 0);
  ASSERT_EQ(Bsp3.Items().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Bsp3.Items()[i]->iFrom, i);
    EXPECT_EQ(Bsp3.Items()[i]->iTo, i);
    EXPECT_EQ(Bsp3.Items()[i]->Parts.size(), 9u);
  }
  // The chain: the root splits at the last slab's lower plane, the first slab lies deepest.
  ASSERT_TRUE(Bsp3.Root()->IsSplit());
  EXPECT_TRUE(Bsp3.Root()->Plane().IsNear(Cube->FAxes[0]->GetLayerPlaneFrom(2)));
  EXPECT_EQ(Bsp3.Root()->Front(), Bsp3.Items()[2]->Bsp);
  for (const TVector& Eye : kEyes) ExpectBackToFront(PaintFrom(Bsp3, Eye), PartsOf(*Cube), Eye);

  // The +x slab turns by 45 degrees: its parts and, through TransLayers, its tree only.
  const T4x4Matrix Turn = Cube->FAxes[0]->GetRotateMatrix(kPi / 4);
  std::vector<TPlane> Slab0Before, Slab2Before;
  CollectPlanes(*Bsp3.Items()[0]->Bsp, Slab0Before);
  CollectPlanes(*Bsp3.Items()[2]->Bsp, Slab2Before);
  for (TPart* Part : Bsp3.Items()[2]->Parts) Part->Trans(Turn);
  Bsp3.TransLayers(Turn, {false, false, true});

  std::vector<TPlane> Slab0After, Slab2After;
  CollectPlanes(*Bsp3.Items()[0]->Bsp, Slab0After);
  CollectPlanes(*Bsp3.Items()[2]->Bsp, Slab2After);
  ASSERT_EQ(Slab2After.size(), Slab2Before.size());
  for (size_t i = 0; i < Slab0After.size(); ++i) EXPECT_TRUE(Slab0After[i].IsNear(Slab0Before[i]));
  for (size_t i = 0; i < Slab2After.size(); ++i) {
    TPlane Expected = Slab2Before[i];
    Expected.Trans(Turn);
    EXPECT_TRUE(Slab2After[i].IsNear(Expected));
  }
  for (const TVector& Eye : kEyes) ExpectBackToFront(PaintFrom(Bsp3, Eye), PartsOf(*Cube), Eye);
}

TEST(Bsp3, TransMovesEveryPlaneAndClearEmptiesTheChain) {
  auto Cube = MakeCube(2);
  TBsp3 Bsp3;
  AddSlabPerLayer(Bsp3, *Cube, 1);
  std::vector<TPlane> Before, After;
  CollectPlanes(*Bsp3.Root(), Before);
  const T4x4Matrix View = TMatrix::GetRotateMatrix(TVector(0, 0, 1), 0.7);
  Cube->Trans(View);
  Bsp3.Trans(View);
  CollectPlanes(*Bsp3.Root(), After);
  ASSERT_EQ(After.size(), Before.size());
  for (size_t i = 0; i < Before.size(); ++i) {
    Before[i].Trans(View);
    EXPECT_TRUE(After[i].IsNear(Before[i]));
  }
  for (const TVector& Eye : kEyes) ExpectBackToFront(PaintFrom(Bsp3, Eye), PartsOf(*Cube), Eye);

  Bsp3.Clear();
  EXPECT_TRUE(Bsp3.Items().empty());
  EXPECT_FALSE(Bsp3.Root()->IsSplit());
  EXPECT_EQ(Bsp3.Root()->Part(), nullptr);
  AddSlabPerLayer(Bsp3, *Cube, 0);
  EXPECT_EQ(Bsp3.Items().size(), 2u);
}

TEST(Bsp, PartSpanningAllLayersIsSeparatedByAnotherAxis) {
  // A bar along x under two cubies: every x plane cuts the bar, the y plane separates it.
  auto Puzzle = std::make_unique<TPuzzle>();
  Puzzle->FParts.push_back(MakeBox(TVector(-1.5, -1.5, -0.5), TVector(1.5, -0.5, 0.5)));
  Puzzle->FParts.push_back(MakeBox(TVector(-1.5, -0.5, -0.5), TVector(-0.5, 0.5, 0.5)));
  Puzzle->FParts.push_back(MakeBox(TVector(0.5, -0.5, -0.5), TVector(1.5, 0.5, 0.5)));
  AddCubeAxes(*Puzzle, 3);
  Puzzle->CalcPartPositions();
  EXPECT_EQ(Puzzle->GetPartPosition(0, 0).iFrom, 0);
  EXPECT_EQ(Puzzle->GetPartPosition(0, 0).iTo, 2);

  TBsp3 Bsp3;
  Bsp3.AddLayers(Puzzle->FAxes[0]->GetLayerPlaneFrom(0), 0, 2, PartsOf(*Puzzle), AxisPlanes(*Puzzle));
  ASSERT_EQ(Bsp3.Items().size(), 1u);
  EXPECT_EQ(Bsp3.Items()[0]->Bsp, Bsp3.Root());
  EXPECT_EQ(ErrorLeaves(*Bsp3.Root()), 0);
  for (const TVector& Eye : kEyes) ExpectBackToFront(PaintFrom(Bsp3, Eye), PartsOf(*Puzzle), Eye);
}

TEST(Bsp, TouchingPartsWithoutAnAxisPlaneUseTheirFacePlane) {
  // The two boxes touch at x = 0.2, where no axis cuts.
  auto Left = MakeBox(TVector(-1, -0.4, -0.4), TVector(0.2, 0.4, 0.4));
  auto Right = MakeBox(TVector(0.2, -0.4, -0.4), TVector(1, 0.4, 0.4));
  const std::vector<TPlane> Candidates = {MakePlane(TVector(1, 0, 0), 1.5), MakePlane(TVector(0, 0, 1), 0.5)};
  TBsp Tree;
  ASSERT_TRUE(Tree.SplitByPlanes(Candidates, {Left.get(), Right.get()}, true));
  ASSERT_TRUE(Tree.IsSplit());
  EXPECT_NEAR(std::fabs(static_cast<double>(Tree.Plane().NormDistance)), 0.2, 1e-9);
  EXPECT_NEAR(std::fabs(static_cast<double>(Tree.Plane().NormVect.x())), 1, 1e-9);
  EXPECT_EQ(ErrorLeaves(Tree), 0);
  for (const TVector& Eye : kEyes) ExpectBackToFront(PaintFrom(Tree, Eye), {Left.get(), Right.get()}, Eye);
  // Seen from +x the right box hides the left one; seen from -x the other way round.
  EXPECT_EQ(PaintFrom(Tree, TVector(10, 0, 0)).Order.back(), Right.get());
  EXPECT_EQ(PaintFrom(Tree, TVector(-10, 0, 0)).Order.back(), Left.get());
}

TEST(Bsp, InseparablePartsAreForcedAndMarked) {
  // Overlapping boxes: no plane separates them, so the first is split off and outlined.
  auto A = MakeBox(TVector(-1, -1, -1), TVector(0.5, 0.5, 0.5));
  auto B = MakeBox(TVector(-0.5, -0.5, -0.5), TVector(1, 1, 1));
  TBsp Tree;
  ASSERT_TRUE(Tree.SplitByPlanes({MakePlane(TVector(1, 0, 0), 0)}, {A.get(), B.get()}, true));
  ASSERT_TRUE(Tree.IsSplit());
  EXPECT_EQ(Tree.Front()->Part(), A.get());
  EXPECT_TRUE(Tree.Front()->IsError);
  EXPECT_EQ(Tree.Back()->Part(), B.get());
  EXPECT_FALSE(Tree.Back()->IsError);
  TPaintRecord Record = PaintFrom(Tree, TVector(0, -10, 0));
  EXPECT_EQ(Record.Order.size(), 2u);
  EXPECT_EQ(Record.Flags[A.get()], 1);
  EXPECT_EQ(Record.Flags[B.get()], 0);
}

TEST(Bsp, CrossingFlatPartsAreSplitOffWithoutMark) {
  // Two single-face parts crossing each other: no order exists, and none is needed for flat
  // parts, so the split is forced but nothing is outlined.
  auto Flat = [](const std::vector<TVector>& Corners) {
    auto Part = std::make_unique<TPart>();
    for (const TVector& C : Corners) Part->AddVertex(C);
    Part->AddFace({0, 1, 2, 3});
    return Part;
  };
  auto A = Flat({TVector(0, -1, -1), TVector(0, 1, -1), TVector(0, 1, 1), TVector(0, -1, 1)});
  auto B = Flat({TVector(-1, 0, -1), TVector(-1, 0, 1), TVector(1, 0, 1), TVector(1, 0, -1)});
  TBsp Tree;
  ASSERT_TRUE(Tree.SplitByPlanes({}, {A.get(), B.get()}, true));
  ASSERT_TRUE(Tree.IsSplit());
  EXPECT_EQ(Tree.Front()->Part(), A.get());
  EXPECT_EQ(ErrorLeaves(Tree), 0);
  EXPECT_EQ(PaintFrom(Tree, TVector(3, -10, 1)).Order.size(), 2u);
}

TEST(Bsp, InvisiblePartsAreLeftOutOfPlaneSplits) {
  auto Cube = MakeCube(2);
  Cube->FParts[3]->SetVisible(false);
  TBsp Tree;
  ASSERT_TRUE(Tree.SplitByPlanes(AxisPlanes(*Cube), PartsOf(*Cube), true));
  TPaintRecord Record = PaintFrom(Tree, TVector(2, -9, 3));
  EXPECT_EQ(Record.Order.size(), 7u);
  EXPECT_EQ(std::count(Record.Order.begin(), Record.Order.end(), Cube->FParts[3].get()), 0);
}

TEST(SplitOrder, LogsTheSeparatingOrderOfA2x2x2) {
  auto Cube = MakeCube(2);
  std::vector<std::string> Lines;
  TUtils::SetLogHandler([&](const std::string& Line) { Lines.push_back(Line); });
  TSplitOrder().CalcSplitOrder(*Cube);
  TUtils::SetLogHandler(nullptr);
  // Planes are tried from the last axis back; "-" is the inside of a plane, "+" the outside.
  EXPECT_EQ(Lines, (std::vector<std::string>{"20-10-00*", "20-10+00*", "20+10-00*", "20+10+00*"}));
}

TEST(SplitOrder, LogsNothingForASinglePartOrWhenAPartStraddlesEveryPlane) {
  std::vector<std::string> Lines;
  TUtils::SetLogHandler([&](const std::string& Line) { Lines.push_back(Line); });
  auto Single = MakeCube(1);
  TSplitOrder().CalcSplitOrder(*Single);
  auto Uncut = std::make_unique<TPuzzle>();
  Uncut->FParts.push_back(MakeBox(TVector(-1, -1, -1), TVector(1, 1, 1)));
  Uncut->FParts.push_back(MakeBox(TVector(-0.8, -0.8, 1), TVector(0.8, 0.8, 2)));
  AddCubeAxes(*Uncut, 2);
  TSplitOrder().CalcSplitOrder(*Uncut);
  TUtils::SetLogHandler(nullptr);
  EXPECT_TRUE(Lines.empty());
}
