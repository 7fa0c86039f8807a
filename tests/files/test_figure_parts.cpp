// Parts built from explicit vertices and faces, discs, cylinders, planes, and the part writer.
#include <cmath>

#include "files/uXmlReadWrite.h"
#include "geometry/uErrors.h"
#include "files/test_figure_support.h"

namespace {

// Every vertex of the part lies on the plane coordinate Axis = Value.
bool AllOnPlane(const TPart& Part, int Axis, TReal Value) {
  // A part without vertices passes, so callers check the vertex or face count where that matters.
  for (const TVector& V : Part.Vertices())
    if (std::fabs(V[Axis] - Value) > 1e-9) return false;
  return true;
}

// Vertex positions of a face, in corner order.
std::vector<int32_t> Corners(const TFace& Face) {
  // Corner order is kept, so comparing two results also catches a reversed or rotated face.
  std::vector<int32_t> Result;
  for (const TVertex& V : Face.Vertices()) Result.push_back(V.Index);
  return Result;
}

}  // namespace

TEST_F(FigureTest, PartReadsVerticesAndFacesInEveryForm) {
  RunFigure(kCubePart);
  // Vectors, then Add children, then a macro adding the last corner with a parameter.
  RunFigure(R"(
    <Macro Name="Corner"><Vector X="x" Y="1.5" Z="1.5"/></Macro>
    <Part>
      <Script>h := 1.5;</Script>
      <Vertices Vectors="-h; -h; -h">
        <Add Vector="1.5; -1.5; -1.5"/> <Add Vector="1.5; 1.5; -1.5"/> <Add Vector="-1.5; 1.5; -1.5"/>
        <Add Vector="-1.5; -1.5; 1.5"/> <Add Vector="1.5; -1.5; 1.5"/> <Add Vector="1.5; 1.5; 1.5"/>
        <Add Vector=""/>
        <ExecMacro MacroName="Corner" x="-h"/>
      </Vertices>
      <Faces><Face VertexIndexes="0; 1; 2; 3"/></Faces>
    </Part>)");
  ASSERT_EQ(Puzzle.FParts.size(), 2u);
  const TPart& Cube = *Puzzle.FParts[0];
  EXPECT_EQ(Cube.GetFaceCount(), 6);
  // The comparison is exact and in order. The empty Add must therefore add nothing, and the macro,
  // with x = -1.5, must supply the eighth corner (-1.5, 1.5, 1.5) last.
  EXPECT_EQ(Cube.Vertices(), Puzzle.FParts[1]->Vertices());
  EXPECT_EQ(Cube.GetFace(0)->Color, kCubeRight);
  EXPECT_EQ(Cube.GetFace(5)->Color, kCubeBack);
  EXPECT_EQ(Corners(*Cube.GetFace(2)), (std::vector<int32_t>{3, 7, 6, 2}));
  EXPECT_TRUE(Cube.Contains(TVector(1.4, -1.4, 0)));
  // A face without a Color attribute carries -1, which the writer relies on to leave the attribute
  // out.
  EXPECT_EQ(Puzzle.FParts[1]->GetFace(0)->Color, -1);
}

TEST_F(FigureTest, FaceCornersAndEdges) {
  // Ring returns text instead of a number, to show that one list entry can expand into several
  // indexes.
  RunFigure(R"(
    <Script>FUNCTION Ring(N); RESULT := '0;1;' + IntToStr(N)</Script>
    <Part>
      <Vertices Vectors="0;0;0"><Add Vector="1;0;0"/><Add Vector="1;1;0"/><Add Vector="0;1;0"/></Vertices>
      <Faces>
        <Face VertexIndexes="0;1;2;2"/>
        <Face VertexIndexes="0; 1; 2; 3" InvisibleEdges="5"/>
        <Face VertexIndexes=" 3; ; 1+1; Ring(1+0) " InvisibleEdges="0"/>
        <Script>k := 2;</Script>
        <Face><VertexIndexes>0; k; 3</VertexIndexes></Face>
      </Faces>
    </Part>)");
  ASSERT_EQ(Puzzle.FParts.size(), 1u);
  const TPart& Part = *Puzzle.FParts[0];
  ASSERT_EQ(Part.GetFaceCount(), 4);
  // A repeated last index is not added twice.
  EXPECT_EQ(Corners(*Part.GetFace(0)), (std::vector<int32_t>{0, 1, 2}));
  const TFace& Square = *Part.GetFace(1);
  // InvisibleEdges is a bit mask with bit e for edge e: 5 is binary 101, so edges 0 and 2 are
  // hidden.
  EXPECT_EQ((std::vector<bool>{Square.IsEdgeVisible(0), Square.IsEdgeVisible(1), Square.IsEdgeVisible(2),
                               Square.IsEdgeVisible(3)}),
            (std::vector<bool>{false, true, false, true}));
  // A script value that is text is read as a further index list.
  EXPECT_EQ(Corners(*Part.GetFace(2)), (std::vector<int32_t>{3, 2, 0, 1}));
  EXPECT_TRUE(Part.GetFace(2)->AllEdgesVisible());
  // The script between the faces runs before this face is read, so k is already 2; the child
  // element is read like the attribute.
  EXPECT_EQ(Corners(*Part.GetFace(3)), (std::vector<int32_t>{0, 2, 3}));
}

TEST_F(FigureTest, PartWithoutFacesOrVerticesIsDiscarded) {
  // The three parts lack faces, lack vertices, or lack both. Each is dropped without an error, so
  // a caller cannot count on one part for each Part element.
  RunFigure(R"(
    <Part><Vertices Vectors="0;0;0"/></Part>
    <Part><Faces><Face VertexIndexes=""/></Faces></Part>
    <Part/>)");
  EXPECT_TRUE(Puzzle.FParts.empty());
}

TEST_F(FigureTest, FacesTakeMacroContentWithRepeat) {
  // The parameter c is assigned once, before the repeats. The first run makes 0, 1, 2 and raises c
  // to 3, and the second makes 0, 1, 3. Assigning it on each repeat would give the same face
  // twice.
  RunFigure(R"(
    <Macro Name="Tri"><Face VertexIndexes="0; 1; c"/><Script>c := c + 1;</Script></Macro>
    <Part>
      <Vertices Vectors="0;0;0"><Add Vector="1;0;0"/><Add Vector="1;1;0"/><Add Vector="0;1;0"/></Vertices>
      <Faces><ExecMacro MacroName="Tri Unknown" Repeat="2" c="2"/></Faces>
    </Part>)");
  ASSERT_EQ(Puzzle.FParts.size(), 1u);
  const TPart& Part = *Puzzle.FParts[0];
  ASSERT_EQ(Part.GetFaceCount(), 2);
  EXPECT_EQ(Corners(*Part.GetFace(0)), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Corners(*Part.GetFace(1)), (std::vector<int32_t>{0, 1, 3}));
}

TEST_F(FigureTest, BadVertexIndexEndsTheLoad) {
  // Three vertices make 0 to 2 the valid indexes, so 3 is the first one past the end and -1 the
  // first one below.
  const std::string Vertices = R"(<Vertices Vectors="0;0;0"><Add Vector="1;0;0"/><Add Vector="1;1;0"/></Vertices>)";
  EXPECT_EQ(ErrorOf("<Part>" + Vertices + R"(<Faces><Face VertexIndexes="0; 1; 3"/></Faces></Part>)"),
            "Part: vertex index 3 does not exist");
  EXPECT_EQ(ErrorOf("<Part>" + Vertices + R"(<Faces><Face VertexIndexes="0; -1; 2"/></Faces></Part>)"),
            "Part: vertex index -1 does not exist");
  // A part joins the puzzle only after it has been read completely, so a failed one leaves nothing
  // behind.
  EXPECT_TRUE(Puzzle.FParts.empty());
}

TEST_F(FigureTest, CircleLiesAroundCenterFacingAwayFromBase) {
  // The first disc has neither Base nor Center and falls back to a centre at (1, 0, 0), facing +x.
  // The other two give the points once as attributes and once as child elements.
  RunFigure(R"(<Circle Radius="2" Color="00FF00"/>
               <Circle Radius="1" Base="0; 0; 5" Center="0; 0; 3"/>
               <Circle Radius="1"><Base X="0" Y="0" Z="0"/><Center X="0" Y="0" Z="2"/></Circle>)");
  ASSERT_EQ(Puzzle.FParts.size(), 3u);
  const TPart& Disc = *Puzzle.FParts[0];
  ASSERT_EQ(Disc.GetFaceCount(), 1);
  ASSERT_EQ(Disc.Vertices().size(), 64u);
  // The circle is approximated by a single face with 64 corners, all of them at the full radius.
  EXPECT_EQ(Disc.GetFace(0)->GetVertexCount(), 64);
  EXPECT_EQ(Disc.GetFace(0)->Color, kCubeFront);
  EXPECT_TRUE(AllOnPlane(Disc, 0, 1));
  for (const TVector& V : Disc.Vertices()) EXPECT_NEAR((double)V.ModSubtract(TVector(1, 0, 0)), 2.0, 1e-9);
  EXPECT_TRUE(Disc.GetFace(0)->GetNorm().IsNear(TVector(1, 0, 0)));
  // Pointing down: turned half round about x.
  EXPECT_TRUE(AllOnPlane(*Puzzle.FParts[1], 2, 3));
  // The normal follows Center minus Base: 3 - 5 is negative, so the disc faces -z.
  EXPECT_TRUE(Puzzle.FParts[1]->GetFace(0)->GetNorm().IsNear(TVector(0, 0, -1)));
  // Already along +z: only moved.
  EXPECT_TRUE(AllOnPlane(*Puzzle.FParts[2], 2, 2));
  // The first vertex starts at the radius along +x, so moving the disc up by 2 puts it at (1, 0,
  // 2).
  EXPECT_TRUE(Puzzle.FParts[2]->Vertices()[0].IsNear(TVector(1, 0, 2)));
}

TEST_F(FigureTest, CylinderTurnedUpsideDown) {
  // Colours come from three places: the Base child colours the bottom green, TopColor the top
  // blue, and Color the mantle red. The Base child has no coordinates and the attribute supplies
  // them.
  RunFigure(R"(<Cylinder Radius="2" Color="FF0000" TopColor="0000FF" Base="0; 0; 0">
                 <Base Color="00FF00"/><Top X="0" Y="0" Z="-1"/>
               </Cylinder>)");
  ASSERT_EQ(Puzzle.FParts.size(), 1u);
  const TPart& Cylinder = *Puzzle.FParts[0];
  // Each of the 64 steps round the circle adds one bottom and one top vertex, 128 in all. The 64
  // mantle faces and two caps make 66 faces.
  ASSERT_EQ(Cylinder.Vertices().size(), 128u);
  ASSERT_EQ(Cylinder.GetFaceCount(), 66);
  const TFace& Bottom = *Cylinder.GetFace(0);
  const TFace& Top = *Cylinder.GetFace(1);
  EXPECT_EQ(Bottom.Color, kCubeFront);
  EXPECT_EQ(Top.Color, kCubeBack);
  // The bottom runs backwards over the even vertices; the top forwards over the odd ones.
  EXPECT_EQ(Bottom.GetVertexIndex(0), 126);
  EXPECT_EQ(Bottom.GetVertexIndex(63), 0);
  EXPECT_EQ(Top.GetVertexIndex(0), 1);
  EXPECT_EQ(Top.GetVertexIndex(1), 3);
  EXPECT_NEAR((double)Bottom.GetVertex(0).z(), 0.0, 1e-9);
  // Bottom means the end at Base, which is the higher one here because Top lies at z = -1. Its
  // outward normal therefore points up, and the top's points down.
  EXPECT_TRUE(Bottom.GetNorm().IsNear(TVector(0, 0, 1)));
  EXPECT_NEAR((double)Top.GetVertex(0).z(), -1.0, 1e-9);
  EXPECT_TRUE(Top.GetNorm().IsNear(TVector(0, 0, -1)));
  for (const TVector& V : Cylinder.Vertices())
    EXPECT_NEAR((double)std::hypot(V.x(), V.y()), 2.0, 1e-9);
  // The mantle: outward faces without vertical seams.
  const TFace& Last = *Cylinder.GetFace(65);
  // Face 65 is the last mantle face and closes the ring: it joins the last vertex pair, 126 and
  // 127, to the first, 0 and 1. Without the wrap it would ask for vertices 128 and 129.
  EXPECT_EQ(Corners(Last), (std::vector<int32_t>{127, 126, 0, 1}));
  EXPECT_EQ(Last.Color, kCubeRight);
  // Edges 0 and 2 join a bottom vertex to a top one and are the hidden seams; edges 1 and 3 lie on
  // the rims and stay visible.
  EXPECT_FALSE(Last.IsEdgeVisible(0));
  EXPECT_TRUE(Last.IsEdgeVisible(1));
  EXPECT_FALSE(Last.IsEdgeVisible(2));
  EXPECT_TRUE(Last.IsEdgeVisible(3));
  // The point is about 1.41 from the axis, inside the radius of 2, and between z = -1 and 0. The
  // next point is on the axis but beyond the base.
  EXPECT_TRUE(Cylinder.Contains(TVector(1, 1, -0.5)));
  EXPECT_FALSE(Cylinder.Contains(TVector(0, 0, 0.5)));
}

TEST_F(FigureTest, CylinderNeedsBaseAndTop) {
  // One end is missing in each call, first with the other given as an attribute and then as a
  // child.
  EXPECT_EQ(ErrorOf(R"(<Cylinder Radius="1" Base="0;0;0"/>)"), "Cylinder: Base and Top are required");
  EXPECT_EQ(ErrorOf(R"(<Cylinder Radius="1"><Top X="1"/></Cylinder>)"), "Cylinder: Base and Top are required");
  EXPECT_TRUE(Puzzle.FParts.empty());
  // A Base child without coordinates is a Base at the origin.
  EXPECT_EQ(ErrorOf(R"(<Cylinder Radius="1" Top="0;0;1"><Base Color="FF0000"/></Cylinder>)"), "");
  EXPECT_EQ(Puzzle.FParts.size(), 1u);
}

TEST_F(FigureTest, PlaneFromPointNormalAndDistance) {
  struct TCase {
    const char* Xml;
    TVector Normal;
    TReal Distance;
  };
  // The normal is scaled to length 1, and the distance is BaseVector along that normal plus
  // NormDistance. The third case gives 2 * -1 = -2 and the last 5 * 1 + 1 = 6. NormDistance itself
  // is not scaled: 0.5 stays 0.5 beside a normal of length 3. Missing coordinates count as 0, and
  // a missing normal is +z.
  const TCase Cases[] = {
      {R"(<Plane/>)", {0, 0, 1}, 0},
      {R"(<Plane NormVector="0; 3; 0" NormDistance="0.5"/>)", {0, 1, 0}, 0.5},
      {R"(<Plane BaseVector="0; 0; 2" NormVector="0; 0; -1"/>)", {0, 0, -1}, -2},
      {R"(<Plane NormDistance="1"><BaseVector X="5" Y="1" Z="2"/><NormVector X="1"/></Plane>)", {1, 0, 0}, 6},
  };
  for (const TCase& Case : Cases) {
    pugi::xml_document Document;
    ASSERT_TRUE(Document.load_string(Case.Xml));
    TPlane Plane;
    ASSERT_TRUE(TXmlReadWrite::PlaneLoadFromXml(Plane, Document.document_element())) << Case.Xml;
    EXPECT_TRUE(Plane.NormVect.IsNear(Case.Normal)) << Case.Xml;
    EXPECT_NEAR((double)Plane.NormDistance, (double)Case.Distance, 1e-12) << Case.Xml;
  }
}

TEST_F(FigureTest, PlaneWriterRoundTrip) {
  pugi::xml_document Document;
  pugi::xml_node Node = Document.append_child("Plane");
  // The normal already has length 1 (0.36 + 0.64), so scaling on load does not change it. The
  // distance alone fixes the position, which is why no BaseVector is written.
  TXmlReadWrite::PlaneSaveToXml(MakePlane(TVector(0, 0.6, 0.8), -1.25), Node);
  EXPECT_FALSE(Node.child("BaseVector"));
  EXPECT_STREQ(Node.attribute("NormDistance").value(), "-1.25");
  TPlane Plane;
  ASSERT_TRUE(TXmlReadWrite::PlaneLoadFromXml(Plane, Node));
  EXPECT_TRUE(Plane.IsNear(MakePlane(TVector(0, 0.6, 0.8), -1.25)));
}

TEST_F(FigureTest, PartWriterRoundTrip) {
  // 0.1 and 0.2 have no exact binary form, so they test that enough digits are written. The mask 6
  // is binary 110 and hides edges 1 and 2.
  RunFigure(kCubePart + R"(<Part>
      <Vertices Vectors="0;0;0"><Add Vector="0.1;0;0"/><Add Vector="0.1;0.2;0"/><Add Vector="0;0.2;0"/></Vertices>
      <Faces><Face VertexIndexes="0; 1; 2; 3" InvisibleEdges="6"/></Faces></Part>)");
  ASSERT_EQ(Puzzle.FParts.size(), 2u);
  pugi::xml_document Document;
  pugi::xml_node Figure = Document.append_child("Figure");
  for (const auto& Part : Puzzle.FParts) {
    pugi::xml_node Node = Figure.append_child("Part");
    TXmlReadWrite::PartSaveToXml(*Part, Node);
  }
  const pugi::xml_node Face = Figure.last_child().child("Faces").child("Face");
  EXPECT_FALSE(Face.attribute("Color"));
  EXPECT_STREQ(Face.attribute("VertexIndexes").value(), "0; 1; 2; 3");
  EXPECT_STREQ(Face.attribute("InvisibleEdges").value(), "6");
  EXPECT_STREQ(Figure.first_child().child("Faces").first_child().attribute("Color").value(), "FF0000");

  TPuzzle Copy;
  // The context refers to Copy, which must outlive it. The puzzle is separate, but the script
  // interpreter is still the shared one.
  TFigureContext CopyContext{Copy, {}, {}, 0, {}};
  // The saved elements are run as ordinary figure commands, so the writer has to produce what the
  // Part command reads.
  TFigureCommands::Run(CopyContext, Figure);
  ASSERT_EQ(Copy.FParts.size(), 2u);
  for (size_t p = 0; p < 2; ++p) {
    const TPart& A = *Puzzle.FParts[p];
    const TPart& B = *Copy.FParts[p];
    // The sizes are asserted first because the loops below index both parts by the counts of the
    // first.
    ASSERT_EQ(A.Vertices().size(), B.Vertices().size());
    // Positions have passed through text and are compared with a tolerance; colours, corners and
    // edge flags must match exactly.
    for (size_t v = 0; v < A.Vertices().size(); ++v) EXPECT_TRUE(A.Vertices()[v].IsNear(B.Vertices()[v]));
    ASSERT_EQ(A.GetFaceCount(), B.GetFaceCount());
    for (int f = 0; f < A.GetFaceCount(); ++f) {
      EXPECT_EQ(A.GetFace(f)->Color, B.GetFace(f)->Color);
      EXPECT_EQ(Corners(*A.GetFace(f)), Corners(*B.GetFace(f)));
      for (int e = 0; e < A.GetFace(f)->GetVertexCount(); ++e)
        EXPECT_EQ(A.GetFace(f)->IsEdgeVisible(e), B.GetFace(f)->IsEdgeVisible(e));
    }
  }
}
