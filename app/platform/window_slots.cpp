// Where window objects live. A handle is the address of its window's object, and a destroyed
// window's handle must never name a later window, yet its memory must go back. So the objects
// are placed in a stretch of address space reserved once and handed out from its start in
// order, each address once: destroying a window destroys its object at once, and a chunk of
// the stretch goes back to the system (its pages unmapped from memory, then made inaccessible,
// so that a stale handle used by mistake faults instead of reading another window) as soon as
// every object placed in it is gone.
//
// Invariants: next is the index of the next slot to hand out; a chunk below next / perChunk
// that is not in liveInChunk has been given back; liveInChunk counts the live objects of every
// other chunk that has had a slot handed out, and is never 0 for a chunk wholly handed out.
#include <sys/mman.h>
#include <unistd.h>

#include <new>

#include "app/platform/layer_internal.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VANTORIX_LSAN_ROOTS 1
#endif

namespace {

// Room for more windows than a run can make: at about 500 bytes an object, hundreds of
// millions. Reserved address space costs no memory; where the system limits it, less is taken,
// down to room for some hundred thousand windows.
constexpr size_t widestStretch = size_t{256} << 30;
constexpr size_t narrowestStretch = size_t{64} << 20;
constexpr size_t chunkBytes = size_t{64} << 10;
constexpr size_t slotBytes = (sizeof(WindowObject) + alignof(WindowObject) - 1) / alignof(WindowObject) *
                             alignof(WindowObject);
constexpr size_t perChunk = chunkBytes / slotBytes;
static_assert(perChunk >= 1, "a window object must fit in a chunk");

}  // namespace

WindowSlots::~WindowSlots() {
  // The program's end: objects still live are left to the system with the whole stretch.
}

char* WindowSlots::chunkStart(size_t chunk) const { return base_ + chunk * chunkBytes; }

bool WindowSlots::reserve() {
  if (base_ != nullptr) return true;
  for (size_t size = widestStretch; size >= narrowestStretch; size /= 16) {
    void* stretch = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (stretch == MAP_FAILED) continue;
    base_ = static_cast<char*>(stretch);
    reserved_ = size;
    return true;
  }
  return false;
}

WindowObject* WindowSlots::make() {
  if (!reserve() || (next_ / perChunk + 1) * chunkBytes > reserved_) return nullptr;
  const size_t chunk = next_ / perChunk;
  if (next_ % perChunk == 0) {
    if (mprotect(chunkStart(chunk), chunkBytes, PROT_READ | PROT_WRITE) != 0) return nullptr;
#if defined(VANTORIX_LSAN_ROOTS)
    // The objects hold the only pointers to memory of their own (texts, images).
    __lsan_register_root_region(chunkStart(chunk), chunkBytes);
#endif
    committed_ += chunkBytes;
  }
  void* slot = chunkStart(chunk) + (next_ % perChunk) * slotBytes;
  ++next_;
  ++liveInChunk_[chunk];
  ++live_;
  return new (slot) WindowObject;
}

void WindowSlots::retire(WindowObject* window) {
  const auto offset = static_cast<size_t>(reinterpret_cast<char*>(window) - base_);
  const size_t chunk = offset / chunkBytes;
  window->~WindowObject();
  --live_;
  const auto found = liveInChunk_.find(chunk);
  if (found == liveInChunk_.end() || --found->second > 0) return;
  // The chunk being filled stays for the objects still to come.
  if (chunk == next_ / perChunk) return;
  liveInChunk_.erase(found);
  giveBack(chunk);
}

void WindowSlots::giveBack(size_t chunk) {
#if defined(VANTORIX_LSAN_ROOTS)
  __lsan_unregister_root_region(chunkStart(chunk), chunkBytes);
#endif
  madvise(chunkStart(chunk), chunkBytes, MADV_DONTNEED);
  mprotect(chunkStart(chunk), chunkBytes, PROT_NONE);
  committed_ -= chunkBytes;
}
