/*
 * Writes output files through a temporary sibling that is renamed onto the target, and refuses any
 * target that is a data or log file of the database being read. ProtectedFiles holds the given
 * data file plus every .mdf, .ndf and .ldf file in its folder; Check compares a target with each
 * by device and inode where both exist, else by resolved path. OutputFile::Begin runs that check,
 * reserves a uniquely named empty temporary, and either Commit renames it onto the target or the
 * destructor deletes it. WriteOutputFile runs that sequence for one buffer.
 */
#include "base/output_file.h"

#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdint>
#include <ctime>

namespace tessaril {
namespace {

namespace fs = std::filesystem;

bool IsDataOrLogFile(const fs::path& path) {
  const std::string ext = path.extension().string();
  for (const char* known : {".mdf", ".ndf", ".ldf"}) {
    // The comparison ignores case, so .MDF matches too.
    if (strcasecmp(ext.c_str(), known) == 0) return true;
  }
  return false;
}

std::string Resolved(const std::string& path) {
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
  // On any error the path is kept as given, so the comparison falls back to the literal strings.
  return ec ? path : resolved.string();
}

// What a target path names now: a file, or (ENOENT with its folder there)
// no file at all, which cannot be a file that exists; resolving the paths
// would only show that again, at a dozen system calls a path.
struct TargetState {
  bool exists = false;
  bool absent = false;
  struct stat status {};
};

TargetState StateOf(const std::string& target) {
  TargetState state;
  // errno is only read when stat failed.
  state.exists = ::stat(target.c_str(), &state.status) == 0;
  if (!state.exists && errno == ENOENT) {
    const fs::path folder = fs::path(target).parent_path();
    struct stat folderStatus {};
    // absent needs the folder to exist; a missing folder or any other stat error leaves both flags
    // false, so SameFile compares resolved paths.
    state.absent = ::stat(folder.empty() ? "." : folder.c_str(), &folderStatus) == 0 &&
                   S_ISDIR(folderStatus.st_mode);
  }
  return state;
}

bool SameFile(const std::string& target, const TargetState& state, const std::string& kept) {
  struct stat sk {};
  const bool keptExists = ::stat(kept.c_str(), &sk) == 0;
  if (state.exists && keptExists) {
    // Matching device and inode catch hard links and different spellings of the same file.
    return state.status.st_dev == sk.st_dev && state.status.st_ino == sk.st_ino;
  }
  // A missing target cannot be a file that exists, so no path resolving is needed.
  if (state.absent && keptExists) return false;
  return Resolved(target) == Resolved(kept);
}

// Only needs to differ between attempts and from other writers' names; the
// kernel's random source costs one system call, where std::random_device
// opens and probes a device each time.
unsigned RandomNumber() {
  unsigned value = 0;
  // When getrandom fails or would block, the stack address and clock are mixed instead; O_EXCL in
  // Begin still rejects a name already taken.
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value) {
    value = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&value)) ^
            static_cast<unsigned>(std::clock());
  }
  return value;
}

}  // namespace

void ProtectedFiles::AddDataFile(const std::string& path) {
  paths_.push_back(path);
  std::error_code ec;
  const fs::path folder = fs::absolute(path, ec).parent_path();
  // A listing error ends the scan quietly; the data file itself is already in the list, even if
  // the scan adds it again.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsDataOrLogFile(it->path())) paths_.push_back(it->path().string());
  }
}

Status ProtectedFiles::Check(const std::string& target) const {
  const TargetState state = StateOf(target);
  for (const std::string& path : paths_) {
    if (SameFile(target, state, path)) {
      return Error{"refusing to write " + target + ": it is " + path +
                   ", a data or log file of the database being read"};
    }
  }
  return {};
}

Result<OutputFile> OutputFile::Begin(const std::string& target,
                                     const ProtectedFiles& protectedFiles) {
  if (Status allowed = protectedFiles.Check(target); !allowed) return allowed.failure();
  const int pid = static_cast<int>(::getpid());
  // Names look like target.partial-<pid>-<eight hex digits>; EEXIST retries with a new number, any
  // other error fails at once, and 16 collisions give up.
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".partial-%d-%08x", pid, RandomNumber());
    const std::string temporary = target + suffix;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return OutputFile(target, temporary);
    }
    if (errno != EEXIST) return Error{"cannot write " + target, std::strerror(errno)};
  }
  return Error{"cannot write " + target, "no free temporary name beside it"};
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      done_(other.done_) {
  // Marking the source done keeps its destructor from deleting the temporary the new object now
  // owns.
  other.done_ = true;
}

OutputFile::~OutputFile() {
  if (!done_) std::remove(temporary_.c_str());
}

Status OutputFile::Commit() {
  // done_ is set first so the destructor never removes the file again; on a failed rename the
  // temporary is removed here instead.
  done_ = true;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    // The reason is taken before remove can change errno.
    const std::string reason = std::strerror(errno);
    std::remove(temporary_.c_str());
    return Error{"cannot write " + target_, reason};
  }
  return {};
}

Status WriteOutputFile(const std::string& target, const ProtectedFiles& protectedFiles,
                       const void* data, std::size_t size) {
  Result<OutputFile> out = OutputFile::Begin(target, protectedFiles);
  if (!out) return out.failure();
  std::FILE* file = std::fopen(out->temporaryPath().c_str(), "wb");
  if (file == nullptr) return Error{"cannot write " + target, std::strerror(errno)};
  const bool written = std::fwrite(data, 1, size, file) == size;
  // errno is captured right after fwrite, before fclose can overwrite it; when the write succeeded
  // but fclose failed, fclose's errno is reported.
  const int error = errno;
  if (std::fclose(file) != 0 || !written) {
    return Error{"cannot write " + target, std::strerror(written ? errno : error)};
  }
  // On any earlier return, the destructor of out deletes the temporary, leaving the target
  // untouched.
  return out->Commit();
}

}  // namespace tessaril
