// The index group file (extension "CGP") that names the indexes to open along with a data file.
//
// Format (little-endian):
//   0   u16  count N
//   2   N entries, each a u16 length L followed by L bytes of an index file name (no NUL)
// A missing byte anywhere makes the file unreadable (-70). Names are file names as the writing
// program gave them, usually bare and upper case ("TLAST.NTX"); a name without a directory is
// looked for next to the group file, and names match files without regard to case.
//
// open_group makes one Index per name, in the context's pool of Index objects, and opens it on
// the data file; the last one opened ends up selected. An index that does not open is destroyed
// again at once (its failure has been reported); those that open belong to their data file,
// which destroys them when it closes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/db_context.h"
#include "engine/base/disk_file.h"
#include "engine/base/engine_list.h"
#include "engine/base/str.h"

namespace vx {

class IndexedDataFile;

class IndexGroup {
 public:
  explicit IndexGroup(IndexedDataFile& data_file);
  ~IndexGroup();
  IndexGroup(const IndexGroup&) = delete;
  IndexGroup& operator=(const IndexGroup&) = delete;

  // A group object in the context's pool of group objects, or none after reporting -920.
  static IndexGroup* create(IndexedDataFile& data_file);
  static void destroy(IndexGroup* group);

  // Opens the group file (the given name, or else the data file's name, with the extension
  // forced to "CGP") and the indexes it names: 0, res_no_open when there is no group file,
  // -1 or an error code.
  int16_t open_group(const Str* name);
  // Reads the group file as open_group does but opens none of its indexes, for a caller that
  // opens them itself: same results. index_paths then holds the files open_group would open.
  int16_t read_group(const Str* name);
  // The path of each index the group names, in the group's order: a bare name next to the
  // group file, any other as written.
  std::vector<std::string> index_paths() const;

  int16_t count() const { return count_; }
  // The group file's name as it was opened.
  std::string_view file_name() const { return file_.view(); }

 private:
  struct Name : ListLink {
    explicit Name(DbContext* context) : text(context) {}
    StrAlloc text;
  };

  int16_t read_names();
  // The path of the named index, as index_paths describes it.
  std::string path_of(const Name& name) const;
  void clear_names();
  // Closes the group file even while an error is pending, keeping that error.
  void close_file();
  void open_indexes();

  List<Name> names_;
  MemPool* name_pool_ = nullptr;
  DbContext* context_;
  IndexedDataFile* data_file_;
  DiskFile file_;
  int16_t count_ = 0;
};

}  // namespace vx
