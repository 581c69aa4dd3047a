/*
 * Reads, writes, appends to and removes files through POSIX descriptors and turns each failure
 * into an empty optional, false or a message. Fd owns the descriptor for the length of a call, and
 * both writing functions send their data through write_all and then close explicitly to learn
 * whether that worked too. No state is kept between calls.
 */
#include "platform/files.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelu::platform {

namespace {

// Sole owner of a descriptor. Copying is disabled because two owners would close the same number
// twice, and it may belong to another file by then.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes early to report the result, which the destructor cannot do. The field is cleared first,
  // so the destructor does not close the descriptor again.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// One write may take only part of the data, so the loop continues from what was accepted and
// repeats calls interrupted by a signal. On false, some of the text may already be in the file.
bool write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The file system's text for an error number: the system message, " (os error N)".
std::string os_error_text(int error_number) {
  char buf[256];
  // The GNU strerror_r returns the message (maybe not in buf).
  const char* message = ::strerror_r(error_number, buf, sizeof buf);
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                           text.back() == '\t')) {
    text.pop_back();
  }
  // For ENOENT this gives "No such file or directory (os error 2)".
  return text + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  std::string text;
  struct stat st {};
  // The size only saves reallocations. The loop below reads to the end, so a file that grows or
  // reports size 0 is still read in full.
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0)
    text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;  // EISDIR for a folder
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

bool write_whole_file(const std::filesystem::path& path, std::string_view text) {
  // Opening already discards the old content, so after a failed write the file can be empty or
  // incomplete.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return false;
  const bool written = write_all(fd.get(), text);
  // close stands first so that it runs even when the write failed; it can also report a write
  // error that surfaced late.
  return fd.close() && written;
}

bool append_to_file(const std::filesystem::path& path, std::string_view text) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (fd.get() < 0) return false;
  const bool written = write_all(fd.get(), text);
  return fd.close() && written;
}

std::optional<std::uint64_t> file_size(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool create_parent_folders(const std::filesystem::path& file) {
  // A bare file name lies in the current folder, so there is nothing to create.
  if (!file.has_parent_path()) return true;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // The answer comes from checking the folder, since create_directories also returns false when it
  // already existed.
  return std::filesystem::is_directory(file.parent_path(), ec);
}

std::optional<std::string> remove_file(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;  // no file: nothing to remove
  // unlink, never a folder removal: a folder at the path is an error, not something to delete.
  if (::unlink(path.c_str()) != 0) return os_error_text(errno);
  return std::nullopt;
}

}  // namespace kelu::platform
