/*
 * Files each page of a data file into the inventory under the allocation unit its header names,
 * and maps a whole file by reading its positions front to back. MapFilePages splits the positions
 * into block-aligned parts: the calling thread maps the first part straight into the caller's
 * inventory and alone reports progress, while each later part fills its own inventory and result
 * on a worker thread. After every thread joins, the later parts are appended in file order, so the
 * lists equal those of one pass. Holes of sparse files count as zero pages without being read, and
 * a page lying where its header says has its checksum or torn bits checked.
 */
#include "storage/page_inventory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <thread>

#include "storage/page_checksum.h"
#include "storage/page_header.h"
#include "storage/sequential_pages.h"

namespace tessaril {
namespace {

// Object ids filed as base system tables when mapping the primary file; 2187 is in this list only,
// so a secondary file files such a page as data alone.
constexpr std::array<std::int32_t, 22> kPrimarySystemIds = {
    1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 20, 21, 34, 41, 50, 53, 54, 55, 60, 74, 99, 2187};
constexpr std::array<std::int32_t, 13> kSecondarySystemIds = {3,  4,  5,  7,  8,  13, 34,
                                                              41, 50, 54, 55, 60, 74};

// Header offsets of the fields the inventory reads.
constexpr std::size_t kPageTypeOffset = 1;
constexpr std::size_t kIndexIdOffset = 6;
constexpr std::size_t kObjectIdOffset = 24;
constexpr std::size_t kPageNumberOffset = 32;
constexpr std::size_t kFileIdOffset = 36;

bool Contains(std::span<const std::int32_t> ids, std::int32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Total entries over all lists of a map keyed by object or unit.
std::size_t CountEntries(const auto& map) {
  std::size_t n = 0;
  for (const auto& [key, list] : map) n += list.size();
  return n;
}

}  // namespace

std::span<const std::int32_t> PrimarySystemObjectIds() { return kPrimarySystemIds; }
std::span<const std::int32_t> SecondarySystemObjectIds() { return kSecondarySystemIds; }

InventoryHeader ReadInventoryHeader(ByteView page) {
  InventoryHeader h;
  h.pageType = page.At(kPageTypeOffset);
  h.indexId = LoadU16(page, kIndexIdOffset);
  h.objectId = static_cast<std::int32_t>(LoadU32(page, kObjectIdOffset));
  h.fileId = LoadU16(page, kFileIdOffset);
  h.pageNumber = LoadU32(page, kPageNumberOffset);
  return h;
}

bool PageInventory::File(std::uint16_t fileId, std::uint32_t position, const InventoryHeader& h,
                         const Filing& filing) {
  // The entry records the position the page was read at, not the page number stored in its header,
  // and the caller's file id unless that is 0.
  const PageEntry entry{fileId == 0 ? h.fileId : fileId, position,
                        PackPageType(h.pageType, h.indexId)};
  bool system = false;
  // Only index ids below 256 make a system page, so a user unit with header object id 34 and index
  // id 256 goes to dataPages alone; a system data page lands in both maps.
  if (h.indexId < kFirstUserIndexId && Contains(filing.systemObjectIds, h.objectId)) {
    systemPages[h.objectId].push_back(entry);
    system = true;
  }
  // Pages with object id 0 or below file no data or IAM entry; all-zero pages end up filed
  // nowhere.
  if (h.objectId > 0) {
    const std::uint64_t unit = AllocationUnitId(static_cast<std::uint32_t>(h.objectId), h.indexId);
    if (h.pageType == kDataPageType) {
      dataPages[unit].push_back(entry);
    } else if (h.pageType == kIamPageType && filing.fileIamPages) {
      iamPages[unit].push_back(entry);
    }
  }
  return system;
}

// Walks every unit, so the result is in ascending unit id order.
PageList PageInventory::DataPagesOfObject(std::int32_t objectId) const {
  PageList pages;
  for (const auto& [unit, list] : dataPages) {
    if (UnitObjectId(unit) == static_cast<std::uint32_t>(objectId)) {
      pages.insert(pages.end(), list.begin(), list.end());
    }
  }
  return pages;
}

std::size_t PageInventory::systemPageCount() const { return CountEntries(systemPages); }

std::size_t PageInventory::entryCount() const {
  return CountEntries(systemPages) + CountEntries(dataPages) + CountEntries(iamPages);
}

void PageInventory::ShrinkToFit() {
  for (auto& [id, list] : systemPages) list.shrink_to_fit();
  for (auto& [unit, list] : dataPages) list.shrink_to_fit();
  for (auto& [unit, list] : iamPages) list.shrink_to_fit();
}

void PageInventory::Clear() {
  keyedByObjectOnly = false;
  systemPages.clear();
  dataPages.clear();
  iamPages.clear();
}

namespace {

// How many whole pages from position on lie in a hole of the file (up to
// position last, inclusive); 0 when data is there or the system cannot say.
std::uint64_t HolePagesAt(const ReadOnlyFile& file, std::uint64_t dataOffset,
                          std::uint64_t position, std::uint64_t last) {
  // Example with data offset 0 and 8192-byte pages: position 64 starts at 524288; if the next data
  // is 700 pages further on, 700 is returned, capped by the pages left up to last.
  const std::uint64_t start = dataOffset + position * kPageSize;
  const std::optional<std::uint64_t> data = file.NextDataOffset(start);
  if (!data || *data <= start) return 0;
  // Pages past the end of the file read as zeros too.
  const std::uint64_t pages =
      *data >= file.size() ? last + 1 - position : (*data - start) / kPageSize;
  return std::min(pages, last + 1 - position);
}

// A file smaller than two of these is mapped on the calling thread alone.
constexpr std::uint64_t kMinPartPages = 512;  // 4 MiB

// The pages done by all parts of a mapping. Only the calling thread's part
// reports them, about once a hundredth of the file.
class MappingProgress {
 public:
  MappingProgress(ProgressSink& sink, std::uint64_t pageCount)
      : sink_(sink), step_(ProgressStepper(sink, pageCount).step()) {}

  void Add(std::uint64_t pages, bool reports) {
    // fetch_add gives the total before this add, so pages is added back to get the sum over all
    // parts.
    const std::uint64_t total = done_.fetch_add(pages, std::memory_order_relaxed) + pages;
    // Reports only on crossing a step: step 100, reported 250, total 310 gives 3 > 2, so it
    // reports.
    if (reports && total / step_ > reported_ / step_) {
      reported_ = total;
      sink_.ProgressPos(total);
    }
  }

 private:
  std::atomic<std::uint64_t> done_{0};
  ProgressSink& sink_;
  std::uint64_t step_;
  std::uint64_t reported_ = 0;  // by the reporting part alone
};

// Maps positions first..last (first a multiple of the block size) into
// inventory and result, as a front-to-back pass over them would.
void MapPart(const ReadOnlyFile& file, std::uint64_t dataOffset, std::uint64_t first,
             std::uint64_t last, std::uint16_t fileId, const PageInventory::Filing& filing,
             PageInventory& inventory, MappingResult& result, MappingProgress& progress,
             bool reports, const StopFlag& stop) {
  SequentialPages pages(file, dataOffset, first, last);
  // Pages before counted are already in progress; the remainder is added at the end, also after a
  // stop.
  std::uint64_t counted = first;  // the pages before it are in progress
  std::uint64_t i = first;
  for (; i <= last; ++i) {
    if (stop.requested()) {
      result.stopped = true;
      break;
    }
    // Holes are looked for only on block boundaries, which is why each part must start on one: it
    // then checks the same positions a single pass would.
    if (i % SequentialPages::kPagesPerBlock == 0) {
      progress.Add(i - counted, reports);
      counted = i;
      // Whole pages inside a hole of a sparse file read as zeros, which file
      // nothing: they are counted as empty pages, not read.
      const std::uint64_t holePages = HolePagesAt(file, dataOffset, i, last);
      if (holePages > 0) {
        result.pageTypeCounts[0] += holePages;
        // The loop's ++i then lands on the first page after the hole, and SkipTo keeps the reader
        // at that same page.
        i += holePages - 1;
        pages.SkipTo(i + 1);
        continue;
      }
    }
    const ByteView page = pages.Next();
    const InventoryHeader h = ReadInventoryHeader(page);
    ++result.pageTypeCounts[h.pageType];
    // Only a page whose stored number matches its position is checked, so a page that is out of
    // place is not reported.
    if (h.pageNumber == i && !CheckPageProtection(page).intact) {
      inventory.protectionFailures.push_back(
          {fileId == 0 ? h.fileId : fileId, static_cast<std::int32_t>(i)});
    }
    if (inventory.File(fileId, static_cast<std::uint32_t>(i), h, filing)) ++result.systemPages;
    // The first id in this part's order; AppendPart keeps the earliest part's id.
    if (result.firstSecondaryFileId == 0 && NamesSecondaryFile(h)) {
      result.firstSecondaryFileId = h.fileId;
    }
  }
  progress.Add(i - counted, reports);
}

// An empty target list takes the source list by move, leaving the source moved-from; otherwise the
// source is appended behind.
template <class Map>
void AppendLists(Map& to, Map& from) {
  for (auto& [key, list] : from) {
    auto& kept = to[key];
    if (kept.empty()) {
      kept = std::move(list);
    } else {
      kept.insert(kept.end(), list.begin(), list.end());
    }
  }
}

// Adds a later part of the file to what the parts before it gave.
void AppendPart(PageInventory& inventory, MappingResult& result, PageInventory& part,
                const MappingResult& partResult) {
  AppendLists(inventory.systemPages, part.systemPages);
  AppendLists(inventory.dataPages, part.dataPages);
  AppendLists(inventory.iamPages, part.iamPages);
  inventory.protectionFailures.insert(inventory.protectionFailures.end(),
                                      part.protectionFailures.begin(),
                                      part.protectionFailures.end());
  result.systemPages += partResult.systemPages;
  for (std::size_t t = 0; t < result.pageTypeCounts.size(); ++t) {
    result.pageTypeCounts[t] += partResult.pageTypeCounts[t];
  }
  if (result.firstSecondaryFileId == 0) result.firstSecondaryFileId = partResult.firstSecondaryFileId;
  result.stopped = result.stopped || partResult.stopped;
}

}  // namespace

MappingResult MapFilePages(const ReadOnlyFile& file, std::uint64_t dataOffset,
                           std::uint64_t pageCount, std::uint16_t fileId,
                           const PageInventory::Filing& filing, PageInventory& inventory,
                           ProgressSink& progress, const StopFlag& stop, unsigned threads) {
  // Positions run from 0 to pageCount inclusive, so the partial page after the last whole one is
  // read too.
  const std::uint64_t positions = pageCount + 1;
  // Example: 2000 positions with 8 threads give 2000 / 512 = 3 parts; under 1024 positions always
  // give 1 part.
  const std::uint64_t parts =
      std::clamp<std::uint64_t>(positions / kMinPartPages, 1, std::max(threads, 1u));
  // Parts start on block boundaries, as the hole checks of one pass do.
  const std::uint64_t block = SequentialPages::kPagesPerBlock;
  // Each part's size is rounded up to a multiple of the block size, so every later part starts on
  // a block boundary.
  const std::uint64_t partPages = (positions / parts + block - 1) / block * block;

  MappingProgress shared(progress, pageCount);
  file.AdviseSequential();

  struct Part {
    PageInventory inventory;
    MappingResult result;
    std::exception_ptr failure;
  };
  std::vector<Part> later(static_cast<std::size_t>(parts - 1));
  std::vector<std::thread> workers;
  workers.reserve(later.size());
  for (std::size_t k = 0; k < later.size(); ++k) {
    const std::uint64_t first = (k + 1) * partPages;
    const std::uint64_t last = std::min(pageCount, first + partPages - 1);
    // Rounding up can leave the final parts starting past pageCount; their slots stay empty and
    // append nothing.
    if (first > pageCount) break;
    // Each worker writes only its own later[k]; the shared progress is atomic apart from
    // reported_, which only the first part touches.
    workers.emplace_back([&, first, last, k] {
      try {
        MapPart(file, dataOffset, first, last, fileId, filing, later[k].inventory,
                later[k].result, shared, false, stop);
      } catch (...) {
        later[k].failure = std::current_exception();
      }
    });
  }
  MappingResult result;
  std::exception_ptr failure;
  try {
    MapPart(file, dataOffset, 0, std::min(pageCount, partPages - 1), fileId, filing, inventory,
            result, shared, true, stop);
  } catch (...) {
    failure = std::current_exception();
  }
  // All workers are joined before any rethrow, since they refer to locals of this function.
  for (std::thread& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);
  // Parts are appended in k order, keeping lists in file order; the first part's failure is
  // rethrown before any worker's.
  for (Part& part : later) {
    if (part.failure) std::rethrow_exception(part.failure);
    AppendPart(inventory, result, part.inventory, part.result);
  }
  // Reports the end position whether or not the last step boundary was crossed.
  progress.ProgressPos(pageCount);
  return result;
}

}  // namespace tessaril
