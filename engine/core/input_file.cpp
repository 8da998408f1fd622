/*
 * Reads a whole regular file into a string through POSIX calls, refusing before the first read
 * whatever fstat shows to be of another kind or too large. The read loop then counts the bytes
 * itself, so a file that grows meanwhile still meets the limit. A failure returns false with
 * `text` empty and the reason in `problem`.
 */
#include "engine/core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace gf::engine {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// MiB only when it divides evenly: 67108864 gives "64 MiB", 1000 gives "1000 bytes".
std::string SizeText(size_t bytes) {
  if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every return path; the negative value of a failed open is skipped.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

bool ReadInputFile(const std::string& path, std::string& text, std::string& problem, size_t maxBytes) {
  text.clear();
  // Non-blocking, so opening a pipe with no writer cannot hang the game; the checks below refuse it.
  FileDescriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) {
    problem = errno == ENOENT ? "no such file" : std::string("cannot open it: ") + std::strerror(errno);
    return false;
  }
  struct stat info {};
  // Asks the open descriptor, not the path, so the checks hold for the very file that is read.
  if (fstat(file.fd, &info) != 0) {
    problem = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    problem = std::string("not a regular file (") + KindOf(info.st_mode) + ")";
    return false;
  }
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    problem = "larger than the " + SizeText(maxBytes) + " limit of input files";
    return false;
  }
  // Reads to the end rather than trusting st_size (the file may change while it is read), but never
  // past the limit.
  text.resize(static_cast<size_t>(info.st_size));
  size_t got = 0;
  for (;;) {
    // A full buffer does not prove the end, so it grows for another read. The one byte allowed
    // past maxBytes tells a file over the limit from one exactly at it.
    if (got == text.size()) {
      if (text.size() > maxBytes) break;
      text.resize(std::min(maxBytes + 1, text.size() + 4096));
    }
    const ssize_t n = read(file.fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::string("cannot read it: ") + std::strerror(errno);
      text.clear();
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > maxBytes) {
    problem = "larger than the " + SizeText(maxBytes) + " limit of input files";
    text.clear();
    return false;
  }
  text.resize(got);
  return true;
}

}  // namespace gf::engine
