// ".vec" images and texture loading: header sizes, commands in any case, odd point counts,
// the two places a texture file is looked for, and loading only once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files/uTexture.h"
#include "files/uVectorImage.h"
#include "geometry/uErrors.h"

namespace fs = std::filesystem;

namespace {

// Gives null if command i is of another kind; an index past the end throws from at().
const TVectorCommandPolygon* Polygon(const TVectorImage& Image, size_t i) {
  return dynamic_cast<const TVectorCommandPolygon*>(Image.FVectorCommands.at(i).get());
}

// The temporary stream is closed at the end of its statement, so the file is complete when Write
// returns.
void Write(const fs::path& Path, const std::string& Text) {
  fs::create_directories(Path.parent_path());
  std::ofstream(Path, std::ios::binary) << Text;
}

}  // namespace

// Each dimension falls back to 100 on its own: "vec 10" keeps the width 10, and "vec ax7" loses
// only its unreadable width. The first word is not checked, and blanks and line ends around the
// header do no harm.
TEST(VectorImage, HeaderSizes) {
  struct Case {
    const char* Text;
    int32_t W, H;
  } Cases[] = {
      {"vec 10x20", 10, 20}, {"", 100, 100}, {"vec 10", 10, 100}, {"vec ax7", 100, 7}, {"  anything 64x32  \r\n", 64, 32},
  };
  for (const auto& C : Cases) {
    TVectorImage Image;
    Image.LoadFromText(C.Text);
    EXPECT_EQ(Image.Width, C.W) << C.Text;
    EXPECT_EQ(Image.Height, C.H) << C.Text;
    EXPECT_TRUE(Image.FVectorCommands.empty()) << C.Text;
  }
}

TEST(VectorImage, Commands) {
  TVectorImage Image;
  Image.LoadFromText(
      "vec 10x10\r\n"
      "pencolor FF0000\r\n"
      "BrushColor -1\n"
      "\n"
      "circle 1,2,3\n"
      "Polygon 0,0, 10,0, 10,10\n"
      "polygon 1,2,3\n");
  // Of the six lines after the header, the blank one and the unknown "circle" leave no command, so
  // four remain. The assertion stops the test before a wrong count could be indexed.
  ASSERT_EQ(Image.FVectorCommands.size(), 4u);
  auto* Pen = dynamic_cast<TVectorCommandPenColor*>(Image.FVectorCommands[0].get());
  ASSERT_NE(Pen, nullptr);
  // The text has red first, the stored colour has red in the lowest byte: FF0000 becomes 0x0000FF,
  // which is 255.
  EXPECT_EQ(Pen->FPenColor, 255);
  auto* Brush = dynamic_cast<TVectorCommandBrushColor*>(Image.FVectorCommands[1].get());
  ASSERT_NE(Brush, nullptr);
  EXPECT_EQ(Brush->FBrushColor, -1);
  ASSERT_NE(Polygon(Image, 2), nullptr);
  EXPECT_EQ(Polygon(Image, 2)->FPoints, (std::vector<TIPoint>{{0, 0}, {10, 0}, {10, 10}}));
  // The odd third number starts a second point whose missing y is taken as 0.
  EXPECT_EQ(Polygon(Image, 3)->FPoints, (std::vector<TIPoint>{{1, 2}, {3, 0}}));
  // Reloading replaces the drawing.
  Image.LoadFromText("vec 5x5\npolygon 1,1");
  EXPECT_EQ(Image.FVectorCommands.size(), 1u);
}

TEST(VectorImage, UnreadableDecimalColourRaises) {
  TVectorImage Image;
  // An unreadable header size falls back to a default, but an unreadable colour must raise.
  EXPECT_THROW(Image.LoadFromText("vec 1x1\npencolor -zz"), EQuorvexError);
}

TEST(Texture, LoadLooksBesideThePuzzleAndLoadsOnce) {
  const fs::path Dir = fs::temp_directory_path() / "quorvex_texture_test";
  // Clears what an interrupted earlier run may have left, since a stale file could change the
  // results below.
  fs::remove_all(Dir);
  Write(Dir / "Cubes" / "logo.vec", "vec 8x4\npolygon 0,0,8,0,8,4\n");
  TTexture T;
  T.FileName = "logo.vec";
  // Not in the working folder: found beside the puzzle, whose path may use backslashes.
  ASSERT_TRUE(T.Load((Dir / "Cubes").string() + "\\x.xml"));
  ASSERT_NE(T.VectorImage, nullptr);
  EXPECT_EQ(T.VectorImage->Width, 8);
  fs::remove(Dir / "Cubes" / "logo.vec");
  EXPECT_TRUE(T.Load("ignored.xml"));  // already loaded: the file is not read again

  TTexture Direct;
  // A full path is used as it stands, whatever the puzzle's folder, and the extension matches in
  // upper case too.
  Direct.FileName = (Dir / "direct.VEC").string();
  Write(Direct.FileName, "vec 3x3\n");
  EXPECT_TRUE(Direct.Load("/nowhere/p.xml"));

  TTexture Missing;
  Missing.FileName = "missing.vec";
  // A file found in neither place is reported by the return value, not by an exception, and leaves
  // no image behind.
  EXPECT_FALSE(Missing.Load((Dir / "p.xml").string()));
  EXPECT_EQ(Missing.VectorImage, nullptr);

  TTexture Bitmap;
  Bitmap.FileName = (Dir / "direct.bmp").string();
  // The file does exist, so the refusal below comes from its type and not from its absence.
  Write(Bitmap.FileName, "x");
  EXPECT_FALSE(Bitmap.Load(""));  // only vector images load
  fs::remove_all(Dir);
}
