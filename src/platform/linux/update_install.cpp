/*
 * Replaces an installed executable with new bytes and reports failure as text rather than by
 * exception. The bytes go to a temporary file in the target's own folder, which gets its
 * permissions, is flushed and closed, and only then is renamed over the target. Until that rename
 * the target is untouched, and each earlier return lets the temporary file's destructor remove it.
 * An empty target means the running program, found through /proc.
 */
#include "platform/update_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace kelu::platform {
namespace {

std::string os_error(int e) { return std::string(std::strerror(e)) + " (os error " + std::to_string(e) + ")"; }

// Closes the descriptor and removes the temporary file unless it was renamed into place.
class TempFile {
 public:
  // mkstemp already creates the file here and writes the chosen name over the XXXXXX in `path_`.
  // open() only records whether that worked, and the destructor removes the file only once open()
  // has recorded it.
  explicit TempFile(std::string path) : path_(std::move(path)) { fd_ = ::mkstemp(path_.data()); }
  ~TempFile() {
    close();
    if (!kept_ && fd_opened()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  int fd() const { return fd_; }
  bool fd_opened() const { return opened_; }
  const std::string& path() const { return path_; }
  bool open() {
    opened_ = fd_ >= 0;
    return opened_;
  }
  int close() {
    if (fd_ < 0) return 0;
    int rc = ::close(fd_);
    // Cleared so that the destructor's own close() does nothing after an explicit one.
    fd_ = -1;
    return rc;
  }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool opened_ = false;
  bool kept_ = false;
};

}  // namespace

std::optional<std::filesystem::path> running_executable() {
  char buf[PATH_MAX] = {};
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return std::nullopt;
  std::string path(buf, static_cast<std::size_t>(n));
  // After an update has replaced the file, the link names the old inode as "(deleted)".
  constexpr std::string_view deleted = " (deleted)";
  // "/opt/kelu (deleted)" has 19 characters and loses the last 10, giving "/opt/kelu", so a second
  // update in the same run still finds its target.
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
    path.resize(path.size() - deleted.size());
  }
  return std::filesystem::path(path);
}

std::string update_platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

std::optional<std::string> install_update_package(const std::string& bytes, const std::filesystem::path& target_in) {
  std::filesystem::path target = target_in;
  if (target.empty()) {
    auto self = running_executable();
    if (!self) return std::string("the installed program cannot be found");
    target = *self;
  }
  struct stat st{};
  mode_t mode = 0755;
  // An existing target passes on its permission bits, and 0755 serves when there is none. Owner
  // read and execute are then added: 0644 becomes 0744.
  if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
  mode |= S_IRUSR | S_IXUSR;

  // Beside the target, so that the rename stays inside one file system.
  TempFile tmp((target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string());
  if (!tmp.open()) return "cannot write beside " + target.string() + ": " + os_error(errno);
  std::size_t off = 0;
  while (off < bytes.size()) {
    // write may take only part of the bytes, so `off` advances by what was accepted.
    ssize_t n = ::write(tmp.fd(), bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return "cannot write the new program: " + os_error(errno);
    }
    off += static_cast<std::size_t>(n);
  }
  if (::fchmod(tmp.fd(), mode) != 0) return "cannot make the new program executable: " + os_error(errno);
  // Flushed before the rename, so that after a crash the target's name does not lead to a
  // half-written program.
  if (::fsync(tmp.fd()) != 0) return "cannot write the new program: " + os_error(errno);
  if (tmp.close() != 0) return "cannot write the new program: " + os_error(errno);
  if (::rename(tmp.path().c_str(), target.c_str()) != 0) {
    return "cannot replace " + target.string() + ": " + os_error(errno);
  }
  // The temporary name no longer exists after the rename, so the destructor has nothing to remove.
  tmp.keep();
  // Flushes the folder entry as well. The new program is already in place, so a failure here is
  // not reported.
  int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

}  // namespace kelu::platform
