#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Errors.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string reason(int error) {
  return std::strerror(error);
}

}  // namespace

std::string describeBytes(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kKiB = std::size_t{1} << 10;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string readRegularFile(const fs::path& path, std::size_t maxBytes) {
  // Not blocking: opening a pipe without a writer would otherwise wait for one for ever. Regular
  // files ignore the flag.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) throw ArgumentError("cannot be opened: " + reason(errno));
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) throw ArgumentError("cannot be read: " + reason(errno));
  if (S_ISDIR(info.st_mode)) throw ArgumentError("is a folder, not a file");
  if (!S_ISREG(info.st_mode))
    throw ArgumentError("is not a regular file (a device, a pipe or a socket)");
  const std::string tooLarge = "is larger than the limit of " + describeBytes(maxBytes);
  if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) > maxBytes)
    throw ArgumentError(tooLarge);
  // The size may change while reading: read until the end, never past the limit.
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (bytes.size() > maxBytes) throw ArgumentError(tooLarge);
      bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
    }
    const ssize_t n = ::read(file.fd, bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ArgumentError("cannot be read: " + reason(errno));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > maxBytes) throw ArgumentError(tooLarge);
  bytes.resize(used);
  return bytes;
}

bool sameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  const fs::path ra = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path rb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return ra == rb;
}

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0) {
      out += "\\0";
    } else if (u < 0x20 || u == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

ReplacementFile::ReplacementFile(fs::path target) : target_(std::move(target)) {
  std::error_code ec;
  // A device, a pipe or a socket is written to as it is: it cannot be replaced, and must not
  // be (a file renamed over /dev/null would take its place).
  const fs::file_status status = fs::status(target_, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    if (fs::is_directory(status))
      throw ArgumentError("cannot write '" + printable(target_.string()) + "': it is a folder");
    temporary_ = target_;
    direct_ = true;
    return;
  }
  // Through a link to the file it names, which is what gets replaced.
  replaced_ = target_;
  std::error_code link;
  if (fs::exists(status) && fs::is_symlink(fs::symlink_status(target_, link)))
    if (fs::path real = fs::canonical(target_, link); !link) replaced_ = std::move(real);
  static std::atomic<unsigned> counter{0};
  const fs::path folder = replaced_.has_parent_path() ? replaced_.parent_path() : fs::path(".");
  const std::string name = replaced_.filename().string();
  // Hidden, and unique to this process and file; O_EXCL refuses a name that is already taken
  // (a leftover, or a link planted there), so nothing but our own new file is ever written.
  for (int attempt = 0;; ++attempt) {
    temporary_ = folder / ("." + name + ".partial-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter.fetch_add(1)));
    const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return;
    }
    if (errno != EEXIST || attempt >= 100) {
      const std::string why = reason(errno);
      temporary_.clear();
      throw ArgumentError("cannot write '" + printable(target_.string()) + "': " + why);
    }
  }
}

ReplacementFile::~ReplacementFile() {
  if (committed_ || direct_ || temporary_.empty()) return;
  stream_.close();
  std::error_code ec;
  fs::remove(temporary_, ec);
}

std::ostream& ReplacementFile::stream() {
  if (!stream_.is_open())
    stream_.open(temporary_, direct_ ? std::ios::binary : std::ios::binary | std::ios::trunc);
  return stream_;
}

void ReplacementFile::commit() {
  if (committed_) return;
  const std::string what = "cannot write '" + printable(target_.string()) + "'";
  if (stream_.is_open()) {
    stream_.flush();
    const bool good = static_cast<bool>(stream_);
    stream_.close();
    if (!good || stream_.fail()) throw ArgumentError(what + ": writing it failed");
  }
  if (!direct_ && std::rename(temporary_.c_str(), replaced_.c_str()) != 0)
    throw ArgumentError(what + ": " + reason(errno));
  committed_ = true;
}

}  // namespace engine
