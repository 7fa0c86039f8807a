// The menu skeleton reader: the tree of captions it gives, and the one-line errors of a missing,
// malformed or too deeply nested "Menu.xml".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/uMenuSkeleton.h"
#include "geometry/uErrors.h"

namespace {

// The tree as "Caption(child,child)" for compact comparison.
std::string Shape(const TMenuNode& Node) {
  std::string Out = Node.Caption;
  if (Node.Children.empty()) return Out;
  Out += '(';
  for (size_t i = 0; i < Node.Children.size(); ++i) Out += (i ? "," : "") + Shape(Node.Children[i]);
  return Out + ')';
}

std::string ErrorOf(const std::string& Text) {
  try {
    TMenuSkeleton::LoadFromText(Text, "Menu.xml");
  } catch (const EQuorvexError& E) {
    return E.what();
  }
  return "(no error)";
}

std::string Nested(int Levels) {
  std::string Text = "<Menus>";
  for (int i = 0; i < Levels; ++i) Text += "<Menu>m";
  for (int i = 0; i < Levels; ++i) Text += "</Menu>";
  return Text + "</Menus>";
}

TEST(MenuSkeleton, ReadsCaptionsAndSubmenusInOrder) {
  struct {
    const char* Text;
    const char* Shape;
  } Cases[] = {
      {"<Menus><Menu>Cubes</Menu><Menu>Other</Menu></Menus>", "(Cubes,Other)"},
      {"<AnyRoot><Menu>Cubes<Menu>2x2</Menu><Menu>3x3<Menu>Void</Menu></Menu></Menu></AnyRoot>",
       "(Cubes(2x2,3x3(Void)))"},
      // Own text nodes only, each trimmed, joined by single spaces; other elements and
      // attributes are ignored, also their Menu children.
      {"<M><Menu Tag=\"x\">\n  Big\n  <Menu>Sub</Menu>  cubes  <Note>not this</Note>\n</Menu></M>", "(Big cubes(Sub))"},
      {"<M><Menu><![CDATA[A & B]]></Menu><Other><Menu>hidden</Menu></Other></M>", "(A & B)"},
      {"<M><Menu>Würfel – große</Menu></M>", "(Würfel – große)"},
      {"<M><Menu/><Menu>  </Menu></M>", "(,)"},
      {"<M/>", ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(Shape(TMenuSkeleton::LoadFromText(C.Text, "Menu.xml")), C.Shape) << C.Text;
}

TEST(MenuSkeleton, ReadsTheShippedSkeleton) {
  const TMenuNode Root = TMenuSkeleton::LoadFromFile(QUORVEX_SOURCE_DIR "/data/Menu.xml");
  ASSERT_FALSE(Root.Children.empty());
  EXPECT_EQ(Root.Children.front().Caption, "Cubes");
}

TEST(MenuSkeleton, BadFilesGiveOneLineErrors) {
  EXPECT_EQ(ErrorOf("<Menus><Menu>Cubes</Menus>"), "Menu.xml:1:21: Start-end tags mismatch");
  EXPECT_EQ(ErrorOf(""), "Menu.xml:1:1: No document element found");
  EXPECT_EQ(ErrorOf("<Menus>\n  <Menu>Cubes</Menu>\n  <Menu>Other\n"), "Menu.xml:3:14: Start-end tags mismatch");
  EXPECT_EQ(ErrorOf(Nested(kMaxMenuDepth)), "(no error)");
  EXPECT_EQ(ErrorOf(Nested(kMaxMenuDepth + 1)), "Menu.xml: menus nested deeper than 32 levels");
  EXPECT_EQ(ErrorOf(Nested(100000)), "Menu.xml: menus nested deeper than 32 levels");

  try {
    TMenuSkeleton::LoadFromFile("/nonexistent/Menu.xml");
    ADD_FAILURE() << "a missing file must raise";
  } catch (const EQuorvexError& E) {
    EXPECT_STREQ(E.what(), "/nonexistent/Menu.xml: cannot read the file: No such file or directory");
  }
  // A pipe in its place is refused at once, never waited on.
  const std::string Pipe = ::testing::TempDir() + "menu-skeleton-pipe.xml";
  ::unlink(Pipe.c_str());
  ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
  try {
    TMenuSkeleton::LoadFromFile(Pipe);
    ADD_FAILURE() << "a pipe must raise";
  } catch (const EQuorvexError& E) {
    EXPECT_EQ(std::string(E.what()), Pipe + ": cannot read the file: not a regular file");
  }
  ::unlink(Pipe.c_str());
}

}  // namespace
