// The formats records are written in, by the dump and by the viewer's export alike.
#pragma once

namespace vx::dump {

// sqlite and postgres write into a database (sql_export.h), not records as text.
enum class OutputFormat { table, csv, tsv, json, sqlite, postgres };

inline bool exports_to_database(OutputFormat format) {
  return format == OutputFormat::sqlite || format == OutputFormat::postgres;
}

}  // namespace vx::dump
