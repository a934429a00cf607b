/*
 * Ties a tree walk and a key expression to one data file.
 */
#include "engine/index/tag.h"

#include "engine/data/indexed_data_file.h"

namespace vx {

Tag::Tag(IndexedDataFile& data_file)
    : TreeWalk(data_file.context), expression_(data_file), data_file_(&data_file) {}

}  // namespace vx
