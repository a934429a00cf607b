// A small writer of Clipper NTX index files, for tests and benchmarks only.
//
// It builds a valid B-tree over entries that it is given (or that it computes from a data
// file and a key expression): every block except the root holds the same number of keys give
// or take one, all leaves are at the same depth, and the blocks are written children first, so
// the root is the last block of the file, as in files written by real xBase programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {
class DataFile;
}

namespace vx::test {

struct NtxEntry {
  std::string key;  // exactly the key size
  int32_t record = 0;
};

struct NtxLayout {
  std::string expression;
  uint16_t key_size = 10;
  uint16_t key_decimals = 0;
  uint16_t signature = 6;
  int16_t version = 1;
  // Item slots a block has; 0 means as many as fit in a block (rounded down to even).
  uint16_t max_items = 0;
  // Keys written into each block; 0 means max_items. Fewer keys make deeper trees.
  uint16_t fill = 0;
  // Place the items of each block in the reverse order of their slots, so that a reader
  // that ignores the slot offsets reads the keys backwards.
  bool reverse_item_order = false;
};

// The number of item slots that fit in one block for this key size, as real writers choose it.
uint16_t ntx_default_max_items(uint16_t key_size);

// Sorts the entries by key bytes (unsigned) and then record number and builds the file image.
// Keys are cut or blank-padded to the key size.
std::string ntx_image(const NtxLayout& layout, std::vector<NtxEntry> entries);

// The entries of an index on `expression` over every record of the open data file, in record
// order: each key is the expression's key form on that record. Empty (and the context's error
// code set) when the expression does not compile or evaluate.
std::vector<NtxEntry> ntx_entries(DataFile& data_file, const std::string& expression);

// The image of an index on `expression` over the data file, with the key size the expression
// gives (the layout's key size and expression are replaced).
std::string ntx_image(DataFile& data_file, const std::string& expression, NtxLayout layout = {});

}  // namespace vx::test
