/*
 * Binds a tag's tree walk and key expression to one data file.
 */
#include "engine/index/tag.h"

#include "engine/data/indexed_data_file.h"
#include "engine/index/leaf_runs.h"

namespace vx {

// The base copies the context pointer out of the data file, so it must be set already.
Tag::Tag(IndexedDataFile& data_file)
    : TreeWalk(data_file.context), expression_(data_file), data_file_(&data_file) {}

std::unique_ptr<RunPlanner> Tag::plan_runs(int32_t direction, int32_t entries_per_run,
                                           int32_t highest_record) {
  return std::make_unique<LeafRunPlanner>(*this, direction, entries_per_run, highest_record);
}

}  // namespace vx
