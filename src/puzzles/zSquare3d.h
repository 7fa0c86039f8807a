// TSquare3d: a magnetic cube whose axis 0 turns by a free angle pAngle besides quarter turns; the
// definition's script sets pAngle. Its exact stops are the square symmetries of 0, pAngle and
// 2·pAngle, rebuilt whenever pAngle is read (from the definition or a saved state), which is
// also saved with the state.
#pragma once

#include "puzzles/zMagnet.h"

class TSquare3d : public TMagnet {
 public:
  TSquare3d() = default;
  // Reads pAngle from the definition's script, when it sets one, then fills the table.
  void AfterLoadFromXmlEvent(const pugi::xml_node& XmlNode) override;
  void AfterLoadFromStreamEvent(TStreamReadWrite& Stream) override;
  void AfterSaveToStreamEvent(TStreamReadWrite& Stream) override;
  void Scramble() override;
  std::string ClassName() const override { return "TSquare3d"; }

  TReal pAngle = 0;

 private:
  void FillAngleTable();
};

const TPuzzleClass& TSquare3dClass();
