// Tables of the whole dBase/FoxPro family, written by independent programs and by a writer of
// the published layouts (tests/fixtures/families): every field of every record reads as its
// writer stored it, in JSON; a null is an empty cell in CSV and TSV and meets no condition of
// --where but <>; a blob shows as its size in the table format; the structure names every type
// and the version in words, without _NullFlags; --check passes the sound tables and names the
// fault of the damaged ones; a version or type byte the family does not use is refused with
// the byte named.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/tools/dump_runner.h"
#include "tests/tools/fixture_files.h"
#include "tests/tools/json_lines.h"

namespace vx::dump_test {
namespace {

const std::string families = "families/";

// ---- the expected data

struct FieldShape {
  std::string name;
  std::string type;
  int width = 0;
  int decimals = 0;
};

struct ExpectedTable {
  std::string file;
  std::string version;  // in words
  int records = 0;
  std::vector<FieldShape> fields;
  // record number -> field name (and "deleted") -> the JSON value
  std::map<int, std::map<std::string, std::string>> values;

  std::string type_of(const std::string& name) const {
    for (const FieldShape& field : fields)
      if (field.name == name) return field.type;
    return "";
  }
};

// Names the case in test output by its file.
void PrintTo(const ExpectedTable& table, std::ostream* out) { *out << table.file; }

std::vector<ExpectedTable> load_expected() {
  std::vector<ExpectedTable> tables;
  std::map<std::string, size_t> by_file;
  std::ifstream structure(fixture(families + "structure.txt"));
  std::string line;
  while (std::getline(structure, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> cells = split(line, '\t');
    if (cells[0] == "table" && cells.size() == 4) {
      by_file[cells[1]] = tables.size();
      ExpectedTable table;
      table.file = cells[1];
      table.version = cells[2];
      table.records = std::atoi(cells[3].c_str());
      tables.push_back(std::move(table));
    } else if (cells[0] == "field" && cells.size() == 6 && by_file.count(cells[1])) {
      tables[by_file[cells[1]]].fields.push_back(
          {cells[2], cells[3], std::atoi(cells[4].c_str()), std::atoi(cells[5].c_str())});
    }
  }
  std::ifstream expected(fixture(families + "expected.txt"));
  while (std::getline(expected, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t first = line.find('\t'), second = line.find('\t', first + 1),
                 third = line.find('\t', second + 1);
    if (third == std::string::npos || !by_file.count(line.substr(0, first))) continue;
    tables[by_file[line.substr(0, first)]].values[std::atoi(
        line.substr(first + 1, second - first - 1).c_str())][line.substr(second + 1, third - second - 1)] =
        line.substr(third + 1);
  }
  return tables;
}

const std::vector<ExpectedTable>& expected_tables() {
  static const std::vector<ExpectedTable> tables = load_expected();
  return tables;
}

std::string test_name(const std::string& file) {
  std::string name;
  for (char c : file) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Whether the dump's value is the expected one: numbers compared as numbers (currency as its
// exact decimal), everything else exactly.
::testing::AssertionResult same_value(const JsonValue& got, const std::string& expected_json,
                                      const std::string& type) {
  std::string text = expected_json;
  JsonReader reader(text);
  const std::optional<JsonValue> want = reader.value();
  if (!want) return ::testing::AssertionFailure() << "expected.txt holds no JSON value: " << expected_json;
  if (got.kind != want->kind) return ::testing::AssertionFailure() << "of another kind";
  if (got.kind == JsonValue::kNumber) {
    if (type == "Y" || type == "N" || type == "F") {
      if (canonical_decimal(got.text) == canonical_decimal(want->text)) return ::testing::AssertionSuccess();
      if (type == "Y") return ::testing::AssertionFailure() << "not the exact decimal";
    }
    if (std::strtod(got.text.c_str(), nullptr) == std::strtod(want->text.c_str(), nullptr))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "another number";
  }
  if (got.text == want->text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "another value";
}

// Splits one CSV line (quoted cells with doubled quotes; no line breaks inside the cells
// this test looks at).
std::vector<std::string> csv_cells(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else if (c != '\r') {
      cells.back() += c;
    }
  }
  return cells;
}

bool has_line_break(const std::string& json) {
  return json.find("\\n") != std::string::npos || json.find("\\r") != std::string::npos;
}

class FamilyTableTest : public ::testing::TestWithParam<ExpectedTable> {};

TEST_P(FamilyTableTest, EveryFieldReadsAsItsWriterStoredItInJson) {
  const ExpectedTable& table = GetParam();
  const DumpRun run = run_dump({"--format", "json", "--recno", "--deleted", "--threads", "1", "--codepage",
                                "1252", families + table.file});
  ASSERT_EQ(run.exit_code, 0) << table.file << ": " << run.err;
  EXPECT_EQ(run.err, "") << table.file;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), static_cast<size_t>(table.records)) << table.file << ":\n" << run.out;
  std::vector<std::string> names{"recno", "deleted"};
  for (const FieldShape& field : table.fields) names.push_back(field.name);
  for (const std::string& line : lines) {
    JsonReader reader(line);
    const auto members = reader.object();
    ASSERT_TRUE(members && reader.at_end()) << table.file << ": not one JSON object: " << line;
    std::vector<std::string> got_names;
    for (const auto& member : *members) got_names.push_back(member.first);
    EXPECT_EQ(got_names, names) << table.file << ": the members of " << line;
    ASSERT_FALSE(members->empty());
    const int record = std::atoi(members->front().second.text.c_str());
    ASSERT_TRUE(table.values.count(record)) << table.file << ": record " << record;
    const std::map<std::string, std::string>& want = table.values.at(record);
    for (const auto& [name, value] : *members) {
      if (name == "recno" || !want.count(name)) continue;
      const std::string type = name == "deleted" ? "L" : table.type_of(name);
      EXPECT_TRUE(same_value(value, want.at(name), type))
          << table.file << " record " << record << " field " << name << " (" << type << "): dump "
          << (value.kind == JsonValue::kString ? "\"" + value.text + "\"" : value.text) << ", expected "
          << want.at(name);
    }
  }
}

// A null is an empty cell in CSV and TSV; numbers there are the same numbers as in JSON.
TEST_P(FamilyTableTest, NullsAreEmptyCellsInCsvAndTsv) {
  const ExpectedTable& table = GetParam();
  for (const std::string format : {"csv", "tsv"}) {
    const DumpRun run = run_dump(
        {"--format", format, "--recno", "--threads", "1", "--codepage", "1252", families + table.file});
    ASSERT_EQ(run.exit_code, 0) << table.file << " " << format << ": " << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_FALSE(lines.empty()) << table.file << " " << format;
    const auto cells_of = [&](const std::string& line) {
      return format == "csv" ? csv_cells(line) : split(line, '\t');
    };
    const std::vector<std::string> header = cells_of(lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> cells = cells_of(lines[i]);
      const int record = std::atoi(cells[0].c_str());
      // A record with a line break in a memo spans lines: its cells are not looked at here.
      if (cells.size() != header.size() || !table.values.count(record)) continue;
      const std::map<std::string, std::string>& want = table.values.at(record);
      bool breaks = false;
      for (const auto& entry : want) breaks = breaks || has_line_break(entry.second);
      if (breaks) continue;
      for (size_t c = 1; c < header.size(); ++c) {
        if (!want.count(header[c])) continue;
        const std::string& expected = want.at(header[c]);
        const std::string type = table.type_of(header[c]);
        const std::string where = table.file + " " + format + " record " + std::to_string(record) +
                                  " field " + header[c] + ": " + cells[c] + ", expected " + expected;
        if (expected == "null") {
          EXPECT_EQ(cells[c], "") << where;
        } else if (type.size() == 1 && std::string("IN+FBOY").find(type) != std::string::npos) {
          EXPECT_TRUE(same_value({JsonValue::kNumber, cells[c]}, expected, type)) << where;
        }
      }
    }
  }
}

TEST_P(FamilyTableTest, StructureNamesEveryTypeAndTheVersionInWords) {
  const ExpectedTable& table = GetParam();
  const DumpRun run = run_dump({"-s", "--codepage", "1252", families + table.file});
  ASSERT_EQ(run.exit_code, 0) << table.file << ": " << run.err;
  std::vector<std::string> got;
  int records = -1;
  for (const std::string& line : lines_of(run.out)) {
    const std::vector<std::string> cells = split(trimmed(line), ' ');
    std::vector<std::string> words;
    for (const std::string& cell : cells)
      if (!cell.empty()) words.push_back(cell);
    if (words.size() == 5 && words[0].size() == 3 && std::isdigit(static_cast<unsigned char>(words[0][0])))
      got.push_back(words[1] + " " + words[2] + " " + std::to_string(std::atoi(words[3].c_str())) + " " +
                    std::to_string(std::atoi(words[4].c_str())));
    if (line.starts_with("# Records in File: ")) records = std::atoi(line.substr(19).c_str());
  }
  std::vector<std::string> want;
  for (const FieldShape& field : table.fields)
    want.push_back(field.name + " " + field.type + " " + std::to_string(field.width) + " " +
                   std::to_string(field.decimals));
  EXPECT_EQ(got, want) << table.file << ":\n" << run.out;
  EXPECT_EQ(records, table.records) << table.file;
  EXPECT_NE(run.out.find(table.version), std::string::npos)
      << table.file << ": the version \"" << table.version << "\" is not named:\n"
      << run.out;
}

TEST_P(FamilyTableTest, CheckFindsItSound) {
  const ExpectedTable& table = GetParam();
  const DumpRun run = run_dump({"--check", "--codepage", "1252", families + table.file});
  EXPECT_EQ(run.exit_code, 0) << table.file << ":\n" << run.out << run.err;
  ASSERT_FALSE(lines_of(run.out).empty()) << table.file;
  EXPECT_EQ(lines_of(run.out).back().rfind("ok: ", 0), 0u) << table.file << ":\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyTableTest, ::testing::ValuesIn(expected_tables()),
                         [](const auto& info) { return test_name(info.param.file); });

// The expected data reads whole: a record of every table has its values, and no table lists
// the hidden _NullFlags among its fields.
TEST(FamilyFixturesTest, ExpectedDataIsWhole) {
  ASSERT_FALSE(expected_tables().empty());
  for (const ExpectedTable& table : expected_tables()) {
    EXPECT_EQ(table.values.size(), static_cast<size_t>(table.records)) << table.file;
    for (const FieldShape& field : table.fields) EXPECT_NE(field.name, "_NullFlags") << table.file;
  }
}

// A null meets no comparison but <>, whether it is a shapefile writer's asterisks, a Visual
// FoxPro null flag or a blank: the records that meet each condition, by number.
TEST(FamilyNullsTest, ANullMeetsNoComparisonButNotEqual) {
  const struct {
    const char* file;
    const char* condition;
    std::vector<std::string> records;
  } cases[] = {
      {"gdal_nulls.dbf", "QTY > -100", {"1", "3", "4"}},
      {"gdal_nulls.dbf", "QTY < 1", {"3", "4"}},
      {"gdal_nulls.dbf", "QTY = 0", {"4"}},
      {"gdal_nulls.dbf", "QTY <> 12", {"2", "3", "4"}},
      {"r_foreign.dbf", "PRICE >= -1000000", {"1", "3", "4"}},
      {"dbf_vfp.dbf", "SCORE >= 0", {"1", "4"}},
      {"dbf_vfp.dbf", "SCORE <> 7", {"2", "3", "4"}},
      {"dbf_vfp.dbf", "AMT < 100", {"1", "3", "4"}},
      {"dbf_vfp.dbf", "PRICE > 0", {"1", "3"}},
      {"layout_db7.dbf", "COUNT < 0", {"2", "4"}},
      {"layout_db7.dbf", "QTY <> 1.5", {"2", "3", "4"}},
      {"layout_vfp_varchar.dbf", "COUNT > -5", {"1", "2", "4", "5"}},
  };
  for (const auto& c : cases) {
    const DumpRun run = run_dump({"--format", "tsv", "--recno", "-w", c.condition, families + c.file});
    ASSERT_EQ(run.exit_code, 0) << c.file << " " << c.condition << ": " << run.err;
    EXPECT_EQ(record_numbers(run), c.records) << c.file << " " << c.condition;
  }
}

// A blob shows as its size in the table format (its bytes go to JSON in base64).
TEST(FamilyBlobTest, TheTableFormatShowsABlobByItsSize) {
  const struct {
    const char* file;
    const char* fields;
    std::vector<std::string> shown;
  } cases[] = {
      {"dbf_foxpro.dbf", "PIC,OBJ", {"<48 bytes>", "<8 bytes>"}},
      {"dbf_vfp.dbf", "PIC,OBJ", {"<48 bytes>", "<4 bytes>"}},
      {"layout_vfp_varchar.dbf", "DATA", {"<8 bytes>"}},
  };
  for (const auto& c : cases) {
    const DumpRun run = run_dump({"--format", "table", "-n", "1", "-f", c.fields, families + c.file});
    ASSERT_EQ(run.exit_code, 0) << c.file << ": " << run.err;
    for (const std::string& size : c.shown)
      EXPECT_NE(run.out.find(size), std::string::npos) << c.file << ": no " << size << " in\n" << run.out;
  }
}

// ---- damaged variants

struct DamagedCase {
  std::string file;
  std::string kind;
  std::vector<std::string> named;  // the finding names one of these
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.file; }

std::vector<DamagedCase> load_damaged() {
  std::vector<DamagedCase> cases;
  std::ifstream in(fixture(families + "damaged/damaged.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> cells = split(line, '\t');
    if (cells.size() == 3) cases.push_back({cells[0], cells[1], split(cells[2], '|')});
  }
  return cases;
}

std::set<std::string> kinds_in(const std::string& json) {
  std::set<std::string> kinds;
  for (const std::string& line : lines_of(json)) {
    JsonReader reader(line);
    const auto members = reader.object();
    if (!members) continue;
    for (const auto& [name, value] : *members)
      if (name == "kind") kinds.insert(value.text);
  }
  return kinds;
}

// Whether the text names one of these on its own: not as a piece of a longer word or number.
bool names_one_of(const std::string& text, const std::vector<std::string>& named) {
  const auto word_character = [&](size_t at) {
    return at < text.size() && std::isalnum(static_cast<unsigned char>(text[at]));
  };
  for (const std::string& n : named)
    for (size_t at = text.find(n); at != std::string::npos; at = text.find(n, at + 1))
      if ((at == 0 || !word_character(at - 1)) && !word_character(at + n.size())) return true;
  return false;
}

class DamagedFamilyTableTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFamilyTableTest, CheckNamesTheFault) {
  const DamagedCase& c = GetParam();
  const std::string path = families + "damaged/" + c.file;
  const DumpRun json = run_dump({"--check", "--format", "json", path});
  const DumpRun text = run_dump({"--check", path});
  EXPECT_EQ(json.exit_code, 1) << json.out << json.err;
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_TRUE(kinds_in(json.out).count(c.kind)) << c.file << ": no finding of kind " << c.kind << ":\n"
                                                << json.out;
  ASSERT_FALSE(lines_of(text.out).empty());
  EXPECT_EQ(lines_of(text.out).back().rfind("FAULTY: ", 0), 0u) << text.out;
  EXPECT_TRUE(names_one_of(text.out, c.named))
      << c.file << ": the finding does not name " << c.named.front() << ":\n"
      << text.out;
}

INSTANTIATE_TEST_SUITE_P(Families, DamagedFamilyTableTest, ::testing::ValuesIn(load_damaged()),
                         [](const auto& info) { return test_name(info.param.file); });

// A version byte or a field type the family does not use is refused at open, never read as
// text: the message names the file and the byte.
TEST(FamilyRefusalTest, AnUnknownVersionOrTypeIsRefusedNamingTheByte) {
  const struct {
    const char* file;
    std::vector<std::string> named;
  } cases[] = {
      {"unknown_version.dbf", {"0x45", "69"}},
      {"unknown_type.dbf", {"Z", "0x5A", "0x5a"}},
  };
  for (const auto& c : cases) {
    for (const char* format : {"json", "csv"}) {
      const DumpRun run = run_dump({"--format", format, families + "damaged/" + c.file});
      EXPECT_EQ(run.exit_code, 1) << c.file << " " << format << ":\n" << run.out;
      EXPECT_EQ(run.out, "") << c.file << " " << format;
      EXPECT_NE(run.err.find(c.file), std::string::npos) << c.file << ": " << run.err;
      EXPECT_TRUE(names_one_of(run.err, c.named)) << c.file << ": the byte is not named: " << run.err;
    }
  }
}

}  // namespace
}  // namespace vx::dump_test
