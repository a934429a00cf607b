#include "engine/base/file_mapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

#include "engine/base/bus_error_guard.h"

namespace vx {

bool FileMapping::map(int handle) {
  drop();
  struct stat status;
  if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (status.st_size <= 0 || static_cast<uint64_t>(status.st_size) > SIZE_MAX) return false;
  // Without the guard a file cut short would end the program on a copy.
  if (!install_bus_error_handler()) return false;
  const std::size_t length = static_cast<std::size_t>(status.st_size);
  void* const base = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, handle, 0);
  if (base == MAP_FAILED) return false;
  base_ = static_cast<const char*>(base);
  length_ = length;
  return true;
}

void FileMapping::drop() {
  if (base_ == nullptr) return;
  ::munmap(const_cast<char*>(base_), length_);
  base_ = nullptr;
  length_ = 0;
}

namespace {

// How far past a range the proof that the file reaches it is looked for;
// zero bytes that run further are rare, and a read call settles them.
constexpr std::size_t proof_reach = 256;

struct CopyWork {
  const char* source;
  char* target;
  std::size_t count;
  const char* proof_end;  // the proof is looked for in [source + count - 1, proof_end)
  bool proven;
};

// Whether the file still reaches the last byte of a copied range: a non-zero byte at or after
// it, before proof_end, shows it does.
bool proven(const char* last, const char* proof_end) {
  for (const char* byte = last; byte < proof_end; ++byte) {
    if (*byte != 0) return true;
  }
  return false;
}

void copy_and_prove(void* state) {
  CopyWork& work = *static_cast<CopyWork*>(state);
  std::memcpy(work.target, work.source, work.count);
  work.proven = proven(work.source + work.count - 1, work.proof_end);
}

struct CopyEachWork {
  const char* base;
  std::size_t mapped;
  const int64_t* offsets;
  std::size_t count;
  std::size_t length;
  char* target;
  std::size_t done;  // kept in memory after each range, for a fault to find
};

// How many ranges ahead of the one being copied the processor is asked to load: scattered
// ranges then wait for memory together rather than one after the other.
constexpr std::size_t copy_ahead = 8;

// Copies count bytes in steps of 32, the last step ending on the range's end: no call, and so
// few instructions that the processor keeps more of the scattered ranges in flight at once.
inline void copy_in_steps(char* target, const char* source, std::size_t count) {
  if (count < 32) {
    std::memcpy(target, source, count);
    return;
  }
  for (std::size_t at = 0; at + 32 < count; at += 32) std::memcpy(target + at, source + at, 32);
  std::memcpy(target + count - 32, source + count - 32, 32);
}

void copy_and_prove_each(void* state) {
  CopyEachWork& work = *static_cast<CopyEachWork*>(state);
  for (std::size_t i = 0; i < work.count; ++i) {
    if (i + copy_ahead < work.count) {
      const char* ahead = work.base + work.offsets[i + copy_ahead];
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + work.length - 1);
    }
    const auto offset = static_cast<std::size_t>(work.offsets[i]);
    const std::size_t end = offset + work.length;
    copy_in_steps(work.target + i * work.length, work.base + offset, work.length);
    const std::size_t proof_end = end + proof_reach < work.mapped ? end + proof_reach : work.mapped;
    if (!proven(work.base + end - 1, work.base + proof_end)) return;
    work.done = i + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
}

std::size_t page_size() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

struct TouchWork {
  const char* start;
  std::size_t length;
  unsigned sum;  // of the bytes read, so that the reads are made
};

// The system maps the cached pages of a 64 KB window around a page it is asked for.
constexpr std::size_t fault_window = 64 * 1024;

void touch_every_window(void* state) {
  TouchWork& work = *static_cast<TouchWork*>(state);
  const volatile char* bytes = work.start;
  for (std::size_t at = 0; at < work.length; at += fault_window)
    work.sum += static_cast<unsigned char>(bytes[at]);
}

}  // namespace

bool FileMapping::share_pages(int share, int shares, std::size_t& first, std::size_t& end) const {
  if (base_ == nullptr || shares <= 0 || share < 0 || share >= shares) return false;
  const std::size_t pages = (length_ + page_size() - 1) / page_size();
  first = pages * static_cast<std::size_t>(share) / static_cast<std::size_t>(shares);
  end = pages * static_cast<std::size_t>(share + 1) / static_cast<std::size_t>(shares);
  return end > first;
}

void FileMapping::map_in_share(int share, int shares) const {
  std::size_t first = 0;
  std::size_t end = 0;
  if (!share_pages(share, shares, first, end)) return;
  TouchWork work{base_ + first * page_size(), std::min(length_, end * page_size()) - first * page_size(), 0};
  run_guarded(touch_every_window, &work);
}

void FileMapping::let_go_share(int share, int shares) const {
  std::size_t first = 0;
  std::size_t end = 0;
  if (share_pages(share, shares, first, end))
    ::madvise(const_cast<char*>(base_) + first * page_size(), (end - first) * page_size(), MADV_DONTNEED);
}

std::size_t FileMapping::copy_out_each(const int64_t* offsets, std::size_t count, std::size_t length,
                                       char* target, Copy& stopped) const {
  CopyEachWork work{base_, length_, offsets, count, length, target, 0};
  const bool finished = run_guarded(copy_and_prove_each, &work);
  stopped = !finished ? Copy::cut_short : work.done < count ? Copy::needs_read_call : Copy::done;
  return work.done;
}

FileMapping::Copy FileMapping::copy_out(int64_t offset, char* target, std::size_t count) const {
  const std::size_t end = static_cast<std::size_t>(offset) + count;
  const std::size_t proof_end = end + proof_reach < length_ ? end + proof_reach : length_;
  CopyWork work{base_ + offset, target, count, base_ + proof_end, false};
  if (!run_guarded(copy_and_prove, &work)) return Copy::cut_short;
  return work.proven ? Copy::done : Copy::needs_read_call;
}

}  // namespace vx
