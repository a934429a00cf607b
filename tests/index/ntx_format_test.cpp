// The NTX header and block checks, on images made by the test writer and then damaged.
#include "engine/index/ntx_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/support/ntx_writer.h"
#include "tests/support/temp_dir.h"

namespace vx {
namespace {

using test::NtxEntry;
using test::NtxLayout;
using test::put_u16;
using test::put_u32;

// Builds index images in memory, decodes the header from their first bytes, and runs the header
// and block checks on sound and damaged copies. Nothing is written to disk. The header comes first
// because its root offset locates the first block and its sizes are what a block is checked
// against. Block checks also take the image length, which bounds the child offsets. The damage
// tests alter one thing at a time, so a refusal can be traced to a single rule.
const uint8_t* bytes(const std::string& image, size_t offset = 0) {
  return reinterpret_cast<const uint8_t*>(image.data() + offset);
}

TEST(NtxHeader, DecodesTheFieldsOfARealFileLayout) {
  NtxLayout layout;
  layout.expression = "LAST";
  layout.key_size = 20;
  // A negative value shows that the sign survives decoding; an unsigned read would give a large
  // positive number.
  layout.version = -3;
  const std::string image = test::ntx_image(layout, {{"SMITH", 1}});
  const NtxHeader header = decode_ntx_header(bytes(image));
  EXPECT_EQ(header.signature, 6);
  EXPECT_EQ(header.version, -3);
  EXPECT_EQ(header.root, 1024);
  // An item is the key plus 8 bytes, for the child offset and the record number: 20 + 8 = 28.
  EXPECT_EQ(header.item_size, 28);
  EXPECT_EQ(header.key_size, 20);
  // With 33 keys, a 2-byte count, 34 two-byte slots and 34 items of 28 bytes take 1022 of the 1024
  // bytes. The maximum must be even, so it drops to 32, and half is 16.
  EXPECT_EQ(header.max_items, 32);
  EXPECT_EQ(header.half, 16);
  EXPECT_TRUE(check_ntx_header(header));
}

TEST(NtxHeader, ChecksEveryLayoutRule) {
  struct Case {
    const char* what;
    std::function<void(NtxHeader&)> change;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"as written", [](NtxHeader&) {}, true},
      {"signature 262", [](NtxHeader& h) { h.signature = 262; }, true},
      {"signature 7", [](NtxHeader& h) { h.signature = 7; }, false},
      {"signature 0", [](NtxHeader& h) { h.signature = 0; }, false},
      {"key size 338",
       [](NtxHeader& h) {
         // The item size moves along with the key size, here and in the next three cases, so the
         // limit on the key size alone decides the result.
         h.key_size = 338;
         h.item_size = 346;
       },
       true},
      {"key size 339",
       [](NtxHeader& h) {
         h.key_size = 339;
         h.item_size = 347;
       },
       false},
      {"key size 0",
       [](NtxHeader& h) {
         h.key_size = 0;
         h.item_size = 8;
       },
       false},
      {"key size 1",
       [](NtxHeader& h) {
         h.key_size = 1;
         h.item_size = 9;
       },
       true},
      {"item size one short", [](NtxHeader& h) { --h.item_size; }, false},
      {"item size one over", [](NtxHeader& h) { ++h.item_size; }, false},
      {"maximum items odd", [](NtxHeader& h) { ++h.max_items; }, false},
      {"half zero",
       [](NtxHeader& h) {
         // Both fields go to zero so that the maximum is still twice the half, leaving the zero
         // itself as the reason to refuse.
         h.half = 0;
         h.max_items = 0;
       },
       false},
  };
  NtxLayout layout;
  layout.key_size = 10;
  const NtxHeader written = decode_ntx_header(bytes(test::ntx_image(layout, {})));
  for (const Case& c : cases) {
    // Each case changes its own copy, so no change carries over to the next one.
    NtxHeader header = written;
    c.change(header);
    EXPECT_EQ(check_ntx_header(header), c.valid) << c.what;
  }
}

// A two-level tree: a branch root over leaves of four keys (maximum items 4).
struct SmallTree {
  SmallTree() {
    NtxLayout layout;
    layout.key_size = 3;
    layout.max_items = 4;
    std::vector<NtxEntry> entries;
    // Fourteen keys fill the tree exactly: three leaves of four, plus two keys in the root that
    // separate them. Keys run from "A  " to "N  " with records 1 to 14.
    for (int i = 0; i < 14; ++i) entries.push_back({std::string(1, 'A' + i) + "  ", i + 1});
    image = test::ntx_image(layout, entries);
    header = decode_ntx_header(bytes(image));
  }
  int32_t length() const { return static_cast<int32_t>(image.size()); }
  std::string image;
  NtxHeader header;
};

TEST(NtxBlock, ReadsItemsThroughTheirSlots) {
  SmallTree tree;
  const NtxBlock root(bytes(tree.image, tree.header.root));
  ASSERT_TRUE(check_ntx_block(bytes(tree.image, tree.header.root), tree.header, tree.length()));
  EXPECT_FALSE(root.is_leaf());
  const NtxBlock leaf(bytes(tree.image, root.child(0)));
  EXPECT_TRUE(leaf.is_leaf());
  EXPECT_EQ(std::memcmp(leaf.key(0), "A  ", 3), 0);
  EXPECT_EQ(leaf.record(0), 1);
}

TEST(NtxBlock, RefusesDamage) {
  struct Case {
    const char* what;
    bool in_root;  // damage the root (a branch) or its first leaf
    std::function<void(std::string& block)> damage;
  };
  // Items here are 11 bytes long (3 + 8), so one placed at 1014 ends at 1025, a single byte too
  // far. Slot 4 of a full leaf lies after its last key, yet its offset must still be in bounds.
  const std::vector<Case> cases = {
      {"count above maximum items", false, [](std::string& b) { put_u16(b, 0, 5); }},
      {"count of the whole block", true, [](std::string& b) { put_u16(b, 0, 511); }},
      {"slot offset past the block", false, [](std::string& b) { put_u16(b, 2 + 2 * 1, 1024); }},
      {"item crossing the block's end", false, [](std::string& b) { put_u16(b, 2 + 2 * 2, 1024 - 10); }},
      {"slot offset over the count", false, [](std::string& b) { put_u16(b, 2, 0); }},
      {"the item after the last key out of bounds", false,
       [](std::string& b) { put_u16(b, 2 + 2 * 4, 2000); }},
      {"child not a multiple of 1024", true,
       [](std::string& b) { put_u32(b, read_u16_le(bytes(b, 2 + 2 * 1)), 1500); }},
      {"child is the header block", true,
       [](std::string& b) { put_u32(b, read_u16_le(bytes(b, 2 + 2 * 1)), 0); }},
      {"child past the end of the file", true,
       [](std::string& b) { put_u32(b, read_u16_le(bytes(b, 2 + 2 * 1)), 1024 * 100); }},
      {"rightmost child past the end", true,
       [](std::string& b) {
         // The slot at index count holds the item with no key, only the rightmost child. As a
         // signed offset 1u << 31 is negative, so comparing with the file length alone would let
         // it through.
         put_u32(b, read_u16_le(bytes(b, 2 + 2 * NtxBlock(bytes(b)).count())), 1u << 31);
       }},
  };
  for (const Case& c : cases) {
    SmallTree tree;
    const int32_t root_offset = tree.header.root;
    const int32_t offset = c.in_root ? root_offset : NtxBlock(bytes(tree.image, root_offset)).child(0);
    std::string block = tree.image.substr(offset, ntx_block_size);
    // The block must pass before it is damaged; otherwise the refusal below would prove nothing.
    ASSERT_TRUE(check_ntx_block(bytes(block), tree.header, tree.length())) << c.what;
    c.damage(block);
    EXPECT_FALSE(check_ntx_block(bytes(block), tree.header, tree.length())) << c.what;
  }
}

TEST(NtxBlock, AcceptsAnEmptyLeafAndAFullOne) {
  NtxLayout layout;
  layout.key_size = 8;
  const std::string empty = test::ntx_image(layout, {});
  const NtxHeader header = decode_ntx_header(bytes(empty));
  // An empty index still has a root leaf, so the file is 2048 bytes: header and one block.
  EXPECT_TRUE(check_ntx_block(bytes(empty, header.root), header, 2048));
  EXPECT_EQ(NtxBlock(bytes(empty, header.root)).count(), 0);
  std::vector<NtxEntry> full;
  // Adding to 10000000 keeps each key at exactly the 8 bytes of the key size, and in rising order.
  for (int i = 0; i < header.max_items; ++i) full.push_back({std::to_string(10000000 + i), i});
  const std::string image = test::ntx_image(layout, full);
  const NtxHeader full_header = decode_ntx_header(bytes(image));
  // The length shows that the maximum number of keys still fits in one leaf, without a split.
  EXPECT_EQ(static_cast<int32_t>(image.size()), 2048);
  EXPECT_EQ(NtxBlock(bytes(image, full_header.root)).count(), header.max_items);
  EXPECT_TRUE(check_ntx_block(bytes(image, full_header.root), full_header, 2048));
}

}  // namespace
}  // namespace vx
