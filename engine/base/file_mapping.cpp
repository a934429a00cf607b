#include "engine/base/file_mapping.h"

#include <sys/mman.h>
#include <sys/stat.h>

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

void copy_and_prove(void* state) {
  CopyWork& work = *static_cast<CopyWork*>(state);
  std::memcpy(work.target, work.source, work.count);
  for (const char* byte = work.source + work.count - 1; byte < work.proof_end; ++byte) {
    if (*byte != 0) {
      work.proven = true;
      return;
    }
  }
}

}  // namespace

FileMapping::Copy FileMapping::copy_out(int64_t offset, char* target, std::size_t count) const {
  const std::size_t end = static_cast<std::size_t>(offset) + count;
  const std::size_t proof_end = end + proof_reach < length_ ? end + proof_reach : length_;
  CopyWork work{base_ + offset, target, count, base_ + proof_end, false};
  if (!run_guarded(copy_and_prove, &work)) return Copy::cut_short;
  return work.proven ? Copy::done : Copy::needs_read_call;
}

}  // namespace vx
