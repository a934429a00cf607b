// Makes the benchmark table of compare-dump.sh with the test writers: DIR/million.dbf with one
// million records, DIR/million.ntx, an index on NAME (pseudo-random names, so its order jumps
// about the file), and DIR/million_id.ntx, an index on ID (its order is the record order).
//
//   make_million DIR [RECORDS]
//   make_million --visual-foxpro DIR [RECORDS]
//
// With --visual-foxpro it makes DIR/million_vfp.dbf instead, a Visual FoxPro table of the binary
// types: ID I, NAME C 30, PRICE Y, STAMP T and NOTE C 20 that may hold null (every tenth record
// does), with its _NullFlags; no index.
//
// The values are pseudo-random but the same on every run, so timings can be compared.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/support/ntx_writer.h"

namespace {

// A small linear congruential generator: fixed output on every platform.
class Sequence {
 public:
  uint32_t next(uint32_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33) % bound;
  }

 private:
  uint64_t state_ = 20261222;
};

const char* const last_names[] = {"Smith",  "Novak", "Nguyen", "Garcia", "Kowalski", "Silva",   "Jensen",
                                  "Okafor", "Rossi", "Dubois", "Tanaka", "Murphy",   "Schmidt", "Haddad"};
const char* const first_names[] = {"Anna", "Ben",   "Chloe", "Dmitri", "Elena", "Farid", "Greta", "Hugo",
                                   "Ines", "Jonas", "Keiko", "Luis",   "Mara",  "Nils",  "Olga",  "Pavel"};
const char* const cities[] = {"Dresden", "Gent", "Jena",  "Lyon",  "Porto", "Turku",  "Brno",   "Graz",
                              "Malmo",   "Cork", "Split", "Basel", "Lille", "Aarhus", "Bergen", "Kiel"};

template <size_t N>
const char* pick(Sequence& sequence, const char* const (&names)[N]) {
  return names[sequence.next(N)];
}

std::string little_endian(uint64_t value, int bytes) {
  std::string text(static_cast<size_t>(bytes), '\0');
  for (int i = 0; i < bytes; ++i) text[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
  return text;
}

int make_visual_foxpro(const std::string& dir, long records) {
  const std::vector<vx::test::DbfField> fields = {
      {"ID", 'I', 4, 0},    {"NAME", 'C', 30, 0}, {"PRICE", 'Y', 8, 4},
      {"STAMP", 'T', 8, 0}, {"NOTE", 'C', 20, 0}, {"_NullFlags", '0', 1, 0},
  };
  const std::string path = dir + "/million_vfp.dbf";
  {
    vx::test::DbfStreamWriter table(path, fields, 0x30);
    Sequence sequence;
    char text[64];
    for (long n = 1; n <= records; ++n) {
      vx::test::DbfRecord record;
      record.deleted = n % 97 == 0;
      record.values.push_back(little_endian(static_cast<uint64_t>(n), 4));
      std::snprintf(text, sizeof text, "%s, %s %" PRIu32, pick(sequence, last_names),
                    pick(sequence, first_names), sequence.next(10000));
      record.values.push_back(text);
      const int64_t ten_thousandths = static_cast<int64_t>(sequence.next(2000000000)) - 1000000000;
      record.values.push_back(little_endian(static_cast<uint64_t>(ten_thousandths), 8));
      const uint32_t day = 2444240 + sequence.next(15000);  // from 1980 on
      const uint32_t ms = sequence.next(86400) * 1000;
      record.values.push_back(little_endian(day, 4) + little_endian(ms, 4));
      const bool null = n % 10 == 0;
      record.values.push_back(null ? std::string() : pick(sequence, cities));
      record.values.push_back(std::string(1, null ? '\x01' : '\0'));
      table.add(record);
    }
    if (!table.finish()) {
      std::fprintf(stderr, "make_million: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  // The field flags: NOTE may hold null; _NullFlags is a system field.
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) return 1;
  const unsigned char nullable = 0x02;
  const unsigned char system_binary = 0x05;
  bool written = std::fseek(file, 32 + 32 * 4 + 18, SEEK_SET) == 0 && std::fwrite(&nullable, 1, 1, file) == 1 &&
                 std::fseek(file, 32 + 32 * 5 + 18, SEEK_SET) == 0 && std::fwrite(&system_binary, 1, 1, file) == 1;
  written = std::fclose(file) == 0 && written;
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool visual_foxpro = argc >= 2 && std::string(argv[1]) == "--visual-foxpro";
  if (visual_foxpro) {
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_million [--visual-foxpro] DIR [RECORDS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const long records = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1000000;
  if (visual_foxpro) return make_visual_foxpro(dir, records);
  const std::vector<vx::test::DbfField> fields = {
      {"ID", 'N', 8, 0},      {"NAME", 'C', 30, 0}, {"CITY", 'C', 20, 0},
      {"AMOUNT", 'N', 12, 2}, {"DUE", 'D', 8, 0},   {"PAID", 'L', 1, 0},
  };
  vx::test::DbfStreamWriter table(dir + "/million.dbf", fields);
  std::vector<vx::test::NtxEntry> entries, id_entries;
  entries.reserve(static_cast<size_t>(records));
  id_entries.reserve(static_cast<size_t>(records));
  Sequence sequence;
  char text[64];
  for (long n = 1; n <= records; ++n) {
    vx::test::DbfRecord record;
    record.deleted = n % 97 == 0;
    record.values.push_back(std::to_string(n));
    std::snprintf(text, sizeof text, "%s, %s %" PRIu32, pick(sequence, last_names),
                  pick(sequence, first_names), sequence.next(10000));
    std::string name = text;
    record.values.push_back(name);
    record.values.push_back(pick(sequence, cities));
    const long cents = static_cast<long>(sequence.next(20000000)) - 10000000;
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(cents) / 100.0);
    record.values.push_back(text);
    std::snprintf(text, sizeof text, "%04" PRIu32 "%02" PRIu32 "%02" PRIu32, 1980 + sequence.next(40),
                  1 + sequence.next(12), 1 + sequence.next(28));
    record.values.push_back(n % 50 == 0 ? std::string() : std::string(text));
    record.values.push_back(sequence.next(2) ? "T" : "F");
    table.add(record);
    name.resize(30, ' ');
    entries.push_back({name, static_cast<int32_t>(n)});
    std::snprintf(text, sizeof text, "%08ld", n);  // a numeric key: the zero-filled text
    id_entries.push_back({text, static_cast<int32_t>(n)});
  }
  if (!table.finish()) {
    std::fprintf(stderr, "make_million: cannot write %s/million.dbf\n", dir.c_str());
    return 1;
  }
  vx::test::NtxLayout layout;
  layout.expression = "NAME";
  layout.key_size = 30;
  vx::test::NtxLayout id_layout;
  id_layout.expression = "ID";
  id_layout.key_size = 8;
  if (!vx::test::write_bytes(dir + "/million.ntx", vx::test::ntx_image(layout, std::move(entries))) ||
      !vx::test::write_bytes(dir + "/million_id.ntx",
                             vx::test::ntx_image(id_layout, std::move(id_entries)))) {
    std::fprintf(stderr, "make_million: cannot write the indexes in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
