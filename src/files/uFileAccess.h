// Whole-file reading and writing for every reader and writer of the files layer: puzzle
// documents, saved states and the library cache go through these two calls and nothing else.
// Reading takes regular files only, so a device such as /dev/zero or a pipe never keeps a reader
// busy for ever. Writing never leaves half a file and never touches a file other than its
// target: the bytes go to a temporary file of a unique name in the target's folder, which is then
// renamed over the target.
// Failures are given as an errno value, so that messages can carry the system's reason.
#pragma once

#include <string>
#include <string_view>

// 0 with the file's bytes in Bytes; else the reason, Bytes untouched: ENOENT or ENOTDIR when
// there is no such file, EISDIR for a folder, EINVAL for anything else that is not a regular
// file (a device, a pipe, a socket), or the system's reason (EACCES, EIO, ...).
int ReadWholeFile(const std::string& FileName, std::string& Bytes);

// Writes Bytes to a new file of a unique name beside FileName (never an existing one), flushes it
// to the disk and renames it over FileName. The new file keeps the permissions of the file it
// replaces, else gets 0666 less the umask. 0 on success; else the system's reason, with the
// temporary removed and FileName as it was.
// A symbolic link is followed to the end of its chain and its target written (a dangling link's
// target created); the link stays. A target that exists and is not a regular file is never
// replaced: EISDIR for a folder, EINVAL for a device, a pipe or a socket.
int ReplaceFile(const std::string& FileName, std::string_view Bytes);
// ReplaceFile for an output the user named: a device, a pipe or a socket there (/dev/stdout) is
// written in place instead of refused; a pipe that nobody reads gives ENXIO at once.
int WriteFileAsAsked(const std::string& FileName, std::string_view Bytes);

// True for the reasons of ReadWholeFile that mean the file does not exist.
bool IsMissingFile(int Error);

// The reason for people: "not a regular file" for EINVAL of ReadWholeFile, else the system's
// text ("Permission denied").
std::string FileErrorText(int Error);

// Opens FileName for reading only when it is a regular file (a link is followed), checked before
// opening and again on the open descriptor, and never waits: a pipe, a device, a socket or a
// folder is refused without being read. The descriptor (close-on-exec) or minus the reason:
// -ENOENT, -EISDIR for a folder, -EINVAL for anything else that is not a regular file.
int OpenRegularFile(const std::string& FileName);

// What stands at FileName, followed through links: 0 for a regular file, ENOENT when nothing is
// there, EISDIR for a folder, EINVAL for any other kind. Nothing is opened.
int RegularFileCheck(const std::string& FileName);

// Renames FileName (whatever kind it is; a link itself, never its target) to "FileName.bad", or
// "FileName.bad-2" ... when that name is taken by a folder. The new name; "" when it cannot be
// renamed.
std::string SetFileAside(const std::string& FileName);
