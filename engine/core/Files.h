#pragma once
// Files read and written whole, the careful way. A read takes only a regular file and at most a
// given size, so a device, a pipe, a folder or a huge file named by mistake is refused instead of
// hanging the process or filling its memory. An output is written beside its target under a
// temporary name and renamed into place once complete, so a run that is refused or dies leaves
// the file that was there as it was.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace engine {

// The whole regular file at `path`, at most `maxBytes` long. ArgumentError with what is wrong
// and no path ("cannot be opened: No such file or directory", "is a folder, not a file", "is not
// a regular file (a device, a pipe or a socket)", "is larger than the limit of 16 MiB", "cannot
// be read: ..."); the caller names the file.
std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// "16 MiB", "512 bytes": a size limit as messages and docs give it.
std::string describeBytes(std::size_t bytes);

// Whether `a` and `b` are one file: the same file on disk when both exist, else the same path
// once each is made absolute with its links resolved.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// `text` with control characters written as \xNN (a NUL as \0), for quoting names from data in
// a message that must reach its end.
std::string printable(std::string_view text);

// A file that replaces `target` only when complete: it is written under a temporary name in the
// target's folder, and commit() renames it into place. Until then, and for ever if commit() is
// not reached, the target keeps what it held; the destructor removes an uncommitted temporary
// file. A process killed meanwhile leaves the temporary file behind, never a half-written target.
// A link is followed (the file it names is replaced); a target that is a device, a pipe or a
// socket (/dev/null, /dev/stdout) cannot be replaced and is written to directly.
class ReplacementFile {
 public:
  // Makes the temporary file (the folder must exist). ArgumentError when it cannot be made.
  explicit ReplacementFile(std::filesystem::path target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  const std::filesystem::path& target() const { return target_; }
  // Where the contents go until commit(), for writers that take a path.
  const std::filesystem::path& temporaryPath() const { return temporary_; }
  // A stream on the temporary file, opened at the first call.
  std::ostream& stream();

  // Puts the temporary file in the target's place. ArgumentError when writing it failed or the
  // rename is refused (the target is then unchanged and the temporary file removed).
  void commit();
  bool committed() const { return committed_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path replaced_;   // the target, or the file its link names
  std::filesystem::path temporary_;  // the target itself when written directly
  std::ofstream stream_;
  bool direct_ = false;
  bool committed_ = false;
};

}  // namespace engine
