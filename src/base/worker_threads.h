// How many threads a long pass over a file spreads its work over.
#pragma once

#include <algorithm>
#include <thread>

namespace tessaril {

// One per core, at most kMaxWorkerThreads: past that the passes wait on
// memory and the disk, not on decoding.
inline constexpr unsigned kMaxWorkerThreads = 8;
inline unsigned DefaultWorkerThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkerThreads);
}

}  // namespace tessaril
