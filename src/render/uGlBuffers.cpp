/*
 * Mirrors the shown parts in CPU arrays and copies the changes to four GL buffers. Available must
 * have succeeded first, because uploading and drawing call through the table it sets. Update then
 * checks the layout, calls Rebuild if it differs, has WritePart refill the changed parts and
 * passes their numbers to Upload. Faces are addressed by slot, the part's entry in FFaceBase plus
 * the face number, and the index lists for drawing are built from the first corners stored per
 * slot.
 */
#include "render/uGlBuffers.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <limits>

#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uPuzzle.h"
#include "render/uGlContext.h"

// The buffer entry points come through EGL, as the framebuffer ones do.
struct TGlBuffers::TCalls {
  PFNGLGENBUFFERSPROC GenBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC BindBuffer = nullptr;
  PFNGLBUFFERDATAPROC BufferData = nullptr;
  PFNGLBUFFERSUBDATAPROC BufferSubData = nullptr;
  // A single missing entry point rules the buffers out, since uploading uses all but DeleteBuffers
  // without a further check.
  bool Complete() const { return GenBuffers && DeleteBuffers && BindBuffer && BufferData && BufferSubData; }
};

namespace {

// The value glVertex3d and glNormal3d hand the rasteriser: the double, then single precision.
float Single(TReal V) { return static_cast<float>(static_cast<double>(V)); }

void Put(float* To, const TVector& V) {
  To[0] = Single(V.x());
  To[1] = Single(V.y());
  To[2] = Single(V.z());
}

}  // namespace

TGlBuffers::TGlBuffers() = default;

// The buffers go with the engine's context, which outlives no engine.
TGlBuffers::~TGlBuffers() = default;

bool TGlBuffers::Available() {
  if (!FCalls) {
    // Loaded once per process and shared by all instances; FCalls just points at the table.
    static const TCalls Calls = [] {
      TCalls C;
      LoadGlCall(C.GenBuffers, "glGenBuffers");
      LoadGlCall(C.DeleteBuffers, "glDeleteBuffers");
      LoadGlCall(C.BindBuffer, "glBindBuffer");
      LoadGlCall(C.BufferData, "glBufferData");
      LoadGlCall(C.BufferSubData, "glBufferSubData");
      return C;
    }();
    FCalls = &Calls;
  }
  return FCalls->Complete();
}

// Lays out the arrays by running totals and fills them with placeholders. A triangle followed by a
// quad gets fill starts 0 and 3 and edge starts 0 and 6, with totals of 9 and 14 corners.
void TGlBuffers::Rebuild(const TPuzzle& Puzzle, const std::vector<int>& Shown) {
  FParts.clear();
  FFaceBase.clear();
  FFillFirst.clear();
  FEdgeFirst.clear();
  FFaceCorners.clear();
  FPartFill.clear();
  FPartEdge.clear();
  FCornerBase.clear();
  uint32_t Fill = 0, Edge = 0;
  size_t Corners = 0;
  for (const int No : Shown) {
    const TPart& Part = *Puzzle.FParts[No];
    FParts.push_back(&Part);
    // Taken before the part's faces are added, so it is the slot of its first face.
    FFaceBase.push_back(FFillFirst.size());
    FPartFill.push_back(Fill);
    FPartEdge.push_back(Edge);
    FCornerBase.push_back(Corners);
    Corners += 3 * Part.Vertices().size();
    for (const auto& Face : Part.Faces()) {
      const int n = Face->GetVertexCount();
      FFillFirst.push_back(Fill);
      FEdgeFirst.push_back(Edge);
      FFaceCorners.push_back(n);
      // A fan over n corners has n - 2 triangles. Faces with fewer than three corners get no fill
      // but keep a slot and their edges, so slot numbers stay in step with face numbers.
      Fill += n >= 3 ? 3 * static_cast<uint32_t>(n - 2) : 0;
      Edge += 2 * static_cast<uint32_t>(n);
    }
  }
  // These closing entries let entry i + 1 be read for the last part too, which gives every part's
  // range as a difference.
  FFaceBase.push_back(FFillFirst.size());
  FPartFill.push_back(Fill);
  FPartEdge.push_back(Edge);
  FCornerBase.push_back(Corners);
  // NaN never equals itself: every part is written on the first comparison.
  FCorners.assign(Corners, std::numeric_limits<float>::quiet_NaN());
  FColours.assign(FFillFirst.size(), -3);
  FFillPos.assign(3 * size_t{Fill}, 0);
  FFillNormal.assign(3 * size_t{Fill}, 0);
  // Sets the alpha byte to opaque; WritePart overwrites the other three bytes and leaves it alone.
  FFillColour.assign(4 * size_t{Fill}, 255);
  FEdgePos.assign(3 * size_t{Edge}, 0);
}

// Refills one part's ranges in the CPU arrays. The layout must already match the part's face and
// corner counts, or the writes would run into the neighbouring ranges.
void TGlBuffers::WritePart(size_t ShownNo, const TPart& Part, const TVector& Offset,
                         const std::function<int32_t(const TFace&)>& Colour) {
  const auto& Faces = Part.Faces();
  for (size_t f = 0; f < Faces.size(); ++f) {
    const TFace& Face = *Faces[f];
    const int n = Face.GetVertexCount();
    const size_t Slot = FFaceBase[ShownNo] + f;
    FColours[Slot] = Colour(Face);
    float* E = &FEdgePos[3 * size_t{FEdgeFirst[Slot]}];
    for (int k = 0; k < n; ++k, E += 6) {
      Put(E, Face.GetVertex(k) + Offset);
      // For the last edge k + 1 equals n, which has to give corner 0 again for the outline to
      // close.
      Put(E + 3, Face.GetVertex(k + 1) + Offset);
    }
    if (n < 3) continue;
    const uint32_t First = FFillFirst[Slot];
    float* P = &FFillPos[3 * size_t{First}];
    float* N = &FFillNormal[3 * size_t{First}];
    uint8_t* C = &FFillColour[4 * size_t{First}];
    const TVector Normal = Face.GetNorm();
    const TVector V0 = Face.GetVertex(0) + Offset;
    const int32_t Fc = FColours[Slot];
    // A quad becomes the triangles 0, 1, 2 and 0, 2, 3.
    for (int k = 1; k + 1 < n; ++k) {
      Put(P, V0);
      Put(P + 3, Face.GetVertex(k) + Offset);
      Put(P + 6, Face.GetVertex(k + 1) + Offset);
      P += 9;
      // Normal and colour are repeated for each triangle corner because GL reads all the arrays
      // with the same index.
      for (int c = 0; c < 3; ++c, N += 3, C += 4) {
        Put(N, Normal);
        // The lowest byte of the colour is red, as glColorPointer reads the bytes in the order
        // red, green, blue, alpha.
        C[0] = static_cast<uint8_t>(Fc & 0xFF);
        C[1] = static_cast<uint8_t>((Fc >> 8) & 0xFF);
        C[2] = static_cast<uint8_t>((Fc >> 16) & 0xFF);
      }
    }
  }
}

void TGlBuffers::Update(const TPuzzle& Puzzle, const std::vector<int>& Shown,
                      const std::function<TVector(const TPart&)>& Offset,
                      const std::function<int32_t(const TFace&)>& Colour) {
  bool Same = Shown.size() == FParts.size();
  for (size_t i = 0; Same && i < Shown.size(); ++i) {
    const TPart& Part = *Puzzle.FParts[Shown[i]];
    const auto& Faces = Part.Faces();
    // The kept pointer is compared but not followed, so a part deleted since the last frame does
    // no harm here. A mismatch leads to Rebuild, which replaces the pointers before the loop below
    // uses them.
    Same = &Part == FParts[i] && 3 * Part.Vertices().size() == FCornerBase[i + 1] - FCornerBase[i] &&
           Faces.size() == FFaceBase[i + 1] - FFaceBase[i];
    for (size_t f = 0; Same && f < Faces.size(); ++f) Same = Faces[f]->GetVertexCount() == FFaceCorners[FFaceBase[i] + f];
  }
  if (!Same) Rebuild(Puzzle, Shown);

  std::vector<size_t> Written;
  float Corner[3];
  for (size_t i = 0; i < FParts.size(); ++i) {
    const TPart& Part = *FParts[i];
    const TVector Delta = Offset(Part);
    bool Changed = false;
    float* Kept = &FCorners[FCornerBase[i]];
    // The walk goes on after the first difference, because FCorners must hold all current corners
    // for the next comparison. Delta is included, so a changed explode offset counts as a move.
    for (const TVector& V : Part.Vertices()) {
      Put(Corner, V + Delta);
      // Bits, not values: a NaN kept there stands for "never written".
      if (Corner[0] != Kept[0] || Corner[1] != Kept[1] || Corner[2] != Kept[2]) {
        Changed = true;
        std::copy(Corner, Corner + 3, Kept);
      }
      Kept += 3;
    }
    if (!Changed) {
      const auto& Faces = Part.Faces();
      // Colours are compared only when no corner moved; a moved part is rewritten anyway, colours
      // included.
      for (size_t f = 0; f < Faces.size() && !Changed; ++f) Changed = Colour(*Faces[f]) != FColours[FFaceBase[i] + f];
    }
    if (!Changed) continue;
    WritePart(i, Part, Delta, Colour);
    Written.push_back(i);
  }
  FLastWritten = static_cast<int>(Written.size());
  Upload(!Same, Written);
}

// Sends either whole arrays or the ranges of the given parts. Whole arrays go out after a rebuild,
// on a size change or when more than a quarter of the parts changed: of 40 parts, 10 go one by one
// and 11 cause a full upload.
void TGlBuffers::Upload(bool All, const std::vector<size_t>& Parts) {
  const TCalls& Gl = *FCalls;
  if (!FBuffers[0]) Gl.GenBuffers(4, FBuffers);
  const size_t FillFloats = FFillPos.size(), EdgeFloats = FEdgePos.size();
  if (FillFloats != FBufferFloats[0] || EdgeFloats != FBufferFloats[1]) All = true;
  // Many small copies cost more than one big one.
  if (Parts.size() * 4 > FParts.size()) All = true;
  // From and Count are in bytes, and From applies to the array and the buffer alike. A whole
  // upload ignores both and allocates the buffer's storage anew.
  const auto Send = [&](unsigned Buffer, const void* Data, size_t Bytes, size_t From, size_t Count, bool Whole) {
    Gl.BindBuffer(GL_ARRAY_BUFFER, Buffer);
    if (Whole)
      Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Bytes), Data, GL_DYNAMIC_DRAW);
    else if (Count > 0)
      Gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(From), static_cast<GLsizeiptr>(Count),
                       static_cast<const char*>(Data) + From);
  };
  if (All) {
    Send(FBuffers[0], FFillPos.data(), FillFloats * sizeof(float), 0, 0, true);
    Send(FBuffers[1], FFillNormal.data(), FillFloats * sizeof(float), 0, 0, true);
    Send(FBuffers[2], FFillColour.data(), FFillColour.size(), 0, 0, true);
    Send(FBuffers[3], FEdgePos.data(), EdgeFloats * sizeof(float), 0, 0, true);
    // Partial uploads rely on storage of this size. Normals and colours have as many corners as
    // the fill positions, so two sizes cover four buffers.
    FBufferFloats[0] = FillFloats;
    FBufferFloats[1] = EdgeFloats;
  } else {
    for (const size_t i : Parts) {
      // Corner numbers become byte offsets: a part with fill corners 9 to 15 has its positions at
      // byte 108, 72 bytes long, and its colours at byte 36, 24 bytes long.
      const size_t F0 = FPartFill[i], F1 = FPartFill[i + 1], E0 = FPartEdge[i], E1 = FPartEdge[i + 1];
      Send(FBuffers[0], FFillPos.data(), 0, 3 * F0 * sizeof(float), 3 * (F1 - F0) * sizeof(float), false);
      Send(FBuffers[1], FFillNormal.data(), 0, 3 * F0 * sizeof(float), 3 * (F1 - F0) * sizeof(float), false);
      Send(FBuffers[2], FFillColour.data(), 0, 4 * F0, 4 * (F1 - F0), false);
      Send(FBuffers[3], FEdgePos.data(), 0, 3 * E0 * sizeof(float), 3 * (E1 - E0) * sizeof(float), false);
    }
  }
  // With a buffer left bound, later gl*Pointer calls would take client memory addresses for
  // offsets into it.
  Gl.BindBuffer(GL_ARRAY_BUFFER, 0);
}

void TGlBuffers::DrawFills(const std::vector<uint32_t>& Corners) {
  if (Corners.empty()) return;
  const TCalls& Gl = *FCalls;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  Gl.BindBuffer(GL_ARRAY_BUFFER, FBuffers[0]);
  // The null pointer means offset 0 in the bound buffer. Each gl*Pointer call remembers the buffer
  // bound at that moment, so the bindings may change before the draw.
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  Gl.BindBuffer(GL_ARRAY_BUFFER, FBuffers[1]);
  glNormalPointer(GL_FLOAT, 0, nullptr);
  Gl.BindBuffer(GL_ARRAY_BUFFER, FBuffers[2]);
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
  Gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  // The indices are read from client memory, which requires that no element array buffer is bound.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(Corners.size()), GL_UNSIGNED_INT, Corners.data());
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Draws the listed segment ends in pairs. No colour array is enabled, so the lines take the
// current GL colour, which is undefined after a draw with a colour array such as DrawFills and has
// to be set again before this call.
void TGlBuffers::DrawEdges(const std::vector<uint32_t>& Corners) {
  if (Corners.empty()) return;
  const TCalls& Gl = *FCalls;
  glEnableClientState(GL_VERTEX_ARRAY);
  Gl.BindBuffer(GL_ARRAY_BUFFER, FBuffers[3]);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  Gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  glDrawElements(GL_LINES, static_cast<GLsizei>(Corners.size()), GL_UNSIGNED_INT, Corners.data());
  glDisableClientState(GL_VERTEX_ARRAY);
}
