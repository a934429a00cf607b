// The index group that opens with a data file: the index layer's side of IndexedDataFile. It
// lives here, above the data layer, so that the data layer never includes an index header; the
// data file knows its group only as a pointer it hands back to this side.
//
// With auto_open_index on, opening a data file also opens the group file named after it (the
// data file's name with the extension CGP), which names indexes to open along with it. A data
// file without a group file opens none and reports nothing.
#include "engine/base/error.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/index_group.h"

namespace vx {

int16_t IndexedDataFile::open_index_group() {
  if (context->auto_open_index == 0) return 0;
  index_group = IndexGroup::create(*this);
  if (index_group == nullptr) return err_out_of_memory;
  const int16_t opened = index_group->open_group(nullptr);
  if (opened == res_no_open) {
    destroy_index_group();
    return 0;
  }
  return opened;
}

void IndexedDataFile::destroy_index_group() {
  IndexGroup::destroy(index_group);
  index_group = nullptr;
}

}  // namespace vx
