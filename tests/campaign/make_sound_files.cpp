// Writes the sound files that the damage campaign starts from, beside the fixture tables:
//
//   make_sound_files DIR
//
//   people.dbf  NAME C 12, AGE N 3, PAY N 8,2, BORN D 8, OK L 1, NOTE M 10; 40 records, record 7
//               deleted, every third record with a memo in people.dbt (dBase III)
//   pname.ntx   NAME, 6 slots a block and 3 keys in each, so the tree has three levels and a
//               block can be made to point at its parent or at a leaf of another branch
//   page.ntx    AGE (a numeric key), 8 slots, 4 keys a block
//   pborn.ntx   BORN (a date key), as real writers fill it: one block
//   people.cgp  the group file naming PAGE.NTX and PBORN.NTX
//   notes4.dbf  ID N 4, TEXT M 10; 12 records with memos in notes4.dbt (dBase IV, 64-byte blocks)
//   nid.ntx     ID
//   fox.dbf     CODE C 6, MEMO M 10, QTY N 5; 12 records with memos in fox.fpt (FoxPro)
//   fcode.ntx   CODE
//
// The values are fixed, so every run of the campaign starts from the same bytes.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/support/memo_writer.h"
#include "tests/support/ntx_writer.h"

namespace {

using vx::test::DbfField;
using vx::test::DbfRecord;
using vx::test::NtxEntry;
using vx::test::NtxLayout;

const char* const names[] = {"Adler", "Bauer", "Cerny", "Dahl", "Engel", "Fabre", "Gruber", "Horvat",
                             "Ivanov", "Jansen", "Kaiser", "Lund", "Moreau", "Nagy"};

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string zero_filled(long value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*ld", width, value);
  return text;
}

struct Writer {
  std::string dir;
  bool ok = true;
  void write(const std::string& name, const std::string& bytes) {
    if (!vx::test::write_bytes(dir + "/" + name, bytes)) {
      std::fprintf(stderr, "make_sound_files: cannot write %s/%s\n", dir.c_str(), name.c_str());
      ok = false;
    }
  }
};

void write_people(Writer& out) {
  const std::vector<DbfField> fields = {{"NAME", 'C', 12, 0}, {"AGE", 'N', 3, 0}, {"PAY", 'N', 8, 2},
                                        {"BORN", 'D', 8, 0},  {"OK", 'L', 1, 0},  {"NOTE", 'M', 10, 0}};
  std::vector<std::string> memos;
  for (int n = 1; n <= 40; n += 3) memos.push_back("Note of record " + std::to_string(n) + "\r\nsecond line");
  const vx::test::MemoImage memo = vx::test::memo_image(vx::test::MemoLayout::dbase3, memos);
  std::vector<DbfRecord> records;
  std::vector<NtxEntry> by_name, by_age, by_born;
  for (int n = 1; n <= 40; ++n) {
    DbfRecord record;
    record.deleted = n == 7;
    const std::string name = std::string(names[(n * 5) % 14]) + " " + std::to_string(n % 9);
    const int age = 18 + (n * 7) % 60;
    char pay[32];
    std::snprintf(pay, sizeof pay, "%.2f", 1000.0 + (n * 37) % 500 + n / 4.0);
    const std::string born = std::to_string(1950 + n) + zero_filled(1 + n % 12, 2) + zero_filled(1 + n % 28, 2);
    const uint32_t block = (n - 1) % 3 == 0 ? memo.blocks[static_cast<size_t>((n - 1) / 3)] : 0;
    record.values = {name, std::to_string(age), pay, born, n % 2 ? "T" : "F", vx::test::memo_field_text(block)};
    records.push_back(record);
    by_name.push_back({padded(name, 12), n});
    by_age.push_back({zero_filled(age, 3), n});
    by_born.push_back({born, n});
  }
  out.write("people.dbf", vx::test::dbf_image(fields, records, 0x83));
  out.write("people.dbt", memo.bytes);
  // Narrow blocks, filled to half, make deep trees of few keys.
  const auto layout = [](const char* expression, uint16_t key_size, uint16_t max_items) {
    NtxLayout made;
    made.expression = expression;
    made.key_size = key_size;
    made.max_items = max_items;
    made.fill = static_cast<uint16_t>(max_items / 2);
    return made;
  };
  out.write("pname.ntx", vx::test::ntx_image(layout("NAME", 12, 6), by_name));
  out.write("page.ntx", vx::test::ntx_image(layout("AGE", 3, 8), by_age));
  out.write("pborn.ntx", vx::test::ntx_image(layout("BORN", 8, 0), by_born));
  std::string group(2, '\0');
  vx::test::put_u16(group, 0, 2);
  for (const std::string name : {"PAGE.NTX", "PBORN.NTX"}) {
    std::string length(2, '\0');
    vx::test::put_u16(length, 0, static_cast<uint16_t>(name.size()));
    group += length + name;
  }
  out.write("people.cgp", group);
}

// A table of 12 records with a memo in each, the memo file in the given layout.
void write_memo_table(Writer& out, vx::test::MemoLayout layout, uint8_t version, const std::string& table,
                      const std::string& memo_name, const std::string& index) {
  const bool fox = layout == vx::test::MemoLayout::foxpro;
  const std::vector<DbfField> fields =
      fox ? std::vector<DbfField>{{"CODE", 'C', 6, 0}, {"MEMO", 'M', 10, 0}, {"QTY", 'N', 5, 0}}
          : std::vector<DbfField>{{"ID", 'N', 4, 0}, {"TEXT", 'M', 10, 0}};
  std::vector<std::string> memos;
  for (int n = 1; n <= 12; ++n)
    memos.push_back("Memo " + std::to_string(n) + std::string(static_cast<size_t>(n * 9), 'x'));
  const vx::test::MemoImage memo = vx::test::memo_image(layout, memos, 64);
  std::vector<DbfRecord> records;
  std::vector<NtxEntry> entries;
  for (int n = 1; n <= 12; ++n) {
    DbfRecord record;
    const std::string block = vx::test::memo_field_text(memo.blocks[static_cast<size_t>(n - 1)]);
    const std::string code = std::string("C").append(zero_filled((n * 7) % 12, 3));
    record.values = fox ? std::vector<std::string>{code, block, std::to_string(n * 11)}
                        : std::vector<std::string>{std::to_string(n), block};
    records.push_back(record);
    entries.push_back({fox ? padded(code, 6) : zero_filled(n, 4), n});
  }
  out.write(table, vx::test::dbf_image(fields, records, version));
  out.write(memo_name, memo.bytes);
  NtxLayout ntx;
  ntx.expression = fox ? "CODE" : "ID";
  ntx.key_size = fox ? 6 : 4;
  ntx.max_items = 4;
  ntx.fill = 2;
  out.write(index, vx::test::ntx_image(ntx, entries));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sound_files DIR\n");
    return 2;
  }
  Writer out{argv[1]};
  write_people(out);
  write_memo_table(out, vx::test::MemoLayout::dbase4, 0x8B, "notes4.dbf", "notes4.dbt", "nid.ntx");
  write_memo_table(out, vx::test::MemoLayout::foxpro, 0xF5, "fox.dbf", "fox.fpt", "fcode.ntx");
  return out.ok ? 0 : 1;
}
