// Whole-file reading (regular files only, with the system's reason) and replacing a file through
// a uniquely named temporary that never touches another file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "files/uFileAccess.h"
#include "test_stream_support.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> FolderNames(const std::string& Folder) {
  std::set<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder)) Names.insert(Entry.path().filename().string());
  return Names;
}

mode_t ModeOf(const std::string& File) {
  struct stat Info {};
  EXPECT_EQ(::stat(File.c_str(), &Info), 0) << File;
  return Info.st_mode & 07777;
}

TEST(FileAccess, ReadingTakesRegularFilesOnlyAndTellsWhy) {
  TTempDir Dir;
  Dir.Write("a.xml", "text");
  fs::create_directory(Dir.Path() + "folder.xml");
  ASSERT_EQ(::mkfifo((Dir.Path() + "pipe.xml").c_str(), 0600), 0);
  struct TCase {
    std::string File;
    int Error;
    std::string Text;
  };
  const TCase Cases[] = {
      {Dir.Path() + "a.xml", 0, ""},
      {Dir.Path() + "missing.xml", ENOENT, "No such file or directory"},
      {Dir.Path() + "a.xml/b.xml", ENOTDIR, "Not a directory"},
      {Dir.Path() + "folder.xml", EISDIR, "Is a directory"},
      // A pipe without a writer would block an ordinary open; a device would read for ever.
      {Dir.Path() + "pipe.xml", EINVAL, "not a regular file"},
      {"/dev/zero", EINVAL, "not a regular file"},
  };
  for (const TCase& C : Cases) {
    std::string Bytes = "before";
    const int Error = ReadWholeFile(C.File, Bytes);
    EXPECT_EQ(Error, C.Error) << C.File;
    EXPECT_EQ(Bytes, Error ? "before" : "text") << C.File;
    if (Error) {
      EXPECT_EQ(FileErrorText(Error), C.Text) << C.File;
    }
    EXPECT_EQ(IsMissingFile(Error), C.Error == ENOENT || C.Error == ENOTDIR) << C.File;
  }
}

TEST(FileAccess, ReplacingTouchesNoOtherFileAndKeepsThePermissions) {
  TTempDir Dir;
  const std::string Target = Dir.Write("keep.xml", "old");
  // Names an older writer used for its temporary, and another program's files.
  Dir.Write("keep.xml.tmp", "someone else's");
  Dir.Write("keep.xml.XXXXXX", "not a template");
  ASSERT_EQ(::chmod(Target.c_str(), 0640), 0);
  const std::set<std::string> Before = FolderNames(Dir.Path());

  ASSERT_EQ(ReplaceFile(Target, "new"), 0);
  EXPECT_EQ(Dir.Read("keep.xml"), "new");
  EXPECT_EQ(Dir.Read("keep.xml.tmp"), "someone else's");
  EXPECT_EQ(Dir.Read("keep.xml.XXXXXX"), "not a template");
  EXPECT_EQ(FolderNames(Dir.Path()), Before) << "no temporary file is left";
  EXPECT_EQ(ModeOf(Target), 0640u);

  const mode_t Mask = ::umask(022);
  ASSERT_EQ(ReplaceFile(Dir.Path() + "fresh.cub", std::string("\0\1", 2)), 0);
  ::umask(Mask);
  EXPECT_EQ(Dir.Read("fresh.cub"), std::string("\0\1", 2));
  EXPECT_EQ(ModeOf(Dir.Path() + "fresh.cub"), 0644u);
}

TEST(FileAccess, AFailedReplaceLeavesTheTargetAndNoTemporary) {
  TTempDir Dir;
  EXPECT_EQ(ReplaceFile(Dir.Path() + "no/such/folder.xml", "x"), ENOENT);
  // A folder in the way of the rename stays as it was.
  fs::create_directory(Dir.Path() + "taken.xml");
  EXPECT_NE(ReplaceFile(Dir.Path() + "taken.xml", "x"), 0);
  EXPECT_TRUE(fs::is_directory(Dir.Path() + "taken.xml"));
  EXPECT_EQ(FolderNames(Dir.Path()), (std::set<std::string>{"taken.xml"}));
}

TEST(FileAccess, ALongNameStillGetsItsTemporary) {
  TTempDir Dir;
  const std::string Name(250, 'n');
  ASSERT_EQ(ReplaceFile(Dir.Path() + Name, "long"), 0);
  EXPECT_EQ(Dir.Read(Name), "long");
  EXPECT_EQ(FolderNames(Dir.Path()), (std::set<std::string>{Name}));
}

}  // namespace
