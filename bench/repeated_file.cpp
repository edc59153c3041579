/*
 * Builds a temporary file for benchmarks out of the whole pages of a source data file, either by
 * repeating the source pages in order up to a minimum size (Build) or by following a GrownFile
 * layout (BuildGrown). Both read the source into one buffer and hand Write two rules: which source
 * page each output position copies, and how that copy is patched. Write fills 1024-page chunks,
 * reseals any page whose checksum held before its patch, and writes each chunk out. The file sits
 * alone in a fresh folder under TMPDIR or /tmp, and destroying the object removes that folder.
 */
#include "bench/repeated_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "storage/page_checksum.h"
#include "storage/page_id.h"
#include "storage/read_only_file.h"

namespace tessaril::bench {
namespace {

// Where a page header stores the page's own number (32-bit, little-endian).
constexpr std::size_t kStoredPageNumberOffset = 32;
// Pages written per write call: 8 MiB.
constexpr std::uint64_t kChunkPages = 1024;
// Where a page header keeps its checksum.
constexpr std::size_t kProtectionFieldOffset = 60;

// Patches a page and, when its checksum held before, seals it again, so that
// a file grown from a healthy one is as healthy: its pages pass the checks
// the inventory pass and every read make.
void PatchSealed(const std::function<void(std::uint64_t, std::span<std::uint8_t>)>& patch,
                 std::uint64_t position, std::span<std::uint8_t> page) {
  // Protection is judged before the patch, because afterwards the stored checksum no longer
  // matches; only pages whose checksum was intact get a new one, so torn or unprotected source
  // pages are copied as they were.
  const ProtectionCheck before = CheckPageProtection(ByteView(page.data(), page.size()));
  patch(position, page);
  if (before.protection != PageProtection::kChecksum || !before.intact) return;
  const std::uint32_t checksum = ComputePageChecksum(ByteView(page.data(), page.size()));
  for (std::size_t i = 0; i < 4; ++i) {
    // The checksum is stored little-endian in bytes 60 to 63: byte i takes bits 8i to 8i+7.
    page[kProtectionFieldOffset + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
  }
}

void StorePageNumber(std::span<std::uint8_t> page, std::uint32_t number) {
  // A page too short to hold the four bytes is left unchanged.
  if (page.size() < kStoredPageNumberOffset + 4) return;
  for (std::size_t i = 0; i < 4; ++i) {
    page[kStoredPageNumberOffset + i] = static_cast<std::uint8_t>(number >> (8 * i));
  }
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop resumes at done; EINTR retries, while zero
  // or any other error gives false.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The whole pages of a file, in one buffer.
Result<std::vector<std::uint8_t>> ReadWholePages(const std::string& path) {
  Result<ReadOnlyFile> source = ReadOnlyFile::Open(path);
  if (!source) return Error{"cannot open " + path, source.failure().detail};
  // A trailing partial page is dropped: with the 8 KiB pages implied by 1024 pages per 8 MiB, a
  // 20000-byte file gives 2 pages and its last 3616 bytes are ignored.
  const std::uint64_t pageCount = source->size() / kPageSize;
  if (pageCount == 0) return Error{path + " holds no whole page"};
  std::vector<std::uint8_t> pages(static_cast<std::size_t>(pageCount * kPageSize));
  if (source->ReadAt(0, pages) != pages.size()) return Error{"cannot read " + path};
  return pages;
}

std::string TempRoot() {
  const char* dir = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

}  // namespace

Result<std::unique_ptr<RepeatedFile>> RepeatedFile::Build(const std::string& sourcePath,
                                                          std::uint64_t minBytes) {
  Result<std::vector<std::uint8_t>> source = ReadWholePages(sourcePath);
  if (!source) return source.failure();
  const std::uint64_t sourcePages = source->size() / kPageSize;
  // minBytes rounds up to whole pages, 1 GiB giving 131072 pages; position p copies source page p
  // % sourcePages and stores p as its page number, so each copy names its own place in the file.
  return Write(
      *source, (minBytes + kPageSize - 1) / kPageSize,
      [sourcePages](std::uint64_t position) { return position % sourcePages; },
      [](std::uint64_t position, std::span<std::uint8_t> page) {
        StorePageNumber(page, static_cast<std::uint32_t>(position));
      });
}

Result<std::unique_ptr<RepeatedFile>> RepeatedFile::BuildGrown(const std::string& sourcePath,
                                                               const testing::GrownFile& grown) {
  Result<std::vector<std::uint8_t>> source = ReadWholePages(sourcePath);
  if (!source) return source.failure();
  const std::uint64_t sourcePages = source->size() / kPageSize;
  // Every position is checked before writing starts, because Write indexes the source buffer
  // without bounds checks.
  for (std::uint64_t position = 0; position < grown.pageCount(); ++position) {
    if (grown.SourcePageAt(position) >= sourcePages) {
      return Error{"a grown chain names a page past the end of " + sourcePath};
    }
  }
  return Write(
      *source, grown.pageCount(),
      [&grown](std::uint64_t position) { return grown.SourcePageAt(position); },
      [&grown](std::uint64_t position, std::span<std::uint8_t> page) {
        grown.Patch(position, page);
      });
}

Result<std::unique_ptr<RepeatedFile>> RepeatedFile::Write(
    const std::vector<std::uint8_t>& source, std::uint64_t pageCount,
    const std::function<std::uint64_t(std::uint64_t)>& sourcePageAt,
    const std::function<void(std::uint64_t, std::span<std::uint8_t>)>& patch) {
  std::string folderTemplate = TempRoot() + "/tessaril-bench-XXXXXX";
  if (::mkdtemp(folderTemplate.data()) == nullptr) {
    return Error{"cannot make a folder under " + TempRoot(), std::strerror(errno)};
  }
  // From here on the folder goes with the object, whatever happens.
  std::unique_ptr<RepeatedFile> file(
      new RepeatedFile(folderTemplate, folderTemplate + "/repeated.mdf"));
  file->sourcePageCount_ = source.size() / kPageSize;
  file->pageCount_ = pageCount;
  // The check comes after the object exists, so this failure also removes the folder; positions
  // are stored as 32-bit page numbers.
  if (file->pageCount_ > UINT32_MAX) return Error{"the file asked for is too large"};

  // O_EXCL in a folder just made by mkdtemp means the file cannot already exist.
  const int fd = ::open(file->path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Error{"cannot create " + file->path_, std::strerror(errno)};
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kChunkPages * kPageSize));
  bool written = true;
  // The loop stops after the first failed write; the last chunk holds the remainder, e.g. 2500
  // pages go out as 1024, 1024 and 452.
  for (std::uint64_t first = 0; written && first < file->pageCount_; first += kChunkPages) {
    const std::uint64_t count = std::min(kChunkPages, file->pageCount_ - first);
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint64_t position = first + i;
      const auto from = static_cast<std::ptrdiff_t>(sourcePageAt(position) * kPageSize);
      const auto to = static_cast<std::ptrdiff_t>(i * kPageSize);
      std::copy(source.begin() + from, source.begin() + from + kPageSize, chunk.begin() + to);
      PatchSealed(patch, position,
                  std::span(chunk).subspan(static_cast<std::size_t>(to), kPageSize));
    }
    written = WriteAll(fd, std::span(chunk).first(static_cast<std::size_t>(count * kPageSize)));
  }
  // errno is saved before close, which could overwrite it.
  const int writeErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) return Error{"cannot write " + file->path_, std::strerror(writeErrno)};
  // size_ is set only once every byte is written and the file is closed.
  file->size_ = file->pageCount_ * kPageSize;
  return file;
}

RepeatedFile::~RepeatedFile() {
  std::error_code ignored;
  // The error_code form keeps the destructor from throwing; a failed removal is ignored.
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace tessaril::bench
