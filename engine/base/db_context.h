// The engine context: settings, open data files, memory pools and the sticky
// error code that every engine object consults.
//
// Invariants: error_code is 0 or the negative code of the last reported
// failure, and changes back to 0 only through swap_error_code; each non-empty
// pool slot holds one reference to its pool; open_files holds the open data
// files of this context in the order in which they were opened.
#pragma once

#include <cstdint>

#include "engine/base/engine_list.h"
#include "engine/base/mem_pool.h"

namespace vx {

// The part of a data file that its context knows: its link in open_files and
// its close operation, through which the context closes what is still open
// when it is destroyed. The data file layer derives its data file from it.
class OpenDataFile : public ListLink {
 public:
  // Closes the file and leaves open_files; 0 or the first negative code met.
  virtual int16_t close() = 0;

 protected:
  ~OpenDataFile() = default;
};

// Slots of DbContext::pool_slots.
enum PoolSlot : int {
  pool_slot_index_group = 0,
  pool_slot_index = 1,
  pool_slot_char_field = 2,
  pool_slot_date_field = 3,
  pool_slot_unused = 4,
  pool_slot_num_field = 5,
  pool_slot_first_string = 6,  // the string buffers of size class k are in slot 6 + k
  pool_slot_string_classes = 16,
  pool_slot_count = 22,
};

// Opaque handles of the windowing layer; the engine only stores them.
using WindowHandle = void*;
using InstanceHandle = void*;

inline constexpr int date_picture_max = 18;

struct DbContext {
  DbContext();
  // Closes every data file still open, then releases every pool slot.
  ~DbContext();
  DbContext(const DbContext&) = delete;
  DbContext& operator=(const DbContext&) = delete;

  // Closes every data file in open_files, first to last: -1 if an error is
  // pending afterwards, else the last positive close result (or 0).
  int16_t close_all();

  // Sets the default date picture; a longer picture is cut to 18 characters.
  void set_date_picture(const char* picture);

  int16_t block_pool_growth = 5;    // index blocks added each time a block pool grows
  int16_t block_pool_initial = 10;  // index blocks in the first block of a block pool
  int16_t default_decimals = 0;     // decimals of computed numbers without a field's
  int16_t number_width = 10;        // width of a numeric expression result as text
  WindowHandle owner_window = nullptr;
  InstanceHandle app_instance = nullptr;
  List<OpenDataFile> open_files;
  char date_picture[date_picture_max + 1] = {};
  int16_t err_on_field_name = 1;   // report an unknown field name (-210)
  int16_t err_on_go_past_end = 1;  // report a record number past the end (-70)
  int16_t err_on_open = 1;         // report a file that cannot be opened (-60)
  int16_t lock_before_read = 1;    // request a record lock before reading
  int16_t err_on_tag_entry = 1;    // report a key missing from the selected index (-300)
  int16_t err_on_tag_name = 1;     // report an unknown tag name (-330)
  int16_t auto_open_index = 1;     // open the index group named after a data file
  MemPool* pool_slots[pool_slot_count] = {};
  int16_t error_code = 0;
};

}  // namespace vx
