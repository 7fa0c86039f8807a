#include "files/uFileAccess.h"
#include "geometry/uUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

// The longest file name most Linux file systems take.
constexpr size_t kMaxNameBytes = 255;
constexpr const char* kUniqueSuffix = ".XXXXXX";

// Closes a descriptor on every path out, keeping errno as it was.
class TFd {
 public:
  explicit TFd(int Fd) : FFd(Fd) {}
  ~TFd() {
    if (FFd < 0) return;
    const int Saved = errno;
    ::close(FFd);
    errno = Saved;
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }
  // Closes now; the result of close counts for a write (NFS reports errors there).
  int Close() {
    const int Result = ::close(FFd);
    FFd = -1;
    return Result;
  }

 private:
  int FFd;
};

int ReadAll(int Fd, std::string& Bytes) {
  char Buffer[65536];
  for (;;) {
    const ssize_t Got = ::read(Fd, Buffer, sizeof(Buffer));
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) return errno;
    if (Got == 0) return 0;
    Bytes.append(Buffer, static_cast<size_t>(Got));
  }
}

int WriteAll(int Fd, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t Written = ::write(Fd, Bytes.data(), Bytes.size());
    if (Written < 0 && errno == EINTR) continue;
    if (Written < 0) return errno;
    if (Written == 0) return EIO;
    Bytes.remove_prefix(static_cast<size_t>(Written));
  }
  return 0;
}

// The mode a newly written file gets: the replaced file's, else the usual one under the umask.
mode_t ModeFor(const std::string& FileName) {
  struct stat Info;
  if (::stat(FileName.c_str(), &Info) == 0) return Info.st_mode & 07777;
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
}

// "FOLDER/NAME.XXXXXX" for mkstemp; NAME is shortened when the suffix would make it too long.
std::string TemporaryTemplate(const std::string& FileName) {
  const size_t Slash = FileName.rfind('/');
  const size_t NameStart = Slash == std::string::npos ? 0 : Slash + 1;
  const size_t Room = kMaxNameBytes - std::strlen(kUniqueSuffix);
  std::string Template = FileName.substr(0, NameStart) + FileName.substr(NameStart, Room);
  return Template + kUniqueSuffix;
}

}  // namespace

int RegularFileCheck(const std::string& FileName) {
  struct stat Info;
  if (::stat(FileName.c_str(), &Info) != 0) return errno;
  if (S_ISDIR(Info.st_mode)) return EISDIR;
  return S_ISREG(Info.st_mode) ? 0 : EINVAL;
}

int OpenRegularFile(const std::string& FileName) {
  // A device is not even opened: opening one may do something (a tape rewinds, a terminal hangs up).
  if (const int Error = RegularFileCheck(FileName)) return -Error;
  // Non-blocking, so that a pipe put in its place since the check does not wait for a writer.
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) return -errno;
  struct stat Info;
  int Error = 0;
  if (::fstat(Fd, &Info) != 0)
    Error = errno;
  else if (S_ISDIR(Info.st_mode))
    Error = EISDIR;
  else if (!S_ISREG(Info.st_mode))
    Error = EINVAL;
  // Reads of a regular file never wait anyway; the flag goes so that callers see plain reads.
  if (!Error && ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK) != 0) Error = errno;
  if (Error) {
    ::close(Fd);
    return -Error;
  }
  return Fd;
}

std::string SetFileAside(const std::string& FileName) {
  for (int i = 1; i <= 9; ++i) {
    const std::string Bad = FileName + ".bad" + (i == 1 ? std::string() : "-" + std::to_string(i));
    struct stat Info;
    // A folder of that name is never replaced (rename would only refuse or take an empty one).
    if (::lstat(Bad.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode)) continue;
    if (::lstat(FileName.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode) && ::lstat(Bad.c_str(), &Info) == 0) continue;
    if (std::rename(FileName.c_str(), Bad.c_str()) == 0) return Bad;
    if (errno != EISDIR && errno != ENOTEMPTY && errno != EEXIST && errno != ENOTDIR) return "";
  }
  return "";
}

int ReadWholeFile(const std::string& FileName, std::string& Bytes) {
  TFileReadLog::Note(FileName);
  const int Opened = OpenRegularFile(FileName);
  if (Opened < 0) return -Opened;
  TFd Fd(Opened);
  struct stat Info;
  if (::fstat(Fd.Get(), &Info) != 0) return errno;
  std::string Read;
  Read.reserve(static_cast<size_t>(Info.st_size));
  if (const int Error = ReadAll(Fd.Get(), Read)) return Error;
  Bytes = std::move(Read);
  return 0;
}

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on following links

// The file a write to FileName means: the end of its chain of symbolic links (the link itself
// stays a link, and the temporary is made where the target lives, so that the rename stays on
// one file system). A dangling link names the file to create. 0, or the reason (ELOOP).
int WriteTarget(const std::string& FileName, std::string& Target) {
  Target = FileName;
  for (int Hop = 0;; ++Hop) {
    struct stat Info;
    if (::lstat(Target.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode)) return 0;
    if (Hop >= kMaxLinkHops) return ELOOP;
    struct stat Followed;
    if (::stat(Target.c_str(), &Followed) == 0) {
      // An existing end: the system resolves the whole chain, links of the folders included.
      char* Real = ::realpath(Target.c_str(), nullptr);
      if (!Real) return errno;
      Target = Real;
      std::free(Real);
      return 0;
    }
    std::string Link(4096, '\0');
    const ssize_t Length = ::readlink(Target.c_str(), Link.data(), Link.size());
    if (Length < 0) return errno;
    Link.resize(static_cast<size_t>(Length));
    const size_t Slash = Target.rfind('/');
    Target = Link.starts_with('/') || Slash == std::string::npos ? Link : Target.substr(0, Slash + 1) + Link;
  }
}

int ReplaceRegularFile(const std::string& FileName, std::string_view Bytes) {
  std::string Temporary = TemporaryTemplate(FileName);
  TFd Fd(::mkostemp(Temporary.data(), O_CLOEXEC));
  if (Fd.Get() < 0) return errno;
  int Error = ::fchmod(Fd.Get(), ModeFor(FileName)) == 0 ? 0 : errno;
  if (!Error) Error = WriteAll(Fd.Get(), Bytes);
  // On the disk before the rename, so that a power cut cannot leave an empty file in its place.
  if (!Error && ::fsync(Fd.Get()) != 0) Error = errno;
  if (Fd.Close() != 0 && !Error) Error = errno;
  if (!Error && std::rename(Temporary.c_str(), FileName.c_str()) != 0) Error = errno;
  if (Error) ::unlink(Temporary.c_str());
  return Error;
}

// A device, a pipe or a socket, written as it is: opened without waiting for a reader (a pipe
// nobody reads is refused with ENXIO, never waited on), then written in blocking mode.
int WriteInPlace(const std::string& FileName, std::string_view Bytes) {
  TFd Fd(::open(FileName.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (Fd.Get() < 0) return errno;
  struct stat Info;
  if (::fstat(Fd.Get(), &Info) != 0) return errno;
  if (S_ISREG(Info.st_mode) || S_ISDIR(Info.st_mode)) return EINVAL;  // changed since it was looked at
  const int Flags = ::fcntl(Fd.Get(), F_GETFL);
  if (Flags < 0 || ::fcntl(Fd.Get(), F_SETFL, Flags & ~O_NONBLOCK) != 0) return errno;
  if (const int Error = WriteAll(Fd.Get(), Bytes)) return Error;
  return Fd.Close() == 0 ? 0 : errno;
}

int Replace(const std::string& FileName, std::string_view Bytes, bool InPlaceWhenSpecial) {
  std::string Target;
  if (const int Error = WriteTarget(FileName, Target)) return Error;
  struct stat Info;
  if (::stat(Target.c_str(), &Info) != 0) {
    if (errno != ENOENT) return errno;
    return ReplaceRegularFile(Target, Bytes);
  }
  if (S_ISREG(Info.st_mode)) return ReplaceRegularFile(Target, Bytes);
  if (S_ISDIR(Info.st_mode)) return EISDIR;
  return InPlaceWhenSpecial ? WriteInPlace(Target, Bytes) : EINVAL;
}

}  // namespace

int ReplaceFile(const std::string& FileName, std::string_view Bytes) { return Replace(FileName, Bytes, false); }

int WriteFileAsAsked(const std::string& FileName, std::string_view Bytes) { return Replace(FileName, Bytes, true); }

bool IsMissingFile(int Error) { return Error == ENOENT || Error == ENOTDIR; }

std::string FileErrorText(int Error) {
  if (Error == EINVAL) return "not a regular file";
  return std::strerror(Error);
}
