// A stored value as a column of its SQL type takes it (sql_column_type.h), for the writers of
// both databases and the SQL virtual table alike. The values are those of the dump's JSON: text in UTF-8 less its trailing
// blanks (memos and varchar as stored), numbers as their digits, dates and datetimes as ISO
// 8601, logicals as booleans, blobs and varbinary as their bytes, every null as null.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/code_page.h"
#include "engine/data/sql_column_type.h"
#include "engine/data/table_layout.h"

namespace vx {

enum class SqlValueForm : uint8_t {
  null,
  text,      // UTF-8
  number,    // a decimal number: an optional minus, digits, a fraction, an exponent
  date,      // YYYY-MM-DD
  datetime,  // YYYY-MM-DDTHH:MM:SS[.mmm]
  yes,       // boolean true
  no,        // boolean false
  bytes,     // as stored
  unfit,     // stored text that is no value of the column's type (UTF-8): a database that
             // types values, PostgreSQL, cannot hold it
};

// Puts the value of a field read through codec in `out` (cleared first) and tells its form;
// stored is the field's value (field_value.h), a memo's or blob's the text it names. undefined
// is set when the text held a byte the code page has no character for.
SqlValueForm sql_value(FieldCodec codec, std::string_view stored,
                       const CodePage& code_page, std::string& out, bool& undefined);

// Whether a number of the form above fits the column: an integer column takes digits alone
// (32-bit numbers for a 4-byte one, at most 18 digits for an 8-byte one), numeric(p,s) at most p - s digits before
// the point and s after it; real takes every number.
bool number_fits(const SqlColumnType& type, std::string_view number);

}  // namespace vx
