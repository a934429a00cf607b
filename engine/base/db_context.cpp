#include "engine/base/db_context.h"

#include <cstring>

#include "engine/base/error.h"

namespace vx {

DbContext::DbContext() { set_date_picture("MM/DD/YY"); }

DbContext::~DbContext() {
  close_all();
  // The six slots of particular objects come before the string slots.
  for (MemPool*& slot : pool_slots) {
    release_pool(slot);
    slot = nullptr;
  }
}

int16_t DbContext::close_all() {
  int16_t result = 0;
  while (OpenDataFile* file = open_files.first()) {
    const int16_t closed = file->close();
    if (closed > 0) result = closed;
    // A file that failed to leave the list must not hold up the others.
    open_files.remove(file);
  }
  return error_code != 0 ? int16_t{-1} : result;
}

void DbContext::set_date_picture(const char* picture) {
  const std::size_t length = picture ? strnlen(picture, date_picture_max) : 0;
  if (length > 0) std::memcpy(date_picture, picture, length);
  date_picture[length] = '\0';
}

}  // namespace vx
