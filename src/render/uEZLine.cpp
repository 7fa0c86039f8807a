#include "render/uEZLine.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// The edge ramp is sampled: the margin m runs over [0, 3) in kRampSteps steps.
constexpr int kRampSteps = 3072;

struct TRampTable {
  std::array<uint8_t, kRampSteps + 1> Value{};
  // The same entries as words, for the vector loop's gathers.
  std::array<int32_t, kRampSteps + 1> Wide{};
  TRampTable() {
    for (int i = 0; i <= kRampSteps; ++i) {
      double m = 3.0 * i / kRampSteps;
      double s = std::sin(m / 2);
      Value[i] = i == kRampSteps ? 255 : static_cast<uint8_t>(std::nearbyint(255 * s * s - 0.499999999999999));
      Wide[i] = Value[i];
    }
  }
};

const TRampTable& RampTable() {
  static const TRampTable Table;
  return Table;
}

// Opacity of a pixel whose centre lies Inside pixels inside an edge (negative: outside). The
// ramp spans the one pixel across which the edge sweeps over the pixel's area, so the margin
// is three per pixel: centre half a pixel outside gives m = 0, half a pixel inside m = 3.
// Clamping the margin instead of branching on it reads the same entries: the first is 0, the
// last 255, and a pixel loop without those branches runs several times faster.
inline int EdgeRamp(const uint8_t* Ramp, double Inside) {
#if defined(__SSE2__)
  // The compiler turns the clamp below back into branches; maxsd and minsd keep it flat.
  __m128d m = _mm_mul_sd(_mm_set_sd(3.0), _mm_add_sd(_mm_set_sd(Inside), _mm_set_sd(0.5)));
  m = _mm_min_sd(_mm_max_sd(m, _mm_setzero_pd()), _mm_set_sd(3.0));
  return Ramp[_mm_cvttsd_si32(_mm_mul_sd(m, _mm_set_sd(kRampSteps / 3.0)))];
#else
  double m = 3.0 * (Inside + 0.5);
  m = m > 0 ? m : 0;
  m = m < 3 ? m : 3;
  return Ramp[static_cast<int>(m * (kRampSteps / 3.0))];
#endif
}

// Coverage of a band between two parallel edges: each edge's ramp, combined so that a band
// narrower than a pixel fades instead of showing at full strength.
inline int BandCover(const uint8_t* Ramp, double FromLow, double FromHigh) {
  int c = EdgeRamp(Ramp, FromLow) + EdgeRamp(Ramp, FromHigh) - 255;
  return c > 0 ? c : 0;
}

// x / 255 rounded, for x in [0, 255 * 255].
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline uint32_t Combine(TPenMode Mode, uint32_t p, uint32_t d) {
  switch (Mode) {
    case TPenMode::pmBlack: return 0;
    case TPenMode::pmWhite: return 255;
    case TPenMode::pmNop: return d;
    case TPenMode::pmNot: return 255 - d;
    case TPenMode::pmCopy: return p;
    case TPenMode::pmNotCopy: return 255 - p;
    case TPenMode::pmMergePenNot: return (p | ~d) & 255;
    case TPenMode::pmMaskPenNot: return p & ~d & 255;
    case TPenMode::pmMergeNotPen: return (~p | d) & 255;
    case TPenMode::pmMaskNotPen: return ~p & d & 255;
    case TPenMode::pmMerge: return p | d;
    case TPenMode::pmNotMerge: return ~(p | d) & 255;
    case TPenMode::pmMask: return p & d;
    case TPenMode::pmNotMask: return ~(p & d) & 255;
    case TPenMode::pmXor: return p ^ d;
    case TPenMode::pmNotXor: return ~(p ^ d) & 255;
  }
  return d;
}

// Dash patterns in line widths, on and off alternating; an empty pattern is a solid line.
struct TDashPattern {
  std::array<double, 6> Length{};
  int Count = 0;
};

TDashPattern DashPattern(TPenStyle Style) {
  switch (Style) {
    case TPenStyle::psDash: return {{4, 2}, 2};
    case TPenStyle::psDot: return {{1, 2}, 2};
    case TPenStyle::psDashDot: return {{4, 2, 1, 2}, 4};
    case TPenStyle::psDashDotDot: return {{4, 2, 1, 2, 1, 2}, 6};
    default: return {};
  }
}

// Signed distance of Pos (along the path) from the nearest dash boundary: positive inside a
// dash, negative inside a gap.
double DashInside(const TDashPattern& Pattern, double Scale, double Period, double Pos) {
  double Phase = std::fmod(Pos, Period);
  if (Phase < 0) Phase += Period;
  double Start = 0;
  for (int i = 0; i < Pattern.Count; ++i) {
    double End = Start + Pattern.Length[i] * Scale;
    if (Phase < End || i == Pattern.Count - 1) {
      double d = std::min(Phase - Start, End - Phase);
      // The dash before the first one wraps round from the end of the period.
      if (i == 0) d = std::min(d, Phase + Pattern.Length[Pattern.Count - 1] * Scale);
      return i % 2 == 0 ? d : -d;
    }
    Start = End;
  }
  return 0;
}

Qt::PenStyle QtPenStyle(TPenStyle Style) {
  switch (Style) {
    case TPenStyle::psDash: return Qt::DashLine;
    case TPenStyle::psDot: return Qt::DotLine;
    case TPenStyle::psDashDot: return Qt::DashDotLine;
    case TPenStyle::psDashDotDot: return Qt::DashDotDotLine;
    case TPenStyle::psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

QPainter::CompositionMode QtComposition(TPenMode Mode) {
  switch (Mode) {
    case TPenMode::pmBlack: return QPainter::RasterOp_ClearDestination;
    case TPenMode::pmWhite: return QPainter::RasterOp_SetDestination;
    case TPenMode::pmNot: return QPainter::RasterOp_NotDestination;
    case TPenMode::pmNotCopy: return QPainter::RasterOp_NotSource;
    case TPenMode::pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case TPenMode::pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case TPenMode::pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case TPenMode::pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case TPenMode::pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case TPenMode::pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case TPenMode::pmMask: return QPainter::RasterOp_SourceAndDestination;
    case TPenMode::pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case TPenMode::pmXor: return QPainter::RasterOp_SourceXorDestination;
    case TPenMode::pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

bool IsDirect32(const QImage& Image) {
  QImage::Format F = Image.format();
  return F == QImage::Format_RGB32 || F == QImage::Format_ARGB32 || F == QImage::Format_ARGB32_Premultiplied;
}

// Narrows [Lo, Hi] to the x for which Lo2 <= a * x + b <= Hi2.
void ClipLinear(double a, double b, double Lo2, double Hi2, double& Lo, double& Hi) {
  if (std::fabs(a) < 1e-12) {
    if (b < Lo2 || b > Hi2) Hi = Lo - 1;
    return;
  }
  double x1 = (Lo2 - b) / a, x2 = (Hi2 - b) / a;
  if (x1 > x2) std::swap(x1, x2);
  Lo = std::max(Lo, x1);
  Hi = std::min(Hi, x2);
}

// The segment in its own frame, as the pixel loops of one line share it.
struct TSegment {
  double X1 = 0, Y1 = 0, HalfWidth = 0, dx = 1, dy = 0, nx = 0, ny = 1, TFrom = 0, TTo = 0;
  const uint8_t* Ramp = nullptr;
  const int32_t* WideRamp = nullptr;
};

struct TPen {
  uint32_t R = 0, G = 0, B = 0;
  TPenMode Mode = TPenMode::pmCopy;
  double Opacity = 1;
  TDashPattern Pattern;
  double DashScale = 1, Period = 0, StartDistance = 0;
};

// Any pen: the pixel d whose centre lies u across and t along the segment, blended.
struct TAnyPen {
  static constexpr bool kHasInside = false;
  const TSegment& S;
  const TPen& Pen;
  uint32_t Inside(uint32_t d, double) const { return d; }
  uint32_t Word() const { return 0; }
  uint32_t operator()(uint32_t d, double u, double t) const {
    int Across = BandCover(S.Ramp, S.HalfWidth + u, S.HalfWidth - u);
    if (Across == 0) return d;
    int Along = BandCover(S.Ramp, t - S.TFrom, S.TTo - t);
    if (Pen.Pattern.Count > 0)
      Along = Along *
              EdgeRamp(S.Ramp, DashInside(Pen.Pattern, Pen.DashScale, Pen.Period, Pen.StartDistance + t)) / 255;
    int a = static_cast<int>(Across * Along / 255 * Pen.Opacity);
    if (a <= 0) return d;
    uint32_t dR = (d >> 16) & 0xFF, dG = (d >> 8) & 0xFF, dB = d & 0xFF;
    uint32_t Keep = 255 - a;
    uint32_t R = Div255(Combine(Pen.Mode, Pen.R, dR) * a + dR * Keep);
    uint32_t G = Div255(Combine(Pen.Mode, Pen.G, dG) * a + dG * Keep);
    uint32_t B = Div255(Combine(Pen.Mode, Pen.B, dB) * a + dB * Keep);
    return (d & 0xFF000000u) | (R << 16) | (G << 8) | B;
  }
};

#if defined(__x86_64__) && defined(__GNUC__)
#define QUORVEX_WIDE_RUNS 1
// The margin of each lane, clamped and scaled as EdgeRamp does, to its ramp entry. (Vectors go
// by reference: the rest of the module is built without these registers.)
__attribute__((target("avx2"))) inline __m128i WideRamp(const int32_t* Table, const __m256d& Inside) {
  __m256d m = _mm256_mul_pd(_mm256_set1_pd(3.0), _mm256_add_pd(Inside, _mm256_set1_pd(0.5)));
  m = _mm256_min_pd(_mm256_max_pd(m, _mm256_setzero_pd()), _mm256_set1_pd(3.0));
  return _mm_i32gather_epi32(Table, _mm256_cvttpd_epi32(_mm256_mul_pd(m, _mm256_set1_pd(kRampSteps / 3.0))), 4);
}

// BandCover, lane by lane.
__attribute__((target("avx2"))) inline __m128i WideBand(const __m128i& Low, const __m128i& High) {
  return _mm_max_epi32(_mm_sub_epi32(_mm_add_epi32(Low, High), _mm_set1_epi32(255)), _mm_setzero_si128());
}

// A whole run four pixels at a time, for processors with 256-bit vectors: the same products,
// sums, clamps and roundings lane by lane (no fused multiply-add, which rounds differently),
// the ramp read by gathers, the blend in 16-bit lanes. The lanes past the run's end are masked
// off, so that no pixel outside the run is read or written. With Ends false every pixel lies
// inside both ends, where the band along covers it fully.
template <bool Ends>
__attribute__((target("avx2"), always_inline)) inline void BlendRunWide(uint32_t* First, qsizetype Step, double Real,
                                                                        int Count, double I1, double ni, double di,
                                                                        double uRun, double tRun, const TSegment& S,
                                                                        uint32_t PenWord) {
  const __m256d vI1 = _mm256_set1_pd(I1), vNi = _mm256_set1_pd(ni), vDi = _mm256_set1_pd(di);
  const __m256d vURun = _mm256_set1_pd(uRun), vTRun = _mm256_set1_pd(tRun);
  const __m256d vHalfWidth = _mm256_set1_pd(S.HalfWidth), vFrom = _mm256_set1_pd(S.TFrom),
                vTo = _mm256_set1_pd(S.TTo), vFour = _mm256_set1_pd(4.0);
  const __m128i vZeroI = _mm_setzero_si128(), vBy255 = _mm_set1_epi32(0x8081);
  const __m128i Spread = _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
  const __m256i Pen16 = _mm256_cvtepu8_epi16(_mm_set1_epi32(static_cast<int>(PenWord)));
  const __m256i v255w = _mm256_set1_epi16(255), v128w = _mm256_set1_epi16(128);
  const __m128i AlphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i Lanes = _mm_setr_epi32(0, 1, 2, 3);
  const int s = static_cast<int>(Step);
  const __m128i Offsets = _mm_setr_epi32(0, s, 2 * s, 3 * s);
  __m256d vReal = _mm256_setr_pd(Real, Real + 1, Real + 2, Real + 3);
  for (int k = 0; k < Count; k += 4, vReal = _mm256_add_pd(vReal, vFour)) {
    uint32_t* Pixel = First + k * Step;
    const __m128i Live = _mm_cmpgt_epi32(_mm_set1_epi32(Count - k), Lanes);
    const __m256d Rel = _mm256_sub_pd(vReal, vI1);
    const __m256d u = _mm256_add_pd(_mm256_mul_pd(Rel, vNi), vURun);
    const __m128i Across = WideBand(WideRamp(S.WideRamp, _mm256_add_pd(vHalfWidth, u)),
                                    WideRamp(S.WideRamp, _mm256_sub_pd(vHalfWidth, u)));
    __m128i a = Across;
    if constexpr (Ends) {
      const __m256d t = _mm256_add_pd(_mm256_mul_pd(Rel, vDi), vTRun);
      const __m128i Along = WideBand(WideRamp(S.WideRamp, _mm256_sub_pd(t, vFrom)),
                                     WideRamp(S.WideRamp, _mm256_sub_pd(vTo, t)));
      // Across * Along / 255, exact for products up to 255 * 255.
      a = _mm_srli_epi32(_mm_mullo_epi32(_mm_mullo_epi32(Across, Along), vBy255), 23);
    }
    auto* Words = reinterpret_cast<int*>(Pixel);
    const __m128i d = Step == 1 ? _mm_maskload_epi32(Words, Live)
                                : _mm_mask_i32gather_epi32(vZeroI, Words, Offsets, Live, 4);
    const __m256i a16 = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(a, Spread));
    __m256i x = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(Pen16, a16),
                                                  _mm256_mullo_epi16(_mm256_cvtepu8_epi16(d),
                                                                     _mm256_sub_epi16(v255w, a16))),
                                 v128w);
    x = _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
    __m128i Out = _mm_packus_epi16(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1));
    Out = _mm_or_si128(_mm_andnot_si128(AlphaMask, Out), _mm_and_si128(AlphaMask, d));
    if (Step == 1) {
      _mm_maskstore_epi32(Words, Live, Out);
    } else {
      const int n = std::min(Count - k, 4);
      Pixel[0] = static_cast<uint32_t>(_mm_extract_epi32(Out, 0));
      if (n > 1) Pixel[Step] = static_cast<uint32_t>(_mm_extract_epi32(Out, 1));
      if (n > 2) Pixel[2 * Step] = static_cast<uint32_t>(_mm_extract_epi32(Out, 2));
      if (n > 3) Pixel[3 * Step] = static_cast<uint32_t>(_mm_extract_epi32(Out, 3));
    }
  }
}

#endif

bool WideVectorsAllowed = true;

bool HasWideVectors() {
#ifdef QUORVEX_WIDE_RUNS
  static const bool Has = __builtin_cpu_supports("avx2");
  return Has && WideVectorsAllowed;
#else
  return false;
#endif
}

// The pen the engines draw their edges with: solid, copied, opaque. Nothing is skipped, since a
// pixel of no coverage blends back to itself (d * 255 / 255 rounded is d), and without branches
// the loop over an edge's short runs is several times faster.
struct TPlainPen {
  static constexpr bool kHasInside = true;
  const TSegment& S;
  const TPen& Pen;
  uint32_t operator()(uint32_t d, double u, double t) const {
    return Mix(d, static_cast<uint32_t>(BandCover(S.Ramp, S.HalfWidth + u, S.HalfWidth - u) *
                                        BandCover(S.Ramp, t - S.TFrom, S.TTo - t)) /
                      255);
  }
  // A pixel at least half a pixel inside both ends, where the band along covers it fully.
  uint32_t Inside(uint32_t d, double u) const {
    return Mix(d, static_cast<uint32_t>(BandCover(S.Ramp, S.HalfWidth + u, S.HalfWidth - u)));
  }
  // Red and blue side by side in one word: each lane's sum stays below 65536, so the two
  // roundings to / 255 are the channel-wise ones.
  uint32_t Mix(uint32_t d, uint32_t a) const {
    const uint32_t Keep = 255 - a;
    uint32_t RB = PenRB * a + (d & 0x00FF00FFu) * Keep + 0x00800080u;
    RB = ((RB + ((RB >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t G = Pen.G * a + ((d >> 8) & 0xFF) * Keep + 128;
    G = (G + (G >> 8)) >> 8;
    return (d & 0xFF000000u) | RB | (G << 8);
  }
  // The pen as a pixel word.
  uint32_t Word() const { return (Pen.R << 16) | (Pen.G << 8) | Pen.B; }
  uint32_t PenRB = (Pen.R << 16) | Pen.B;
};

// The pixels within half a pixel of the band, row by row, each row clipped exactly to the band.
template <class TBlend>
void BlendRows(uchar* Bits, qsizetype Stride, int W, int H, const TSegment& S, const TBlend& Blend) {
  const double Reach = S.HalfWidth + 0.5;
  double BoxX[4], BoxY[4];
  for (int c = 0; c < 4; ++c) {
    double t = (c < 2 ? S.TFrom - 0.5 : S.TTo + 0.5), u = (c % 2 == 0 ? -Reach : Reach);
    BoxX[c] = S.X1 + t * S.dx + u * S.nx;
    BoxY[c] = S.Y1 + t * S.dy + u * S.ny;
  }
  // Clamped as reals first: coordinates far outside the bitmap do not fit an int.
  int yLo = static_cast<int>(std::ceil(std::max(*std::min_element(BoxY, BoxY + 4), 0.0)));
  int yHi = static_cast<int>(std::floor(std::min(*std::max_element(BoxY, BoxY + 4), H - 1.0)));
  double BoxXLo = *std::min_element(BoxX, BoxX + 4), BoxXHi = *std::max_element(BoxX, BoxX + 4);
  for (int y = yLo; y <= yHi; ++y) {
    double RelY = y - S.Y1;
    double Lo = std::max(BoxXLo, 0.0), Hi = std::min(BoxXHi, W - 1.0);
    ClipLinear(S.nx, RelY * S.ny - S.X1 * S.nx, -Reach, Reach, Lo, Hi);
    ClipLinear(S.dx, RelY * S.dy - S.X1 * S.dx, S.TFrom - 0.5, S.TTo + 0.5, Lo, Hi);
    int xLo = static_cast<int>(std::ceil(Lo)), xHi = static_cast<int>(std::floor(Hi));
    auto* Row = reinterpret_cast<uint32_t*>(Bits + y * Stride);
    const double uRow = RelY * S.ny, tRow = RelY * S.dy;
    for (int x = xLo; x <= xHi; ++x) {
      const double RelX = x - S.X1;
      Row[x] = Blend(Row[x], RelX * S.nx + uRow, RelX * S.dx + tRow);
    }
  }
}

// Beyond this the fast walk's slack no longer covers the rounding of its clip.
constexpr double kNearCoordinate = 1e6;
// How far the fast walk's clip is widened beyond the band. A pixel that close to the band's
// border gets the ramp's first entry, 0, so visiting it changes nothing.
constexpr double kSlack = 1e-6;

// Ceiling and floor of a real that fits an int, without the library's general rounding.
inline int CeilSmall(double x) {
  const int i = static_cast<int>(x);
  return i + (i < x);
}

inline int FloorSmall(double x) {
  const int i = static_cast<int>(x);
  return i - (i > x);
}

// Narrows [Lo, Hi] to a little more than the Rel for which Lo2 <= a * Rel + b <= Hi2, with
// InvA = 1 / a: rounded differently from ClipLinear, so widened by kSlack.
void NarrowLoosely(double a, double InvA, double b, double Lo2, double Hi2, double& Lo, double& Hi) {
  if (std::fabs(a) < 1e-12) {
    if (b < Lo2 - kSlack || b > Hi2 + kSlack) Hi = Lo - 1;
    return;
  }
  double r1 = (Lo2 - b) * InvA, r2 = (Hi2 - b) * InvA;
  if (r1 > r2) std::swap(r1, r2);
  Lo = std::max(Lo, r1 - kSlack);
  Hi = std::min(Hi, r2 + kSlack);
}

// A segment seen along runs of pixels: rows for a shallow segment, columns for a steep one, so
// that the clip of a run is paid once per run of many pixels rather than for every two or
// three. i runs along a run, o across the runs.
struct TRunFrame {
  double I1 = 0, O1 = 0, di = 1, dO = 0, ni = 0, nO = 1, Reach = 0, InvNi = 0, InvDi = 1;
  int ISize = 0, oLo = 0, oHi = -1;
  qsizetype IStep = 1, OStep = 0;
  // Long enough to have pixels at least half a pixel inside both ends.
  bool HasInside = false;
};

TRunFrame RunFrame(const TSegment& S, int W, int H, qsizetype Stride) {
  TRunFrame F;
  const bool Rows = std::fabs(S.dx) >= std::fabs(S.dy);
  F.I1 = Rows ? S.X1 : S.Y1;
  F.O1 = Rows ? S.Y1 : S.X1;
  F.di = Rows ? S.dx : S.dy;
  F.dO = Rows ? S.dy : S.dx;
  F.ni = Rows ? S.nx : S.ny;
  F.nO = Rows ? S.ny : S.nx;
  F.ISize = Rows ? W : H;
  F.IStep = Rows ? 1 : Stride / 4;
  F.OStep = Rows ? Stride / 4 : 1;
  F.Reach = S.HalfWidth + 0.5;
  // Only used where |ni| is not negligible (NarrowLoosely); a zero would divide by zero.
  F.InvNi = F.ni != 0 ? 1 / F.ni : 0;
  F.InvDi = 1 / F.di;
  F.HasInside = S.TTo - S.TFrom > 1 + 4 * kSlack;
  double OMin = 0, OMax = 0;
  for (int c = 0; c < 4; ++c) {
    double t = (c < 2 ? S.TFrom - 0.5 : S.TTo + 0.5), u = (c % 2 == 0 ? -F.Reach : F.Reach);
    double o = F.O1 + t * F.dO + u * F.nO;
    OMin = c == 0 ? o : std::min(OMin, o);
    OMax = c == 0 ? o : std::max(OMax, o);
  }
  const int OSize = Rows ? H : W;
  F.oLo = CeilSmall(std::max(OMin - kSlack, 0.0));
  F.oHi = FloorSmall(std::min(OMax + kSlack, OSize - 1.0));
  return F;
}

// The run at o: its pixels [iLo, iHi] (and at most a few more of no coverage), the part
// [aLo, aHi] surely inside both ends, and what its position adds to every pixel's u and t.
struct TRun {
  int iLo = 0, iHi = -1, aLo = 0, aHi = -1;
  bool Inside = false;  // the whole run lies inside both ends
  double uRun = 0, tRun = 0;
};

inline bool RunAt(const TSegment& S, const TRunFrame& F, int o, TRun& R) {
  const double RelO = o - F.O1;
  R.uRun = RelO * F.nO;
  R.tRun = RelO * F.dO;
  // The along band bounds every run (|di| is at least a half square root of two).
  double Lo = -std::numeric_limits<double>::infinity(), Hi = std::numeric_limits<double>::infinity();
  NarrowLoosely(F.ni, F.InvNi, R.uRun, -F.Reach, F.Reach, Lo, Hi);
  NarrowLoosely(F.di, F.InvDi, R.tRun, S.TFrom - 0.5, S.TTo + 0.5, Lo, Hi);
  if (Hi < Lo) return false;
  // The bitmap's own bounds are applied as they are, not through the rounding of Lo + I1.
  const int iLo = CeilSmall(std::max(Lo + F.I1, 0.0));
  const int iHi = FloorSmall(std::min(Hi + F.I1, F.ISize - 1.0));
  if (iLo > iHi) return false;
  // Narrowed by kSlack the other way, so that t there is well over half a pixel inside both
  // ends and both ramps along read 255.
  int aLo = iHi + 1, aHi = iHi;
  if (F.HasInside) {
    double InLo = -std::numeric_limits<double>::infinity(), InHi = std::numeric_limits<double>::infinity();
    NarrowLoosely(F.di, F.InvDi, R.tRun, S.TFrom + 0.5 + 2 * kSlack, S.TTo - 0.5 - 2 * kSlack, InLo, InHi);
    if (InLo <= InHi) {
      aLo = std::max(iLo, CeilSmall(std::max(InLo + F.I1, -1.0)));
      aHi = std::min(iHi, FloorSmall(std::min(InHi + F.I1, static_cast<double>(F.ISize))));
      if (aLo > aHi) aLo = iHi + 1, aHi = iHi;
    }
  }
  // Kept apart from the fields: comparing those as one word after writing them one by one
  // stalls the processor on every run.
  R.Inside = aLo == iLo && aHi == iHi;
  R.iLo = iLo;
  R.iHi = iHi;
  R.aLo = aLo;
  R.aHi = aHi;
  return true;
}

// Every run, pixel by pixel. Each pixel's u and t are the products and sum BlendRows forms, so
// every blend is the same as there.
template <class TBlend>
void BlendRuns(uchar* Bits, qsizetype Stride, int W, int H, const TSegment& S, const TBlend& Blend) {
  const TRunFrame F = RunFrame(S, W, H, Stride);
  auto* Origin = reinterpret_cast<uint32_t*>(Bits);
  TRun R;
  for (int o = F.oLo; o <= F.oHi; ++o) {
    if (!RunAt(S, F, o, R)) continue;
    uint32_t* Pixel = Origin + o * F.OStep + R.iLo * F.IStep;
    // i as a real counts exactly, and saves converting it for every pixel.
    double Real = R.iLo;
    int i = R.iLo;
    const int aLo = TBlend::kHasInside ? R.aLo : R.iHi + 1;
    const int aHi = TBlend::kHasInside ? R.aHi : R.iHi;
    for (; i < aLo; ++i, Real += 1, Pixel += F.IStep) {
      const double RelI = Real - F.I1;
      *Pixel = Blend(*Pixel, RelI * F.ni + R.uRun, RelI * F.di + R.tRun);
    }
    for (; i <= aHi; ++i, Real += 1, Pixel += F.IStep) *Pixel = Blend.Inside(*Pixel, (Real - F.I1) * F.ni + R.uRun);
    for (; i <= R.iHi; ++i, Real += 1, Pixel += F.IStep) {
      const double RelI = Real - F.I1;
      *Pixel = Blend(*Pixel, RelI * F.ni + R.uRun, RelI * F.di + R.tRun);
    }
  }
}

#ifdef QUORVEX_WIDE_RUNS
// The same runs for the plain pen, four pixels at a time.
__attribute__((target("avx2"))) void BlendRunsWide(uchar* Bits, qsizetype Stride, int W, int H, const TSegment& S,
                                                   uint32_t PenWord) {
  const TRunFrame F = RunFrame(S, W, H, Stride);
  auto* Origin = reinterpret_cast<uint32_t*>(Bits);
  TRun R;
  for (int o = F.oLo; o <= F.oHi; ++o) {
    if (!RunAt(S, F, o, R)) continue;
    uint32_t* First = Origin + o * F.OStep + R.iLo * F.IStep;
    const int Count = R.iHi - R.iLo + 1;
    if (R.Inside)
      BlendRunWide<false>(First, F.IStep, R.iLo, Count, F.I1, F.ni, F.di, R.uRun, R.tRun, S, PenWord);
    else
      BlendRunWide<true>(First, F.IStep, R.iLo, Count, F.I1, F.ni, F.di, R.uRun, R.tRun, S, PenWord);
  }
}
#endif

template <class TBlend>
void BlendSegment(QImage& Bitmap, const TSegment& S, double X2, double Y2, const TBlend& Blend) {
  uchar* Bits = Bitmap.bits();
  const qsizetype Stride = Bitmap.bytesPerLine();
  const int W = Bitmap.width(), H = Bitmap.height();
  const bool Near = std::max({std::fabs(S.X1), std::fabs(S.Y1), std::fabs(X2), std::fabs(Y2), S.HalfWidth,
                              static_cast<double>(W), static_cast<double>(H)}) <= kNearCoordinate;
  if (!Near) {
    BlendRows(Bits, Stride, W, H, S, Blend);
    return;
  }
#ifdef QUORVEX_WIDE_RUNS
  if (TBlend::kHasInside && HasWideVectors()) {
    BlendRunsWide(Bits, Stride, W, H, S, Blend.Word());
    return;
  }
#endif
  BlendRuns(Bits, Stride, W, H, S, Blend);
}

}  // namespace

bool TEZLine::AllowWideVectors(bool Allow) {
  const bool Was = WideVectorsAllowed;
  WideVectorsAllowed = Allow;
  return Was;
}

void TEZLine::SetProp(int32_t Color, bool AntiAlias, TPenMode PenMode, TPenStyle PenStyle, bool CutOff,
                      double StartDistance, double Width, double Opacity) {
  FColor = Color;
  FAA = AntiAlias;
  FPenM = PenMode;
  FPenS = PenStyle;
  FCutOff = CutOff;
  FStartDis = StartDistance;
  FWidth = Width;
  FTrans = Opacity;
}

double TEZLine::Line(QImage* Bitmap, double X1, double Y1, double X2, double Y2) {
  if (!Bitmap || Bitmap->isNull()) return 0;
  double Length = std::hypot(X2 - X1, Y2 - Y1);
  // A projection through the viewer's plane gives infinities; such a line has no pixels.
  if (!std::isfinite(Length)) return 0;
  if (FPenS == TPenStyle::psClear || FPenM == TPenMode::pmNop) return Length;
  if (!FAA || !IsDirect32(*Bitmap))
    CanvasLine(*Bitmap, X1, Y1, X2, Y2);
  else
    BlendLine(*Bitmap, X1, Y1, X2, Y2, Length);
  return Length;
}

void TEZLine::PolyLine(const std::vector<double>& Points, QImage* Bitmap) {
  // The dash pattern runs on across the corners; the start distance is the caller's setting.
  double Start = FStartDis;
  for (size_t i = 0; i + 3 < Points.size(); i += 2)
    FStartDis += Line(Bitmap, Points[i], Points[i + 1], Points[i + 2], Points[i + 3]);
  FStartDis = Start;
}

void TEZLine::CanvasLine(QImage& Bitmap, double X1, double Y1, double X2, double Y2) const {
  QPainter Painter(&Bitmap);
  QColor Color(FColor & 0xFF, (FColor >> 8) & 0xFF, (FColor >> 16) & 0xFF);
  QPen Pen(Color, static_cast<int>(std::nearbyint(FWidth)), QtPenStyle(FPenS), Qt::SquareCap);
  Painter.setPen(Pen);
  Painter.setOpacity(std::clamp(FTrans, 0.0, 1.0));
  Painter.setCompositionMode(QtComposition(FPenM));
  if (FAA) Painter.setRenderHint(QPainter::Antialiasing);
  Painter.drawLine(QPointF(X1, Y1), QPointF(X2, Y2));
}

// Pixel centres sit at integer coordinates. In the segment's own frame t runs along it from
// (X1, Y1) and u across it; a pixel's coverage is the product of the band across (|u| within
// half the width) and the band along (the segment, plus half a width at each end when the ends
// are not cut off, and the current dash).
void TEZLine::BlendLine(QImage& Bitmap, double X1, double Y1, double X2, double Y2, double Length) const {
  TSegment S;
  S.X1 = X1;
  S.Y1 = Y1;
  S.HalfWidth = std::max(FWidth, 0.0) / 2;
  S.dx = Length > 1e-9 ? (X2 - X1) / Length : 1;
  S.dy = Length > 1e-9 ? (Y2 - Y1) / Length : 0;
  S.nx = -S.dy;
  S.ny = S.dx;
  S.TFrom = FCutOff ? 0 : -S.HalfWidth;
  S.TTo = FCutOff ? Length : Length + S.HalfWidth;
  if (S.TTo <= S.TFrom) return;
  S.Ramp = RampTable().Value.data();
  S.WideRamp = RampTable().Wide.data();

  TPen Pen;
  Pen.R = FColor & 0xFF;
  Pen.G = (FColor >> 8) & 0xFF;
  Pen.B = (FColor >> 16) & 0xFF;
  Pen.Mode = FPenM;
  Pen.Opacity = std::clamp(FTrans, 0.0, 1.0);
  Pen.Pattern = DashPattern(FPenS);
  Pen.DashScale = std::max(FWidth, 1.0);
  for (int i = 0; i < Pen.Pattern.Count; ++i) Pen.Period += Pen.Pattern.Length[i] * Pen.DashScale;
  Pen.StartDistance = FStartDis;
  if (Pen.Pattern.Count == 0 && Pen.Mode == TPenMode::pmCopy && Pen.Opacity == 1)
    BlendSegment(Bitmap, S, X2, Y2, TPlainPen{S, Pen});
  else
    BlendSegment(Bitmap, S, X2, Y2, TAnyPen{S, Pen});
}
