#include "engine/base/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "engine/base/error.h"
#include "engine/base/file_name.h"

namespace vx {

namespace {

// The largest read served from the map. Larger ones are the data file's
// read-ahead over consecutive records, where read calls keep memory flat.
constexpr uint16_t largest_mapped_read = 4096;

// Writes all count bytes; false on a failed or short write.
bool write_fully(int handle, const char* buffer, std::size_t count, off_t offset) {
  std::size_t total = 0;
  while (total < count) {
    const ssize_t put = ::pwrite(handle, buffer + total, count - total, offset + static_cast<off_t>(total));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    total += static_cast<std::size_t>(put);
  }
  return true;
}

// Opens an existing regular file for reading, or gives -1 and the system's reason (missing set
// when no file has the name). Anything else (a directory, a pipe, a device) is refused: reading
// it would fail or hang.
int open_for_reading(const std::string& path, std::string& reason, bool& missing) {
  missing = false;
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle < 0) {
    missing = errno == ENOENT || errno == ENOTDIR;
    reason = std::strerror(errno);
    return -1;
  }
  struct stat status;
  if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
    const bool directory = S_ISDIR(status.st_mode);
    reason = directory ? std::strerror(EISDIR) : "Not a regular file";
    ::close(handle);
    return -1;
  }
  return handle;
}

// A file name with a letter in it and no upper-case letter.
bool is_lower_case_name(std::string_view name) {
  bool lower = false;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') return false;
    if (c >= 'a' && c <= 'z') lower = true;
  }
  return lower;
}

}  // namespace

int64_t read_up_to(int handle, void* target, std::size_t count, int64_t offset) {
  auto* bytes = static_cast<char*>(target);
  std::size_t total = 0;
  while (total < count) {
    const ssize_t got = ::pread(handle, bytes + total, count - total, static_cast<off_t>(offset + total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return static_cast<int64_t>(total);
}

int16_t DiskFile::set_name(const char* name) { return set_name(StrPtr(name)); }

int16_t DiskFile::set_name(const Str& name) {
  if (context->error_code != 0) return -1;
  if (assign(name) != 0) return -1;
  return null_ensure();
}

int16_t DiskFile::apply_extension(const char* extension, bool force) {
  if (context->error_code != 0 || len() == 0) return -1;
  const std::size_t dot = file_extension_dot(view());
  if (dot != std::string_view::npos && !force) return 0;
  if (dot != std::string_view::npos) set_len(static_cast<uint16_t>(dot));
  if (extension != nullptr && *extension == '.') ++extension;
  // A name written in lower case gets its extension in lower case: "test" names test.dbf, the
  // file such a user has. Opening matches names without regard to case either way.
  std::string added = extension != nullptr ? extension : "";
  if (is_lower_case_name(view().substr(file_name_start(view()))))
    for (char& c : added) c = ascii_lower(c);
  if (append(StrChar('.')) != 0 || append(StrPtr(added.c_str())) != 0) return -1;
  return null_ensure();
}

int16_t DiskFile::split_name(Str& target, bool keep_directory, bool keep_extension) const {
  if (context->error_code != 0) return -1;
  const std::string_view name = view();
  const std::size_t start = keep_directory ? 0 : file_name_start(name);
  std::size_t end = name.size();
  if (!keep_extension) {
    const std::size_t dot = file_extension_dot(name);
    if (dot != std::string_view::npos) end = dot;
  }
  const int16_t result = target.assign(StrLen(name.data() + start, static_cast<uint16_t>(end - start)));
  target.trim();
  return result;
}

int16_t DiskFile::open() { return open_reporting(context->err_on_open != 0); }

int16_t DiskFile::open_if_present() { return open_reporting(true, true); }

int16_t DiskFile::open_reporting(bool report, bool quiet_when_missing) {
  if (context->error_code != 0) return -1;
  if (handle >= 0) ::close(handle);  // opened twice: do not leak the first handle
  forget_mapping();
  std::string reason;
  bool missing = false;
  handle = open_for_reading(resolve_file_path(view()), reason, missing);
  if (handle >= 0) return 0;
  if (!report || (missing && quiet_when_missing)) return res_no_open;
  // The system's reason comes last: the file is missing, a directory, or not to be read.
  return report_error(context, err_opening_file, "File Name:", *this, reason.c_str());
}

int16_t DiskFile::close() {
  if (context->error_code != 0) return -1;
  if (handle == -1) return 0;
  forget_mapping();
  const int result = ::close(handle);
  handle = -1;
  return result == 0 ? int16_t{0} : report_error(context, err_closing_file, *this);
}

int64_t DiskFile::length() {
  if (context->error_code != 0) return -1;
  struct stat status;
  if (::fstat(handle, &status) != 0) {
    report_error(context, err_file_length, *this);
    return -1;
  }
  return static_cast<int64_t>(status.st_size);
}

int16_t DiskFile::read_at(int64_t offset, Str& target) {
  if (context->error_code != 0) return -1;
  if (offset < 0) return 0;
  const uint16_t count = target.len();
  if (count == 0) return 0;
  if (read_mapped(offset, target.ptr(), count)) return 0;
  if (vx::read_up_to(handle, target.ptr(), count, offset) != count)
    return report_error(context, err_reading_file, *this);
  return 0;
}

int16_t DiskFile::read_up_to(int64_t offset, Str& target, uint16_t& count) {
  if (context->error_code != 0) return -1;
  if (offset < 0) return 0;
  if (target.set_len(count) != 0) {
    if (context->error_code != 0) return context->error_code;  // the string could not grow
    if (count > target.len_max()) count = target.len_max();
    target.set_len(count);
  }
  count = target.len();
  if (count == 0) return 0;
  if (read_mapped(offset, target.ptr(), count)) return 0;
  const int64_t got = vx::read_up_to(handle, target.ptr(), count, offset);
  if (got < 0) return report_error(context, err_reading_file, *this);
  if (got < count) {
    count = static_cast<uint16_t>(got);
    target.set_len(count);
    if (target.len_max() > count) target.ptr()[count] = '\0';
  }
  return 0;
}

int16_t DiskFile::report_read_failure() {
  if (context->error_code != 0) return -1;
  return report_error(context, err_reading_file, "File Name:", *this);
}

int16_t DiskFile::write_at(int64_t offset, const Str& source) {
  if (context->error_code != 0) return -1;
  const uint16_t count = source.len();
  if (offset < 0 || !write_fully(handle, source.ptr(), count, offset))
    return report_error(context, err_writing_file, *this);
  return 0;
}

bool DiskFile::read_mapped(int64_t offset, char* target, uint16_t count) {
  if (count == 0 || count > largest_mapped_read) return false;
  if (!mapping_tried_) {
    mapping_tried_ = true;
    mapping_.map(handle);
  }
  if (!mapping_.covers(offset, count)) return false;
  const FileMapping::Copy copy = mapping_.copy_out(offset, target, count);
  if (copy == FileMapping::Copy::cut_short) mapping_.drop();  // read calls from now on
  return copy == FileMapping::Copy::done;
}

void DiskFile::prefetch(int64_t offset, uint16_t count) const {
  if (count != 0 && count <= largest_mapped_read && mapping_.covers(offset, count))
    mapping_.prefetch(offset, count);
}

void DiskFile::forget_mapping() {
  mapping_.drop();
  mapping_tried_ = false;
}

int16_t DiskFile::lock(int64_t, int64_t) { return context->error_code != 0 ? int16_t{-1} : int16_t{0}; }

int16_t DiskFile::unlock(int64_t, int64_t) { return context->error_code != 0 ? int16_t{-1} : int16_t{0}; }

}  // namespace vx
