#include "tools/vantorix-dump/options.h"

#include <getopt.h>

#include <charconv>
#include <string_view>

#include "vantorix_version.h"

namespace vx::dump {

namespace {

enum LongOnly : int {
  opt_exact = 1000,
  opt_exact_match,
  opt_case_sensitive,
  opt_recno,
  opt_deleted,
  opt_format,
  opt_key,
  opt_codepage,
  opt_no_group,
  opt_no_memo,
  opt_version,
  opt_check,
  opt_threads,
  opt_csv_safe,
  opt_replace,
  opt_schema,
  opt_pg_varchar,
  opt_quiet,
  opt_sql,
  opt_filter,
};

const option long_options[] = {
    {"structure", no_argument, nullptr, 's'},
    {"index", required_argument, nullptr, 'i'},
    {"reverse", no_argument, nullptr, 'r'},
    {"seek", required_argument, nullptr, 'k'},
    {"exact", no_argument, nullptr, opt_exact},
    {"where", required_argument, nullptr, 'w'},
    {"filter", required_argument, nullptr, opt_filter},
    {"exact-match", no_argument, nullptr, opt_exact_match},
    {"case-sensitive", no_argument, nullptr, opt_case_sensitive},
    {"limit", required_argument, nullptr, 'n'},
    {"fields", required_argument, nullptr, 'f'},
    {"recno", no_argument, nullptr, opt_recno},
    {"deleted", no_argument, nullptr, opt_deleted},
    {"format", required_argument, nullptr, opt_format},
    {"key", no_argument, nullptr, opt_key},
    {"codepage", required_argument, nullptr, opt_codepage},
    {"no-group", no_argument, nullptr, opt_no_group},
    {"no-memo", no_argument, nullptr, opt_no_memo},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, opt_version},
    {"check", no_argument, nullptr, opt_check},
    {"threads", required_argument, nullptr, opt_threads},
    {"csv-safe", no_argument, nullptr, opt_csv_safe},
    {"output", required_argument, nullptr, 'o'},
    {"replace", no_argument, nullptr, opt_replace},
    {"schema", required_argument, nullptr, opt_schema},
    {"pg-varchar", no_argument, nullptr, opt_pg_varchar},
    {"quiet", no_argument, nullptr, opt_quiet},
    {"sql", required_argument, nullptr, opt_sql},
    {nullptr, 0, nullptr, 0},
};

std::optional<OutputFormat> format_named(std::string_view name) {
  if (name == "table") return OutputFormat::table;
  if (name == "csv") return OutputFormat::csv;
  if (name == "tsv") return OutputFormat::tsv;
  if (name == "json") return OutputFormat::json;
  if (name == "sqlite") return OutputFormat::sqlite;
  if (name == "postgres") return OutputFormat::postgres;
  return std::nullopt;
}

// Splits "A,B,,C" into A, B, C; blanks around a name are dropped, empty names are an error.
bool split_field_list(std::string_view list, std::vector<std::string>& out) {
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    std::string_view name = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty()) return false;
    out.emplace_back(name);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

ParseResult failure(std::string why) { return ParseResult{std::nullopt, std::move(why)}; }

// The tables of an export into a database, and what goes with it: several tables in one run
// take no option that names something in one table.
ParseResult database_export(DumpOptions& options, int argc, char** argv) {
  const bool sqlite = *options.format == OutputFormat::sqlite;
  if (sqlite && options.output.empty()) return failure("--format sqlite needs --output FILE.db");
  if (sqlite && (!options.schema.empty() || options.pg_varchar))
    return failure("--schema and --pg-varchar go with --format postgres");
  if (options.structure || options.check || options.show_key || options.show_recno || !options.memo_texts)
    return failure(
        "--format sqlite and postgres write the fields: no --structure, --check, --key, --recno or --no-memo");
  options.data_files.assign(argv + optind, argv + argc);
  options.data_file = options.data_files.front();
  if (options.data_files.size() > 1 && (!options.index_files.empty() || options.seek_key || options.where ||
                                        !options.fields.empty() || options.limit))
    return failure("--index, --seek, --where, --fields and --limit go with one table only");
  if (options.seek_exact && !options.seek_key) return failure("--exact needs --seek");
  return ParseResult{options, {}};
}

}  // namespace

ParseResult parse_command_line(int argc, char** argv) {
  DumpOptions options;
  opterr = 0;  // our own messages, with the usage line
  optind = 0;  // a fresh scan (0 also resets getopt's internal state)
  int c;
  while ((c = getopt_long(argc, argv, ":si:rk:w:n:f:o:hv", long_options, nullptr)) != -1) {
    switch (c) {
      case 's':
        options.structure = true;
        break;
      case 'v':
        options.verbose = true;
        break;
      case 'i':
        options.index_files.emplace_back(optarg);
        break;
      case 'r':
        options.reverse = true;
        break;
      case 'k':
        options.seek_key = optarg;
        break;
      case opt_exact:
        options.seek_exact = true;
        break;
      case 'w':
        options.where = optarg;
        break;
      case opt_filter:
        options.filter = optarg;
        break;
      case opt_exact_match:
        options.exact_match = true;
        break;
      case opt_case_sensitive:
        options.case_sensitive = true;
        break;
      case 'n': {
        std::string_view text(optarg);
        int64_t n = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || end != text.data() + text.size() || n < 0)
          return failure("--limit needs a number of records, not '" + std::string(text) + "'");
        options.limit = n;
        break;
      }
      case 'f':
        if (!split_field_list(optarg, options.fields))
          return failure("--fields needs a comma-separated list of field names");
        break;
      case opt_recno:
        options.show_recno = true;
        break;
      case opt_deleted:
        options.show_deleted = true;
        break;
      case opt_format:
        options.format = format_named(optarg);
        if (!options.format) return failure("unknown format '" + std::string(optarg) + "'");
        break;
      case opt_key:
        options.show_key = true;
        break;
      case opt_csv_safe:
        options.csv_safe = true;
        break;
      case opt_codepage:
        if (*optarg == '\0') return failure("--codepage needs a code page");
        options.code_page = optarg;
        break;
      case opt_no_group:
        options.open_group = false;
        break;
      case opt_no_memo:
        options.memo_texts = false;
        break;
      case 'h':
        options.help = true;
        break;
      case opt_version:
        options.version = true;
        break;
      case opt_check:
        options.check = true;
        break;
      case opt_threads: {
        std::string_view text(optarg);
        int n = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > max_threads)
          return failure("--threads needs a number from 1 to 64, not '" + std::string(text) + "'");
        options.threads = n;
        break;
      }
      case opt_sql:
        options.sql = optarg;
        break;
      case 'o':
        if (*optarg == '\0') return failure("--output needs a file name");
        options.output = optarg;
        break;
      case opt_replace:
        options.replace = true;
        break;
      case opt_schema:
        if (*optarg == '\0') return failure("--schema needs a schema name");
        options.schema = optarg;
        break;
      case opt_pg_varchar:
        options.pg_varchar = true;
        break;
      case opt_quiet:
        options.quiet = true;
        break;
      case ':':
        return failure(std::string("option ") + argv[optind - 1] + " needs a value");
      default: {
        // getopt_long leaves the bad option in optopt (short) or at optind - 1 (long).
        if (optopt != 0 && optopt < 256)
          return failure(std::string("unknown option -") + static_cast<char>(optopt));
        return failure(std::string("unknown or incomplete option ") + argv[optind - 1]);
      }
    }
  }
  if (options.help || options.version) return ParseResult{options, {}};
  if (options.check && (options.structure || options.seek_key || options.where))
    return failure("--check verifies the whole table: it takes no --structure, --seek or --where");
  if (options.filter && (options.check || options.where))
    return failure("--filter is the whole condition: it takes no --where or --check");
  if (optind >= argc) return failure("no data file given");
  if (options.sql) {
    if (options.format && exports_to_database(*options.format))
      return failure("--sql writes its result as table, csv, tsv or json");
    options.data_files.assign(argv + optind, argv + argc);
    options.data_file = options.data_files.front();
    return ParseResult{options, {}};
  }
  if (options.format && exports_to_database(*options.format)) return database_export(options, argc, argv);
  if (!options.output.empty() || options.replace || !options.schema.empty() || options.pg_varchar)
    return failure("--output, --replace, --schema and --pg-varchar go with --format sqlite or postgres");
  if (argc - optind > 1)
    return failure(std::string("one data file only, not also '") + argv[optind + 1] + "'");
  options.data_file = argv[optind];
  if (options.seek_exact && !options.seek_key) return failure("--exact needs --seek");
  return ParseResult{options, {}};
}

const char* usage_line() {
  return "usage: vantorix-dump [OPTIONS] FILE[.DBF]   (vantorix-dump --help lists the options)\n";
}

const char* help_text() {
  return "usage: vantorix-dump [OPTIONS] FILE[.DBF]\n"
         "Writes the records or the structure of a dBase III table to standard output.\n"
         "\n"
         "  -s, --structure          the field list and totals instead of records\n"
         "  -i, --index FILE[.NTX]   open an index; repeatable; the last one opened orders the records\n"
         "  -r, --reverse            walk the order from the bottom up\n"
         "  -k, --seek KEY           start at the first record whose key is at or after KEY (KEY as\n"
         "                           stored in the index: CCYYMMDD for a date key, the zero-filled\n"
         "                           text for a numeric key)\n"
         "      --exact              with --seek: print nothing and exit 1 unless a key equal to KEY\n"
         "                           is found\n"
         "  -w, --where 'FIELD OP VALUE'\n"
         "                           keep the records that meet the condition: OP is EQ NE GT LT LE GE\n"
         "                           (or = <> > < <= >=); text fields match partially and ignore case\n"
         "                           unless --exact-match / --case-sensitive are given; numeric and\n"
         "                           date fields compare as numbers and dates (a date typed MM/DD/YY);\n"
         "                           a value in double or single quotes is a string constant\n"
         "      --filter 'EXPR'      keep the records for which the dBase expression is true, as\n"
         "                           SALARY > 50000 .AND. STATE = \"CA\" or \"SMI\" $ UPPER(LAST)\n"
         "      --exact-match        with --where: the whole text must match\n"
         "      --case-sensitive     with --where: upper and lower case differ\n"
         "  -n, --limit N            at most N records\n"
         "  -f, --fields A,B,...     only these fields, in this order\n"
         "      --recno              the record number as the first column\n"
         "      --deleted            a column with the deletion flag\n"
         "      --key                a column with the key of the ordering index, computed for the\n"
         "                           record\n"
         "      --format table|csv|tsv|json|sqlite|postgres\n"
         "                           default: table when writing to a terminal, csv otherwise;\n"
         "                           sqlite and postgres take several tables (see below)\n"
         "      --csv-safe           in csv and tsv, a ' before every text cell that begins with =, +,\n"
         "                           -, @, a tab or a carriage return, which a spreadsheet would take\n"
         "                           for a formula\n"
         "      --codepage CP        the code page of the text in the file: a number (437, 850, 852,\n"
         "                           866, 1250, 1251, 1252, ...), UTF-8, a name the system's\n"
         "                           converter knows, or auto; default (auto): VANTORIX_CODEPAGE, else\n"
         "                           the table's .cpg file, else its language driver, else the one its\n"
         "                           text reads best in, else 1252 (-s and -v show which); output is\n"
         "                           always UTF-8\n"
         "      --no-group           do not open the index group file named after the table\n"
         "      --no-memo            memo fields as stored (their block numbers), not their texts\n"
         "      --check              verify the table and its indexes instead of writing records: one\n"
         "                           line per fault found, then a summary (--format json: one object\n"
         "                           each); exit 0 when sound, 1 when a fault was found\n"
         "      --threads N          format csv, tsv, json and postgres, and check, on N threads\n"
         "                           (default: one per processor the process may use, at most 64);\n"
         "                           the output is the same for every N\n"
         "      --sql 'SELECT ...'   run one SQL statement over the tables named (FILE... after the\n"
         "                           options), each a table named after its file, and write its\n"
         "                           result in the chosen format\n"
         "  -v, --verbose            say on standard error which code page the text is read in\n"
         "  -o, --output FILE        sqlite: the database to write (needed); postgres: the script\n"
         "                           (default: standard output)\n"
         "      --replace            sqlite: write into an existing database; both: replace the\n"
         "                           tables of the same names (only those)\n"
         "      --schema NAME        postgres: create the tables in this schema\n"
         "      --pg-varchar         postgres: character fields as varchar(width), not text\n"
         "      --quiet              no progress line on standard error\n"
         "  -h, --help               this text\n"
         "      --version            the program's version\n"
         "\n"
         "--format sqlite|postgres TABLE...: one SQL table per data file, named after the file,\n"
         "with typed columns; deleted records left out unless --deleted (a _deleted column); an\n"
         "SQL index for each index opened whose key is fields, + of fields, or UPPER() of them.\n"
         "\n"
         "Exit status: 0 done, 1 an error of the engine (or --exact found no key), 2 bad options\n"
         "(or standard output is a file the run reads);\n"
         "with --check: 0 sound, 1 a fault found, 2 bad options.\n";
}

const char* version_text() { return "vantorix-dump " VANTORIX_VERSION "\n"; }

}  // namespace vx::dump
