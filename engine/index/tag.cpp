#include "engine/index/tag.h"

#include "engine/data/indexed_data_file.h"

namespace vx {

Tag::Tag(IndexedDataFile& data_file)
    : TreeWalk(data_file.context), expression_(data_file), data_file_(&data_file) {}

int16_t Tag::record_text(Str& target) {
  const int16_t type = expression_.text_value(target);
  return type < 0 ? type : 0;
}

int16_t Tag::record_number_value(double& value) {
  value = expression_.number_value();
  return context_->error_code != 0 ? -1 : 0;
}

}  // namespace vx
