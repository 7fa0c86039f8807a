/*
 * Copies the layer data of a puzzle's axes into plain values, looks names up in a notation's
 * table, and converts between layer numbers counted from an axis end and layer indices.
 */
#include "notation/uNotation.h"

#include "model/uPuzzle.h"

std::vector<TAxisShape> AxisShapes(const TPuzzle& Puzzle) {
  std::vector<TAxisShape> Shapes;
  for (const auto& Axis : Puzzle.FAxes) {
    TAxisShape Shape;
    for (const auto& Layer : Axis->Layers) {
      Shape.Fixed.push_back(Layer->Fixed);
      Shape.Steps.push_back(Layer->Fixed ? 0 : Layer->TurningAngle());
    }
    Shapes.push_back(std::move(Shape));
  }
  return Shapes;
}

TNotation::TNotation(std::vector<TAxisShape> Axes, std::vector<TMoveName> Names, bool Cube)
    : FAxes(std::move(Axes)), FNames(std::move(Names)), FCube(Cube) {}

// Among names of equal length the earlier one wins. The pointer leads into FNames, so it is valid
// no longer than this notation.
const TMoveName* TNotation::Match(std::string_view Text) const {
  const TMoveName* Best = nullptr;
  for (const TMoveName& Name : FNames)
    if (Text.substr(0, Name.Text.size()) == Name.Text && (!Best || Name.Text.size() > Best->Text.size()))
      Best = &Name;
  return Best;
}

std::vector<std::string> TNotation::AxisNameList(int32_t AxisNo) const {
  std::vector<std::string> List;
  for (const TMoveName& Name : FNames)
    if (Name.AxisNo == AxisNo && Name.Kind != TNameKind::Wide) List.push_back(Name.Text);
  List.push_back(GenericName(AxisNo, 1));
  List.push_back(GenericName(AxisNo, -1));
  return List;
}

std::string GenericName(int32_t AxisNo, int32_t End) { return "A" + std::to_string(AxisNo) + (End > 0 ? "+" : "-"); }

// With 3 layers, layer 1 is index 2 from the positive end and index 0 from the negative one.
// FromEnd must lie in 1 to LayerCount.
int32_t LayerIndex(int32_t LayerCount, int32_t End, int32_t FromEnd) {
  return End > 0 ? LayerCount - FromEnd : FromEnd - 1;
}

int32_t LayerFromEnd(int32_t LayerCount, int32_t End, int32_t Index) {
  return End > 0 ? LayerCount - Index : Index + 1;
}
