// A read-only shared memory map of an open regular file, for small reads
// without a system call each.
//
// The map covers the file's length at the moment it was made and never
// changes size. Being shared, it shows another program's writes to the file
// as soon as they are made, exactly as a read call would.
//
// A file cut short after mapping reads differently from a read call: the
// pages past its new end raise SIGBUS, and the rest of the page that holds
// the new end reads as zero bytes. copy_out therefore copies under the
// bus-error guard, and proves that the file still reaches the end of the
// range by finding a non-zero byte at or after the range's last byte (only
// bytes inside the file can be non-zero); where it finds none nearby, the
// range is left to a read call.
//
// Invariants: base is null exactly while length is 0; a mapping is never
// writable and is unmapped by drop or destruction, which leave the file's
// handle open.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

class FileMapping {
 public:
  FileMapping() = default;
  ~FileMapping() { drop(); }
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Maps the whole of the file open on handle (read-only); false, with no
  // map, when it is empty, larger than the address space, or cannot be mapped.
  bool map(int handle);
  void drop();

  bool mapped() const { return base_ != nullptr; }
  // True when the map holds all of [offset, offset + count).
  bool covers(int64_t offset, std::size_t count) const {
    return offset >= 0 && static_cast<std::size_t>(offset) <= length_ &&
           count <= length_ - static_cast<std::size_t>(offset);
  }
  enum class Copy {
    done,             // target holds the bytes, and the file still reaches them
    needs_read_call,  // copied, but the file may end inside the range
    cut_short,        // a page is gone: the file was cut short under the map
  };
  // Copies a covered, non-empty range to target.
  Copy copy_out(int64_t offset, char* target, std::size_t count) const;
  // Copies many covered ranges of one non-zero length, from the offsets given, to target one
  // after the other, in a single guarded run: far cheaper than a copy_out each. Stops at the
  // first range that is not done and tells why in `stopped` (done when none stopped it);
  // returns the number of ranges before it, which are copied and proven.
  std::size_t copy_out_each(const int64_t* offsets, std::size_t count, std::size_t length, char* target,
                            Copy& stopped) const;
  // Maps in the pages of one share of `shares` of the map that the file's cache holds, by
  // reading a byte of every 64 KB (the system maps the cached pages around a page it maps): far
  // cheaper than a page at a time for a reader that will go all over the file. A page that is
  // gone stops it, without a signal. Shares may go on different threads at once.
  void map_in_share(int share, int shares) const;
  // Lets the system take back the pages of one share of `shares` of the map, as if they had not
  // been read yet: dropping the map afterwards finds less to do. Shares may go on different
  // threads at once; a page read again is mapped again.
  void let_go_share(int share, int shares) const;
  // Asks the processor to start loading a covered range, so that a copy of it soon after
  // waits less. Only a hint: it reads nothing, so a page that is gone raises no signal.
  void prefetch(int64_t offset, std::size_t count) const {
    // Each cache line that the range touches, once.
    const std::size_t last = static_cast<std::size_t>(offset) + count - 1;
    for (std::size_t line = static_cast<std::size_t>(offset) & ~std::size_t{63}; line <= last; line += 64) {
      __builtin_prefetch(base_ + line);
    }
  }

 private:
  // The pages [first, end) of one share of `shares`; false for no share.
  bool share_pages(int share, int shares, std::size_t& first, std::size_t& end) const;

  const char* base_ = nullptr;
  std::size_t length_ = 0;
};

}  // namespace vx
