// A named file on disk: the engine's only way to touch the file system.
//
// The DiskFile is its own name (a growable string). Files are only ever opened
// for reading; write_at exists for the index layer's write-back of changed
// blocks and fails with -120 on such a file. Every failure is reported through
// the context with the file's name as an extra line, so callers never build
// file messages themselves. While the context holds an error every operation
// does nothing and returns -1.
//
// Small reads (a record, an index block, a header) are copied from a
// read-only shared map of the file, made at the first such read; a system
// call each costs far more. A read that reaches past the mapped length (the
// file may have grown), a larger read, and every read after another program
// cut the file short under the map, use read calls, so every result and
// report stays that of a read call.
//
// Invariant: handle is -1 exactly while the file is closed; the map, if any,
// belongs to the file open on handle. Destroying a DiskFile does not close
// it; its owner closes it first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/db_context.h"
#include "engine/base/file_mapping.h"
#include "engine/base/str.h"

namespace vx {

// Reads up to count bytes at offset, with as many positioned reads as that takes: the bytes
// read (fewer only at the end of the file), or -1 when a read fails. Reports nothing, and may be
// called from any thread.
int64_t read_up_to(int handle, void* target, std::size_t count, int64_t offset);

class DiskFile : public StrAlloc {
 public:
  explicit DiskFile(DbContext* context) : StrAlloc(context) {}

  // Replaces the name; -1 if the string cannot hold it.
  int16_t set_name(const char* name);
  int16_t set_name(const Str& name);

  // Gives the name the extension (a leading "." in it is ignored) unless it
  // has one and force is off; the extension is lower-cased for a name in
  // lower case. The name keeps its case. -1 if the name is empty or cannot
  // be extended.
  int16_t apply_extension(const char* extension, bool force);

  // Assigns a piece of the name to target (directory and extension each kept
  // or dropped) and trims trailing blanks and NULs from it. Returns the
  // result of the assignment.
  int16_t split_name(Str& target, bool keep_directory, bool keep_extension) const;

  // Opens the existing file for reading, matching the name's components
  // without regard to case where no file has it exactly; the name stays as
  // given. A file that cannot be opened gives res_no_open when err_on_open
  // is off, else -60 "File Name:", the name and the system's reason.
  int16_t open();
  // The same for a file that may be absent (a memo or group file): res_no_open, reporting
  // nothing, when no file has the name; any other failure (a directory, a FIFO, no permission)
  // is reported as open reports it, whatever err_on_open says.
  int16_t open_if_present();
  // 0 when already closed; handle is -1 afterwards whatever the outcome.
  int16_t close();
  // The file length, or -1 after reporting -30.
  int64_t length();

  // Reads exactly target.len() bytes at offset into target; a negative offset
  // reads nothing and gives 0; a short read gives -70.
  int16_t read_at(int64_t offset, Str& target);
  // Reads up to count bytes into target, whose length becomes count first
  // (lowered to what it can hold); a short read lowers count and the length
  // to what arrived. Only a failed read is an error (-70).
  int16_t read_up_to(int64_t offset, Str& target, uint16_t& count);
  // A hint that [offset, offset + count) will soon be read: where small reads come from the
  // map, its lines start loading now. Does nothing otherwise, and never fails.
  void prefetch(int64_t offset, uint16_t count) const;
  // Reports -70 with "File Name:" and the name; for a block found unusable.
  int16_t report_read_failure();
  // Writes all of source at offset; a failure or short write gives -120.
  int16_t write_at(int64_t offset, const Str& source);

  // No operating-system lock is taken: 0, or -1 while an error is pending.
  int16_t lock(int64_t offset, int64_t length);
  int16_t unlock(int64_t offset, int64_t length);

  int handle = -1;

  // Copies [offset, offset + count) from the map when it holds all of it and
  // the file still reaches it, making the map first if no read has tried yet.
  // False when the bytes must be read with read_at or read_up_to instead (the
  // target may then hold some of them; nothing is reported). For readers that
  // want a whole piece or nothing (a record), without the Str bookkeeping.
  bool read_mapped(int64_t offset, char* target, uint16_t count);

 private:
  int16_t open_reporting(bool report, bool quiet_when_missing = false);
  void forget_mapping();

  FileMapping mapping_;
  bool mapping_tried_ = false;
};

}  // namespace vx
