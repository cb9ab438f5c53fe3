#pragma once
// The system's file calls that varnhost makes itself (the plug-in's go through tovcore), behind one small
// interface, so that the host's rules for streams, probes and problems are written once: linux/SystemCalls_LINUX.cpp
// holds the POSIX calls, win/SystemCalls_WIN.cpp the Win32 ones. A descriptor is the C runtime's on both (on
// Windows one over a HANDLE opened with every share mode, as the plug-in's own files are); a name is UTF-8 text,
// which Windows gets as the same UTF-16 name the plug-in's File makes of it. Every failure leaves its reason in
// errno, in POSIX's numbers, so that a message reads the same on both.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnhost::sys {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

enum class FileKind {
  kRegular,
  kFolder,
  kStream,       // a pipe, FIFO or socket: nothing to seek in
  kBlockDevice,  // a disk the plug-in may read as a file
  kDevice,       // a character device, a console
};

struct FileStatus {
  FileKind kind = FileKind::kRegular;
  std::uint64_t size = 0;
  // Which file it is, whatever names lead there: device and inode, or volume serial and file index.
  std::uint64_t volume = 0;
  std::uint64_t identity = 0;
};

// Following links; nothing (errno set) when the name leads nowhere.
std::optional<FileStatus> statusOf(const std::string& path);
std::optional<FileStatus> statusOf(int fd);

// -1 with errno on failure. For writing: an existing file is truncated, a missing one made (mode 0644 on
// Linux); `create` false opens what is there (a device, a FIFO) as it is.
int openForReading(const std::string& path);
int openForWriting(const std::string& path, bool create);
// A descriptor of its own for standard output, closed on its own.
int duplicateStandardOutput();
// 0, or the errno of a close that failed (a write that reached no disk can show only then).
int closeFile(int fd) noexcept;

// One call each; -1 with errno on failure (EINTR when a signal cut it short, EPIPE when a pipe's reader has
// gone), 0 at the end of the input.
long long readSome(int fd, void* bytes, std::size_t count);
long long readAt(int fd, void* bytes, std::size_t count, std::uint64_t offset);
long long writeSome(int fd, const void* bytes, std::size_t count);
// Up to count bytes of the file `from` at offset to `to` in one call where the kernel copies them itself;
// nothing (no call made) where it cannot, and the caller copies through a buffer.
std::optional<long long> sendFile(int to, int from, std::uint64_t offset, std::size_t count);

// Whether input waits at the stream within `milliseconds`, or it ended or failed (a read tells which).
bool readableSoon(int fd, int milliseconds);
// Whether fd is a pipe whose reader has gone already.
bool readerGone(int fd);
// A file read from start to end: the system may read ahead.
void adviseSequential(int fd);
bool isTerminal(int fd);

// Whether this process may write the file, or make and remove files in the folder.
bool mayWriteFile(const std::string& path);
bool mayWriteFolder(const std::string& path);
// The bytes a user may still write in the folder's file system, or nothing when it cannot be told.
std::optional<std::uint64_t> freeBytes(const std::string& folder);

// The file's bytes on stable storage, then the name of the file in the folder that holds it where the system
// needs that apart (POSIX's fsync of the folder). Nothing, or the errno of what failed.
std::optional<int> flushToStableStorage(const std::string& path);

// The full path that links lead to, or the path itself when it leads nowhere yet.
std::string finalTarget(const std::string& path);
// A new file beside `target`, named from it, to be renamed over it: its descriptor and name, or -1 with errno.
int makeReplacement(const std::string& target, std::string& name);
// The new file's permissions those of the file it replaces (or the user's default for a new one), then the
// rename over it; 0 or the errno of what failed. The replacement is left to the caller to remove on failure.
int keepPermissions(int fd, const std::string& target);
int renameOver(const std::string& replacement, const std::string& target);
void removeFile(const std::string& path) noexcept;

// The spool folders of standard streams: a new folder named `prefix` and six characters of its own (mode 0700 on
// Linux), or "" with errno; the names in a folder; whether a name is a folder of this user's, not a link to one;
// a folder and the files in it, removed without following a link out of it.
std::string makeUniqueFolder(const std::string& prefix);
std::vector<std::string> folderEntries(const std::string& folder);
bool isOwnFolder(const std::string& path);
void removeFolder(const std::string& path) noexcept;
// A file with no name in the folder, for a copy of standard input the plug-in reads, and the path it opens it by;
// -1 with errno. Only where the system has such files (Linux): elsewhere the copy is a named file in a spool
// folder of its own.
#if defined(_WIN32)
inline constexpr bool kUnnamedFiles = false;
#else
inline constexpr bool kUnnamedFiles = true;
#endif
int openUnnamedFile(const std::string& folder, std::string& path);

// This process's number, and whether a process of that number runs, whoever's.
long long processId();
bool processRuns(long long pid);

// The path the host hands the plug-in for a command-line name: the name itself on Linux; on Windows the full
// path, as an editor's file dialogs give it (Wine's ReplaceFileW fails on a relative name or one with forward
// slashes, and the plug-in would then replace the file without keeping its access list).
std::u16string pathForPlugIn(const std::string& path);

// The settings dialog's choice of a window: whether the user has named a display for windows (on Linux DISPLAY
// is set; on Windows there is always the desktop, and WindowPresenter::DisplayAvailable says whether this
// process may use it), and, in this platform's words, why no window or terminal dialog could be shown.
bool displayNamed();
std::string whyNoDisplay();
std::string whyNoTerminal();
// What auto adds when neither could be shown.
std::string whyNeitherDisplay();

// "No such file or directory", say: the C library's words for errno.
std::string errorText(int error);

}  // namespace varnhost::sys
