#pragma once
// Shared by the fuzz targets: quiet loaders while fuzzing, and a file in memory for the loaders that
// read by path.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace gf::engine::fuzz {

// While the fuzz script runs a target, the loaders' one-line errors (millions of them) go nowhere;
// sanitizer reports still reach their log file (ASAN_OPTIONS=log_path) and crashes are saved.
class QuietStderr {
 public:
  QuietStderr() {
    static const bool quiet = std::getenv("GF_FUZZ_QUIET") != nullptr;
    if (!quiet) return;
    saved_ = dup(2);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(devNull, 2);
    close(devNull);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// A regular file in memory whose contents are the fuzz input, named by an absolute path, so a
// loader that reads by path reads it without touching the disk.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("gf-fuzz-input", MFD_CLOEXEC)) {
    if (fd_ < 0) std::abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  void Set(const uint8_t* data, size_t size) {
    if (ftruncate(fd_, 0) != 0) std::abort();
    for (size_t done = 0; done < size;) {
      const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
  }
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

}  // namespace gf::engine::fuzz
