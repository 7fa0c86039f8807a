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

TEST(FileAccess, ALinkIsFollowedAndItsTargetWritten) {
  TTempDir Dir;
  const std::string Real = Dir.Write("real/state.cub", "old");
  fs::create_symlink(Real, Dir.Path() + "absolute.cub");
  fs::create_symlink("real/state.cub", Dir.Path() + "relative.cub");
  fs::create_symlink("relative.cub", Dir.Path() + "chain.cub");
  fs::create_symlink("real/new.cub", Dir.Path() + "dangling.cub");
  for (const char* Link : {"absolute.cub", "relative.cub", "chain.cub"}) {
    ASSERT_EQ(ReplaceFile(Dir.Path() + Link, Link), 0) << Link;
    EXPECT_TRUE(fs::is_symlink(Dir.Path() + Link)) << Link << " stays a link";
    EXPECT_EQ(Dir.Read("real/state.cub"), Link);
  }
  ASSERT_EQ(ReplaceFile(Dir.Path() + "dangling.cub", "created"), 0);
  EXPECT_TRUE(fs::is_symlink(Dir.Path() + "dangling.cub"));
  EXPECT_EQ(Dir.Read("real/new.cub"), "created");
  EXPECT_EQ(FolderNames(Dir.Path() + "real"), (std::set<std::string>{"state.cub", "new.cub"}));
  fs::create_symlink("loop2.cub", Dir.Path() + "loop1.cub");
  fs::create_symlink("loop1.cub", Dir.Path() + "loop2.cub");
  EXPECT_EQ(ReplaceFile(Dir.Path() + "loop1.cub", "x"), ELOOP);
}

TEST(FileAccess, WhatIsNotARegularFileIsNeverReplaced) {
  // A device, a pipe or a folder where the file should be (directly or through a link) stays what
  // it was: refused by a replace, written in place only when the user named it as the output.
  TTempDir Dir;
  const std::string Pipe = Dir.Path() + "pipe.csv";
  ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", Dir.Path() + "null.cub");
  fs::create_directory(Dir.Path() + "folder.cub");
  const struct {
    std::string File;
    int Replace;    // ReplaceFile
    int AsAsked;    // WriteFileAsAsked
  } Cases[] = {
      {Pipe, EINVAL, ENXIO},  // nobody reads it: refused at once, never waited on
      {"/dev/null", EINVAL, 0},
      {Dir.Path() + "null.cub", EINVAL, 0},
      {Dir.Path() + "folder.cub", EISDIR, EISDIR},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(ReplaceFile(C.File, "bytes"), C.Replace) << C.File;
    EXPECT_EQ(WriteFileAsAsked(C.File, "bytes"), C.AsAsked) << C.File;
  }
  EXPECT_EQ(fs::status(Pipe).type(), fs::file_type::fifo);
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
  EXPECT_TRUE(fs::is_symlink(Dir.Path() + "null.cub"));
  EXPECT_TRUE(fs::is_directory(Dir.Path() + "folder.cub"));
  EXPECT_EQ(FolderNames(Dir.Path()), (std::set<std::string>{"pipe.csv", "null.cub", "folder.cub"}));
  // A regular file is replaced by either.
  ASSERT_EQ(WriteFileAsAsked(Dir.Path() + "plain.csv", "rows"), 0);
  EXPECT_EQ(Dir.Read("plain.csv"), "rows");
}

TEST(FileAccess, ALongNameStillGetsItsTemporary) {
  TTempDir Dir;
  const std::string Name(250, 'n');
  ASSERT_EQ(ReplaceFile(Dir.Path() + Name, "long"), 0);
  EXPECT_EQ(Dir.Read(Name), "long");
  EXPECT_EQ(FolderNames(Dir.Path()), (std::set<std::string>{Name}));
}

}  // namespace
