#include "puzzles/zSquare3d.h"

#include "files/uStreamReadWrite.h"
#include "script/uScript.h"

namespace {

constexpr int kShiftTurns = 201;
constexpr int kMagneticSteps = 1001;

}  // namespace

void TSquare3d::AfterLoadFromXmlEvent(const pugi::xml_node& XmlNode) {
  TMagnet::AfterLoadFromXmlEvent(XmlNode);
  TVar V;
  double Value = 0;
  // A value that is not a number leaves pAngle as it was rather than turning it into garbage.
  if (SharedScript().VarByName("pAngle", V) && V.Value.ToFloat(Value)) pAngle = Value;
  FillAngleTable();
}

void TSquare3d::FillAngleTable() {
  for (TReal x : {TReal(0), pAngle, 2 * pAngle}) AddEightFoldFamily(x);
}

void TSquare3d::AfterSaveToStreamEvent(TStreamReadWrite& Stream) {
  TMagnet::AfterSaveToStreamEvent(Stream);
  Stream.WriteReal(pAngle);
}

void TSquare3d::AfterLoadFromStreamEvent(TStreamReadWrite& Stream) {
  TMagnet::AfterLoadFromStreamEvent(Stream);
  pAngle = Stream.ReadReal();
  FillAngleTable();
}

void TSquare3d::Scramble() {
  if (FAxes.empty()) return;
  // Shifting the shape: axis 0 turns off the square grid, a half turn of another axis carries
  // pieces across, and axis 0 turns back.
  if (IsStartShape() && FAxes.size() >= 3) {
    for (int i = 0; i < kShiftTurns; ++i) {
      const TReal s = TUtils::RandomInt(2) == 0 ? -1 : 1;
      const TReal A = s * pAngle + TUtils::RandomInt(4) * kPi / 2;
      RotateLayer(0, 0, A, false);
      const int LayerNo = TUtils::RandomInt(2);
      RotateLayer(TUtils::RandomInt(2) + 1, LayerNo, kPi, false);
      RotateLayer(0, 0, -A, false);
    }
  }
  for (int i = 0; i < kMagneticSteps; ++i) MagneticStep(sgLayerOneMoves);
}

const TPuzzleClass& TSquare3dClass() {
  static const TPuzzleClass Class = MakePuzzleClass<TSquare3d>("TSquare3d");
  return Class;
}
