// The dump writes today what it wrote before it was made fast (reading past 2 GiB, formatting on
// several threads, reading records in runs and from a map, walking an index's leaves on the
// workers): every fixture table in every format, in record order and in each index's order,
// both ways, on one thread and on four. Each run's output is pinned by its length and its
// 64-bit FNV-1a digest, taken from the dump as it was then. That dump wrote a memo field's
// block number, as --no-memo does now. Since the table format shows a byte that the code page
// has no character for as \xNN instead of U+FFFD, the seven table-format runs of big.dbf (DOS
// text pinned as read in 1252) are pinned as they are now: the lines differ from before only
// there, which was checked against the build that took the pins.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/dump_runner.h"

namespace vx::dump_test {
namespace {

uint64_t fnv1a(const std::string& bytes) {
  uint64_t digest = 0xcbf29ce484222325u;
  for (const unsigned char byte : bytes) {
    digest ^= byte;
    digest *= 0x100000001b3u;
  }
  return digest;
}

struct PinnedRun {
  const char* args;
  int exit_code;
  uint64_t digest;
  size_t length;
};

const PinnedRun pinned_runs[] = {
    {"--no-group --format csv test.dbf", 0, 0xe01012e431b6c899u, 54448},
    {"--no-group --format csv --recno --deleted test.dbf", 0, 0xddaa16873261a34au, 56854},
    {"--no-group --format tsv test.dbf", 0, 0xa6d8ca0a14f3cd96u, 53945},
    {"--no-group --format json test.dbf", 0, 0x7a63ac75d3afad9au, 110128},
    {"--no-group --format table test.dbf", 0, 0x7780fff88f7de46bu, 94787},
    {"--no-group --format csv -i tlast.ntx test.dbf", 0, 0x818fde6cb2500097u, 54448},
    {"--no-group --format csv --recno --deleted -i tlast.ntx test.dbf", 0, 0xb8b6ee4da80f7534u, 56854},
    {"--no-group --format tsv -i tlast.ntx test.dbf", 0, 0xb1a1a8e8552593d8u, 53945},
    {"--no-group --format json -i tlast.ntx test.dbf", 0, 0xf43b2d76be6be76eu, 110128},
    {"--no-group --format table -i tlast.ntx test.dbf", 0, 0x85418cd9316c366bu, 94787},
    {"--no-group --format csv -i tname.ntx test.dbf", 0, 0x28eec9aca6cb6777u, 54448},
    {"--no-group --format csv --recno --deleted -i tname.ntx test.dbf", 0, 0xc0e5e55cd280de54u, 56854},
    {"--no-group --format tsv -i tname.ntx test.dbf", 0, 0xcac9526da5d125fcu, 53945},
    {"--no-group --format json -i tname.ntx test.dbf", 0, 0xf3566fc3e0fdabd2u, 110128},
    {"--no-group --format table -i tname.ntx test.dbf", 0, 0xb3f018daadc8f43fu, 94787},
    {"--no-group --format csv -i tage.ntx test.dbf", 0, 0x22dc56a32b1180a7u, 54448},
    {"--no-group --format csv --recno --deleted -i tage.ntx test.dbf", 0, 0x225495c566376f78u, 56854},
    {"--no-group --format tsv -i tage.ntx test.dbf", 0, 0x62e6d00cd8496520u, 53945},
    {"--no-group --format json -i tage.ntx test.dbf", 0, 0xb2f030da93a1708eu, 110128},
    {"--no-group --format table -i tage.ntx test.dbf", 0, 0xfa89131bcd942fdfu, 94787},
    {"--no-group --format csv -i tsalary.ntx test.dbf", 0, 0xc074e45012efda33u, 54448},
    {"--no-group --format csv --recno --deleted -i tsalary.ntx test.dbf", 0, 0x67b9c8d24eea5e22u, 56854},
    {"--no-group --format tsv -i tsalary.ntx test.dbf", 0, 0x0bcca582f0d6418au, 53945},
    {"--no-group --format json -i tsalary.ntx test.dbf", 0, 0xbeb7b926d72533a0u, 110128},
    {"--no-group --format table -i tsalary.ntx test.dbf", 0, 0xe75c029b90fa74bfu, 94787},
    {"--no-group --format csv -i thired.ntx test.dbf", 0, 0x5675626c4af0a4ddu, 54448},
    {"--no-group --format csv --recno --deleted -i thired.ntx test.dbf", 0, 0xbf5933bf7d4deabeu, 56854},
    {"--no-group --format tsv -i thired.ntx test.dbf", 0, 0x375903dcd7acf842u, 53945},
    {"--no-group --format json -i thired.ntx test.dbf", 0, 0xb6916467eda71d12u, 110128},
    {"--no-group --format table -i thired.ntx test.dbf", 0, 0x36decc3c08b8d831u, 94787},
    {"--no-group --format csv -i tstate.ntx test.dbf", 0, 0x211f54d9a750746du, 54448},
    {"--no-group --format csv --recno --deleted -i tstate.ntx test.dbf", 0, 0x4db27aff737370a6u, 56854},
    {"--no-group --format tsv -i tstate.ntx test.dbf", 0, 0x406738be9ba496c6u, 53945},
    {"--no-group --format json -i tstate.ntx test.dbf", 0, 0xe36a1dbe73efd198u, 110128},
    {"--no-group --format table -i tstate.ntx test.dbf", 0, 0x70f8dc02280975d3u, 94787},
    {"--no-group --format csv -r test.dbf", 0, 0x7b4d735bd41dc575u, 54448},
    {"--no-group --format csv --recno --deleted -r test.dbf", 0, 0x0228de3a4bfc80bau, 56854},
    {"--no-group --format tsv -r test.dbf", 0, 0x85cfe937854010a8u, 53945},
    {"--no-group --format json -r test.dbf", 0, 0xee53400b95002c02u, 110128},
    {"--no-group --format table -r test.dbf", 0, 0x4dea157eceb6af87u, 94787},
    {"--no-group --format csv -i tlast.ntx -r test.dbf", 0, 0xd92b514914c1aa53u, 54448},
    {"--no-group --format csv --recno --deleted -i tlast.ntx -r test.dbf", 0, 0xd7a7a3102b98d168u, 56854},
    {"--no-group --format tsv -i tlast.ntx -r test.dbf", 0, 0x9475b1c1b539e8beu, 53945},
    {"--no-group --format json -i tlast.ntx -r test.dbf", 0, 0x66eb53c648973086u, 110128},
    {"--no-group --format table -i tlast.ntx -r test.dbf", 0, 0x61cc8b463389541bu, 94787},
    {"--no-group --format csv --no-memo big.dbf", 0, 0x04cb5713425e5643u, 1092162},
    {"--no-group --format csv --recno --deleted --no-memo big.dbf", 0, 0x897e9452ac028ed7u, 1221276},
    {"--no-group --format tsv --no-memo big.dbf", 0, 0xa94bcb428f417170u, 1032161},
    {"--no-group --format json --no-memo big.dbf", 0, 0x071be884563c8582u, 2334033},
    {"--no-group --format table --no-memo big.dbf", 0, 0x206e1567d873176du, 1950195},
    {"--no-group --format csv -i bname.ntx --no-memo big.dbf", 0, 0x05d22de91b82c99bu, 1092162},
    {"--no-group --format csv --recno --deleted -i bname.ntx --no-memo big.dbf", 0, 0xa25fe2f229aea12bu,
     1221276},
    {"--no-group --format tsv -i bname.ntx --no-memo big.dbf", 0, 0xd126d4e609f8337eu, 1032161},
    {"--no-group --format json -i bname.ntx --no-memo big.dbf", 0, 0xc7c175a08326af50u, 2334033},
    {"--no-group --format table -i bname.ntx --no-memo big.dbf", 0, 0xe4efbff41a56c0b5u, 1950195},
    {"--no-group --format csv -i bamount.ntx --no-memo big.dbf", 0, 0xe20695e201f3fdc1u, 1092162},
    {"--no-group --format csv --recno --deleted -i bamount.ntx --no-memo big.dbf", 0, 0xefc71c2d925ece77u,
     1221276},
    {"--no-group --format tsv -i bamount.ntx --no-memo big.dbf", 0, 0x30c0806b333a49fcu, 1032161},
    {"--no-group --format json -i bamount.ntx --no-memo big.dbf", 0, 0xe624a3b480048996u, 2334033},
    {"--no-group --format table -i bamount.ntx --no-memo big.dbf", 0, 0x27a37e6569b8c44fu, 1950195},
    {"--no-group --format csv -i bdue.ntx --no-memo big.dbf", 0, 0x40a7fc21e0d76139u, 1092162},
    {"--no-group --format csv --recno --deleted -i bdue.ntx --no-memo big.dbf", 0, 0xbb79527f7e68b343u,
     1221276},
    {"--no-group --format tsv -i bdue.ntx --no-memo big.dbf", 0, 0xca910d1a3c8352d0u, 1032161},
    {"--no-group --format json -i bdue.ntx --no-memo big.dbf", 0, 0x97640b875c4272c8u, 2334033},
    {"--no-group --format table -i bdue.ntx --no-memo big.dbf", 0, 0x5afc056d0f40b4b5u, 1950195},
    {"--no-group --format csv -i bcity.ntx --no-memo big.dbf", 0, 0x3e8115bd568ebda7u, 1092162},
    {"--no-group --format csv --recno --deleted -i bcity.ntx --no-memo big.dbf", 0, 0xa5215345e76140c9u,
     1221276},
    {"--no-group --format tsv -i bcity.ntx --no-memo big.dbf", 0, 0x8f11d9bd1c90927eu, 1032161},
    {"--no-group --format json -i bcity.ntx --no-memo big.dbf", 0, 0x3b82f85776e14a22u, 2334033},
    {"--no-group --format table -i bcity.ntx --no-memo big.dbf", 0, 0x64a83b88af79f30du, 1950195},
    {"--no-group --format csv -r --no-memo big.dbf", 0, 0xd4f8eb6cc7730db7u, 1092162},
    {"--no-group --format csv --recno --deleted -r --no-memo big.dbf", 0, 0x045916b16a2f937du, 1221276},
    {"--no-group --format tsv -r --no-memo big.dbf", 0, 0x126f6f180246c53au, 1032161},
    {"--no-group --format json -r --no-memo big.dbf", 0, 0xfd95feebe6e1412au, 2334033},
    {"--no-group --format table -r --no-memo big.dbf", 0, 0xca2ac18735e69bb5u, 1950195},
    {"--no-group --format csv -i bname.ntx -r --no-memo big.dbf", 0, 0x0620bcd58ce78c43u, 1092162},
    {"--no-group --format csv --recno --deleted -i bname.ntx -r --no-memo big.dbf", 0, 0xca323df53e266011u,
     1221276},
    {"--no-group --format tsv -i bname.ntx -r --no-memo big.dbf", 0, 0xfe1dc8576405a530u, 1032161},
    {"--no-group --format json -i bname.ntx -r --no-memo big.dbf", 0, 0x25a9aa1c10d76698u, 2334033},
    {"--no-group --format table -i bname.ntx -r --no-memo big.dbf", 0, 0x9eb018f98ff6e7a9u, 1950195},
    {"--no-group --format csv tprice.dbf", 0, 0x7c84f1fb62f1de0bu, 3573},
    {"--no-group --format csv --recno --deleted tprice.dbf", 0, 0xfa50aaa523dfb7f8u, 4979},
    {"--no-group --format tsv tprice.dbf", 0, 0x11b3699b34e1b3c1u, 3272},
    {"--no-group --format json tprice.dbf", 0, 0x507fa5c3d6e88766u, 7763},
    {"--no-group --format table tprice.dbf", 0, 0xa3b3429238df3a70u, 5134},
    {"--no-group --format csv -i tprstr.ntx tprice.dbf", 0, 0x7d4f13df59ce3519u, 3573},
    {"--no-group --format csv --recno --deleted -i tprstr.ntx tprice.dbf", 0, 0xe91689c7ae515550u, 4979},
    {"--no-group --format tsv -i tprstr.ntx tprice.dbf", 0, 0xe739c8b8efe01399u, 3272},
    {"--no-group --format json -i tprstr.ntx tprice.dbf", 0, 0x03982c77b6946c62u, 7763},
    {"--no-group --format table -i tprstr.ntx tprice.dbf", 0, 0x9ac4a3ab8cc04dfau, 5134},
    {"--no-group --format csv -i tpr0.ntx tprice.dbf", 0, 0x03d406da973591f3u, 3573},
    {"--no-group --format csv --recno --deleted -i tpr0.ntx tprice.dbf", 0, 0x8d5e9b19c7e0504cu, 4979},
    {"--no-group --format tsv -i tpr0.ntx tprice.dbf", 0, 0x6ab1e3eadd444765u, 3272},
    {"--no-group --format json -i tpr0.ntx tprice.dbf", 0, 0x8c7d56a57f5f1aa8u, 7763},
    {"--no-group --format table -i tpr0.ntx tprice.dbf", 0, 0x77d732530310f17cu, 5134},
    {"--no-group --format csv -i tpr3.ntx tprice.dbf", 0, 0xb8f18687c61ce1efu, 3573},
    {"--no-group --format csv --recno --deleted -i tpr3.ntx tprice.dbf", 0, 0xecb9ae4a9c68cbf2u, 4979},
    {"--no-group --format tsv -i tpr3.ntx tprice.dbf", 0, 0x919d6acade5bba3du, 3272},
    {"--no-group --format json -i tpr3.ntx tprice.dbf", 0, 0xcd419682e0670392u, 7763},
    {"--no-group --format table -i tpr3.ntx tprice.dbf", 0, 0x52daf96a3ab5fb34u, 5134},
    {"--no-group --format csv -r tprice.dbf", 0, 0x3c69f65329266d4fu, 3573},
    {"--no-group --format csv --recno --deleted -r tprice.dbf", 0, 0x72b0696c3a443060u, 4979},
    {"--no-group --format tsv -r tprice.dbf", 0, 0x1c74581244a0f027u, 3272},
    {"--no-group --format json -r tprice.dbf", 0, 0x5812840da5207f18u, 7763},
    {"--no-group --format table -r tprice.dbf", 0, 0x123a98ed13a0631eu, 5134},
    {"--no-group --format csv -i tprstr.ntx -r tprice.dbf", 0, 0x2fb936895314e6fdu, 3573},
    {"--no-group --format csv --recno --deleted -i tprstr.ntx -r tprice.dbf", 0, 0x9ed3b789dc4881f4u, 4979},
    {"--no-group --format tsv -i tprstr.ntx -r tprice.dbf", 0, 0xe87e3e823f42dc07u, 3272},
    {"--no-group --format json -i tprstr.ntx -r tprice.dbf", 0, 0x021f171c3aaf8d00u, 7763},
    {"--no-group --format table -i tprstr.ntx -r tprice.dbf", 0, 0xe9ae586137053738u, 5134},
    {"--no-group --format csv empty.dbf", 0, 0xc04464fe5ecb4b7bu, 10},
    {"--no-group --format csv --recno --deleted empty.dbf", 0, 0xc67c037cf3d8f7bfu, 24},
    {"--no-group --format tsv empty.dbf", 0, 0xe4d851c6c5e1b311u, 9},
    {"--no-group --format json empty.dbf", 0, 0xcbf29ce484222325u, 0},
    {"--no-group --format table empty.dbf", 0, 0x50886c21e5b639cdu, 32},
    {"--no-group --format csv -r empty.dbf", 0, 0xc04464fe5ecb4b7bu, 10},
    {"--no-group --format csv --recno --deleted -r empty.dbf", 0, 0xc67c037cf3d8f7bfu, 24},
    {"--no-group --format tsv -r empty.dbf", 0, 0xe4d851c6c5e1b311u, 9},
    {"--no-group --format json -r empty.dbf", 0, 0xcbf29ce484222325u, 0},
    {"--no-group --format table -r empty.dbf", 0, 0x50886c21e5b639cdu, 32},
    {"--format csv test.dbf", 0, 0x22dc56a32b1180a7u, 54448},
};

std::vector<std::string> words_of(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The run in words, so that a failure says which one it is: the table, the format, the order
// and the other options.
std::string describe(const std::vector<std::string>& args, const char* threads) {
  std::string format = "csv", order = "record order", options;
  bool descending = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--threads" && i + 1 < args.size()) {
      ++i;
    } else if (word == "--format" && i + 1 < args.size()) {
      format = args[++i];
    } else if (word == "-i" && i + 1 < args.size()) {
      order = "the order of " + args[++i];
    } else if (word == "-r") {
      descending = true;
    } else if (word.rfind("--", 0) == 0) {
      options += " " + word;
    }
  }
  return "table " + args.back() + ", format " + format + ", " + order +
         (descending ? " from the bottom" : "") + ", options" + (options.empty() ? " none" : options) +
         ", on " + threads + " thread(s)";
}

// A line as a message can show it: bytes outside printable ASCII escaped, long lines cut.
std::string shown(const std::string& line) {
  std::string text;
  for (const unsigned char byte : line.substr(0, 160)) {
    if (byte >= 0x20 && byte < 0x7f) {
      text += static_cast<char>(byte);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      text += escape;
    }
  }
  return line.size() > 160 ? text + "..." : text;
}

// The first line where the output differs from the expected output, both shown.
std::string first_difference(const std::string& expected, const std::string& got) {
  const std::vector<std::string> want = lines_of(expected), have = lines_of(got);
  size_t line = 0;
  while (line < want.size() && line < have.size() && want[line] == have[line]) ++line;
  const auto at = [line](const std::vector<std::string>& lines) {
    if (line >= lines.size()) return std::string("(the output has ended)");
    std::string quoted(1, '"');
    quoted.append(shown(lines[line])).push_back('"');
    return quoted;
  };
  return "first difference at line " + std::to_string(line + 1) + ":\n  expected " + at(want) +
         "\n  written  " + at(have);
}

bool matches(const DumpRun& run, const PinnedRun& pinned) {
  return run.exit_code == pinned.exit_code && run.out.size() == pinned.length &&
         fnv1a(run.out) == pinned.digest;
}

// The output a run should have written, to show where it went wrong: from the build that
// VANTORIX_PINNED_REFERENCE_DUMP names (any build whose output still matches the pins, such as
// one of the commit that took them), else from the run on the other thread count when that one
// matches.
std::string expected_output(const std::vector<std::string>& args, const PinnedRun& pinned,
                            const DumpRun* other) {
  if (const char* reference = std::getenv("VANTORIX_PINNED_REFERENCE_DUMP")) {
    const DumpRun run = run_dump_program(reference, args);
    if (matches(run, pinned)) return run.out;
    return {};
  }
  if (other != nullptr && matches(*other, pinned)) return other->out;
  return {};
}

TEST(PinnedOutput, EveryFixtureInEveryFormatAndOrderIsWrittenAsBefore) {
  // The pins were taken when a table that names no code page was read in Windows-1252, before
  // the code page was found from the text: big.dbf, in DOS 850, is pinned as read in 1252.
  setenv("VANTORIX_CODEPAGE", "1252", 1);
  for (const PinnedRun& pinned : pinned_runs) {
    const std::vector<std::string> words = words_of(pinned.args);
    std::vector<std::vector<std::string>> args;
    std::vector<DumpRun> runs;
    for (const char* threads : {"1", "4"}) {
      args.push_back({"--threads", threads});
      args.back().insert(args.back().end(), words.begin(), words.end());
      runs.push_back(run_dump(args.back()));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      const DumpRun& run = runs[i];
      if (matches(run, pinned)) continue;
      const std::string what = describe(args[i], args[i][1].c_str());
      EXPECT_EQ(run.exit_code, pinned.exit_code) << what << ": " << run.err;
      const std::string expected = expected_output(args[i], pinned, &runs[1 - i]);
      if (expected.empty()) {
        ADD_FAILURE()
            << what << " (" << pinned.args << ") is not written as before: " << run.out.size()
            << " bytes, digest " << std::hex << fnv1a(run.out) << ", pinned " << pinned.length
            << " bytes, digest " << pinned.digest << std::dec
            << ". To see the first differing line, set VANTORIX_PINNED_REFERENCE_DUMP to a "
               "vantorix-dump built from a commit whose output matches the pins (49d3e5d took them).";
      } else if (expected != run.out) {
        ADD_FAILURE() << what << " (" << pinned.args << ") is not written as before; "
                      << first_difference(expected, run.out);
      }
    }
  }
}

}  // namespace
}  // namespace vx::dump_test
