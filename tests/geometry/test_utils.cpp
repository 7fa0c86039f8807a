// TUtils: colour texts, the token reader, angle normalisation, start folder, handlers, random.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "geometry/uErrors.h"
#include "geometry/uUtils.h"

// Texts run red, green, blue, but red sits in the low byte of the number: "FF0000" is 255 and
// "0000ff" is 255 * 65536 = 16711680. A leading minus switches to decimal reading, which is how
// the negative markers pass through.
TEST(Utils, ColourTexts) {
  EXPECT_EQ(TUtils::StrToColor("FF0000"), 255);
  EXPECT_EQ(TUtils::StrToColor("0000ff"), 16711680);
  EXPECT_EQ(TUtils::StrToColor("808080"), 0x808080);
  EXPECT_EQ(TUtils::StrToColor("-1"), -1);
  EXPECT_EQ(TUtils::StrToColor("-2"), -2);
  EXPECT_EQ(TUtils::StrToColor("FF"), 255);  // missing pairs read as 0
  EXPECT_EQ(TUtils::ColorToStr(255), "FF0000");
  EXPECT_EQ(TUtils::ColorToStr(16711680), "0000FF");
  EXPECT_EQ(TUtils::ColorToStr(0x808080), "808080");
  EXPECT_EQ(TUtils::ColorToStr(-1), "-1");
  // The "not filled" marker survives a write and a read.
  EXPECT_EQ(TUtils::StrToColor(TUtils::ColorToStr(-2)), -2);
  for (TColor C : {0, 0x123456, 0xABCDEF, 0xFFFFFF}) EXPECT_EQ(TUtils::StrToColor(TUtils::ColorToStr(C)), C);
  try {
    TUtils::StrToColor("-x1");
    FAIL() << "a malformed decimal colour must raise";
  } catch (const EQuorvexError& E) {
    EXPECT_STREQ(E.what(), "'-x1' is not a valid integer value");
  }
}

// The "$" prefix is optional and reading stops at the first character that is no hex digit, so
// "1fz9" gives 0x1F = 31. FFFFFFFF fills all 32 bits and so reads as -1.
TEST(Utils, HexToInt) {
  EXPECT_EQ(TUtils::HexToInt("$1F"), 31);
  EXPECT_EQ(TUtils::HexToInt("1fz9"), 31);
  EXPECT_EQ(TUtils::HexToInt(""), 0);
  EXPECT_EQ(TUtils::HexToInt("FFFFFFFF"), -1);
  EXPECT_EQ(TUtils::HexToInt("100000001"), 1);  // wraps in 32 bits
}

// Trim also strips control characters such as \x01 at the ends. Parse cuts the first token and its
// separator off the string it is given but does not trim, hence " 7". Without a separator it
// returns the whole rest and leaves the string empty.
TEST(Utils, TrimAndParse) {
  EXPECT_EQ(TUtils::Trim(" \t\r\n a b \x01"), "a b");
  EXPECT_EQ(TUtils::Trim("   "), "");
  std::string S = "12, 7,x";
  EXPECT_EQ(TUtils::Parse(S, ","), "12");
  EXPECT_EQ(S, " 7,x");
  EXPECT_EQ(TUtils::Parse(S, ","), " 7");
  EXPECT_EQ(S, "x");
  EXPECT_EQ(TUtils::Parse(S, ","), "x");
  EXPECT_EQ(S, "");
  S = "a;b,c";
  EXPECT_EQ(TUtils::Parse(S, ",;"), "a");  // any separator of the set
  EXPECT_EQ(S, "b,c");
}

// Takes one token off the string as Parse does, then converts it with blanks ignored. Text that is
// no number gives 0, and so does 99999999999, which does not fit 32 bits; it does not wrap as in
// HexToInt.
TEST(Utils, ParseInt) {
  struct Case {
    std::string In;
    int32_t Want;
    std::string Rest;
  } Cases[] = {
      {" 5 ,6", 5, "6"}, {"abc", 0, ""}, {"-12,", -12, ""}, {"", 0, ""}, {"$10,1", 16, "1"}, {"99999999999", 0, ""},
  };
  for (auto& C : Cases) {
    std::string S = C.In;
    EXPECT_EQ(TUtils::ParseInt(S), C.Want) << C.In;
    EXPECT_EQ(S, C.Rest) << C.In;
  }
}

// Angles are brought into the range above -pi up to pi, and values very close to -pi count as pi:
// -pi + 5e-6 becomes pi, while -pi + 2e-5 stays. Half turns either way thus end at the same value.
TEST(Utils, PrivPi) {
  struct Case {
    TReal In, Want;
  } Cases[] = {
      {3 * kPi / 2, -kPi / 2}, {-kPi, kPi}, {kPi, kPi}, {-kPi + 2e-5L, -kPi + 2e-5L},
      {-kPi + 5e-6L, kPi},     {0, 0},      {7 * kPi, kPi}, {-5 * kPi / 2, -kPi / 2},
  };
  for (const auto& C : Cases) EXPECT_NEAR((double)TUtils::PrivPi(C.In), (double)C.Want, 1e-15) << (double)C.In;
  EXPECT_EQ(TUtils::PrivPi(-kPi + 2e-5L), -kPi + 2e-5L);  // unchanged, bit for bit
  // Huge angles end in range instead of looping for ages.
  const TReal Huge = TUtils::PrivPi(1e25L);
  EXPECT_LE(Huge, kPi);
  EXPECT_GE(Huge, -kPi);
}

TEST(Utils, StartDirIsFolderOfExecutable) {
  const std::string Dir = TUtils::GetStartDir();
  ASSERT_FALSE(Dir.empty());
  EXPECT_EQ(Dir.back(), '/');
  // Depends on the test program being named test_geometry. The trailing slash checked above lets
  // callers append a file name directly.
  EXPECT_TRUE(std::filesystem::exists(Dir + "test_geometry"));
}

TEST(Utils, HandlersAndHooks) {
  std::vector<std::string> Lines;
  TUtils::Log("dropped");  // no handler: nothing happens
  // Both handlers hold a reference to the local Lines, so they must be removed before the test
  // ends; the Reset below does that.
  TUtils::SetLogHandler([&](const std::string& S) { Lines.push_back("L:" + S); });
  TUtils::SetWarningHandler([&](const std::string& S) { Lines.push_back("W:" + S); });
  TUtils::Log("a");
  TUtils::LogWarning("b");
  EXPECT_EQ(Lines, (std::vector<std::string>{"L:a", "W:b"}));
  std::vector<int32_t> Values{1};
  EXPECT_FALSE(THostHooks::RequestNumbers("Size", {"N"}, Values));  // empty slot answers "cancelled"
  THostHooks::NumberDialogHandler = [](const std::string&, const std::vector<std::string>&, std::vector<int32_t>& V) {
    V[0] = 9;
    return true;
  };
  EXPECT_TRUE(THostHooks::RequestNumbers("Size", {"N"}, Values));
  EXPECT_EQ(Values[0], 9);
  // Clears the log handler as well as the dialog slot: the next message adds no line, and the last
  // request is answered with false again.
  THostHooks::Reset();
  TUtils::Log("after reset");
  EXPECT_EQ(Lines.size(), 2u);
  EXPECT_FALSE(THostHooks::RequestNumbers("Size", {"N"}, Values));
}

// Setting the same seed restarts the sequence. Values for a bound of 6 lie in 0 to 5, a bound of 0
// gives 0, and RandomReal may reach 0 but not 1.
TEST(Utils, SeededRandomRepeats) {
  TUtils::SetRandomSeed(7);
  std::vector<int32_t> A;
  for (int i = 0; i < 20; ++i) A.push_back(TUtils::RandomInt(6));
  TUtils::SetRandomSeed(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(TUtils::RandomInt(6), A[i]);
  for (int32_t V : A) {
    EXPECT_GE(V, 0);
    EXPECT_LT(V, 6);
  }
  EXPECT_EQ(TUtils::RandomInt(0), 0);
  const double R = TUtils::RandomReal();
  EXPECT_GE(R, 0.0);
  EXPECT_LT(R, 1.0);
}
