// Whether a file's first bytes could be a table's header at all.
#include "engine/data/table_signature.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

// A fixed header: version, date, 1 record, header length H, record length R.
std::string header(uint8_t version, uint16_t header_length, uint16_t record_length) {
  std::string bytes(32, '\0');
  bytes[0] = static_cast<char>(version);
  bytes[4] = 1;
  bytes[8] = static_cast<char>(header_length & 0xFF);
  bytes[9] = static_cast<char>(header_length >> 8);
  bytes[10] = static_cast<char>(record_length & 0xFF);
  bytes[11] = static_cast<char>(record_length >> 8);
  return bytes;
}

TEST(TableSignature, TablesOfTheFamilyFitAndOtherFilesDoNot) {
  const struct {
    const char* what;
    std::string bytes;
    bool fits;
  } cases[] = {
      {"dBase III", header(0x03, 65, 11), true},
      {"dBase III with memo", header(0x83, 65, 11), true},
      {"Visual FoxPro", header(0x30, 328, 11), true},
      {"FoxPro with memo", header(0xF5, 65, 11), true},
      {"dBase IV with memo", header(0x8B, 65, 11), true},
      {"a header with room for no field", header(0x03, 32, 11), false},
      {"records of no bytes", header(0x03, 65, 0), false},
      {"a text file", "Dear Sir,\nthis is a letter that goes on for a while.\n", false},
      {"a PDF", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\n", false},
      {"a table cut inside its fixed header", header(0x03, 65, 11).substr(0, 6), true},
      {"an empty file", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fits_a_table_header(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.fits)
        << c.what;
  }
}

}  // namespace
}  // namespace vx
