#include "engine/data/table_layout.h"

#include <cstdio>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/little_endian.h"

namespace vx {

namespace {

constexpr uint8_t descriptor_terminator = 13;
constexpr int32_t largest_record = 65532;
constexpr uint8_t flag_system = 0x01;
constexpr uint8_t flag_nullable = 0x02;
constexpr uint8_t vfp_table_has_memo = 0x02;

struct VersionInfo {
  uint8_t version;
  TableDialect dialect;
  MemoDialect memo;  // of a table that has memo fields
  const char* words;
};

constexpr VersionInfo versions[] = {
    {0x02, TableDialect::foxbase, MemoDialect::foxpro, "FoxBASE"},
    {0x03, TableDialect::dbase3, MemoDialect::dbase3, "dBase III"},
    {0x04, TableDialect::dbase4, MemoDialect::dbase4, "dBase IV"},
    {0x05, TableDialect::dbase4, MemoDialect::dbase4, "dBase V"},
    {0x30, TableDialect::visual_foxpro, MemoDialect::foxpro, "Visual FoxPro"},
    {0x31, TableDialect::visual_foxpro, MemoDialect::foxpro, "Visual FoxPro with autoincrement"},
    {0x32, TableDialect::visual_foxpro, MemoDialect::foxpro, "Visual FoxPro with varchar"},
    {0x43, TableDialect::dbase4, MemoDialect::dbase4, "dBase IV SQL table"},
    {0x63, TableDialect::dbase4, MemoDialect::dbase4, "dBase IV SQL system table"},
    {0x7B, TableDialect::dbase4, MemoDialect::dbase4, "dBase IV with memo"},
    {0x83, TableDialect::dbase3, MemoDialect::dbase3, "dBase III with memo"},
    {0x84, TableDialect::dbase4, MemoDialect::dbase4, "dBase IV with memo"},
    {0x8B, TableDialect::dbase4, MemoDialect::dbase4, "dBase IV with memo"},
    {0x8C, TableDialect::dbase7, MemoDialect::dbase4, "dBase 7 with memo"},
    {0x8E, TableDialect::dbase4, MemoDialect::dbase4, "dBase IV SQL table with memo"},
    {0xCB, TableDialect::dbase4, MemoDialect::dbase4, "dBase IV SQL table with memo"},
    {0xF5, TableDialect::foxpro2, MemoDialect::foxpro, "FoxPro 2 with memo"},
    {0xFB, TableDialect::foxbase, MemoDialect::foxpro, "FoxBASE with memo"},
};

const VersionInfo* find_version(uint8_t version) {
  for (const VersionInfo& info : versions)
    if (info.version == version) return &info;
  return nullptr;
}

const char* dialect_name(TableDialect dialect) {
  switch (dialect) {
    case TableDialect::foxbase:
      return "FoxBASE";
    case TableDialect::dbase3:
      return "dBase III";
    case TableDialect::dbase4:
      return "dBase IV";
    case TableDialect::dbase7:
      return "dBase 7";
    case TableDialect::foxpro2:
      return "FoxPro 2";
    case TableDialect::visual_foxpro:
      return "Visual FoxPro";
  }
  return "";
}

// The letters each dialect holds, and how they read.
struct TypeRule {
  char type;
  FieldCodec codec;
  uint16_t width;  // the one width a binary field has; 0: any width
};

bool rule_for(TableDialect dialect, char type, TypeRule& rule) {
  switch (type) {
    case 'C':
      rule = {type, FieldCodec::text, 0};
      return true;
    case 'N':
    case 'F':
      rule = {type, FieldCodec::decimal, 0};
      return true;
    case 'D':
      rule = {type, FieldCodec::date, 0};
      return true;
    case 'L':
      rule = {type, FieldCodec::logical, 0};
      return true;
    case 'M':
      rule = {type, FieldCodec::memo, 0};
      return true;
    default:
      break;
  }
  switch (dialect) {
    case TableDialect::foxbase:
    case TableDialect::dbase3:
      return false;
    case TableDialect::dbase4:
      if (type == 'B' || type == 'G') rule = {type, FieldCodec::blob, 0};
      return type == 'B' || type == 'G';
    case TableDialect::dbase7:
      switch (type) {
        case 'I':
        case '+':
          rule = {type, FieldCodec::int32_flipped, 4};
          return true;
        case 'O':
          rule = {type, FieldCodec::double_flipped, 8};
          return true;
        case '@':
          rule = {type, FieldCodec::timestamp, 8};
          return true;
        case 'B':
        case 'G':
          rule = {type, FieldCodec::blob, 0};
          return true;
        default:
          return false;
      }
    case TableDialect::foxpro2:
      if (type == 'G' || type == 'P') rule = {type, FieldCodec::blob, 0};
      return type == 'G' || type == 'P';
    case TableDialect::visual_foxpro:
      switch (type) {
        case 'I':
          rule = {type, FieldCodec::int32_le, 4};
          return true;
        case 'B':
          rule = {type, FieldCodec::double_le, 8};
          return true;
        case 'Y':
          rule = {type, FieldCodec::currency, 8};
          return true;
        case 'T':
          rule = {type, FieldCodec::datetime, 8};
          return true;
        case 'V':
          rule = {type, FieldCodec::varchar, 0};
          return true;
        case 'Q':
          rule = {type, FieldCodec::varbinary, 0};
          return true;
        case 'G':
        case 'P':
        case 'W':
          rule = {type, FieldCodec::blob, 0};
          return true;
        case '0':
          rule = {type, FieldCodec::null_flags, 0};
          return true;
        default:
          return false;
      }
  }
  return false;
}

const char* letters_of(TableDialect dialect) {
  switch (dialect) {
    case TableDialect::foxbase:
    case TableDialect::dbase3:
      return "C N F D L M";
    case TableDialect::dbase4:
      return "C N F D L M B G";
    case TableDialect::dbase7:
      return "C N F D L M I + O @ B G";
    case TableDialect::foxpro2:
      return "C N F D L M G P";
    case TableDialect::visual_foxpro:
      return "C N F D L M I B Y T V Q G P W";
  }
  return "";
}

std::string shown_letter(char type) {
  char text[16];
  const auto byte = static_cast<unsigned char>(type);
  if (byte >= 0x21 && byte < 0x7F)
    std::snprintf(text, sizeof text, "'%c'", type);
  else
    std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

std::string shown_name(std::string_view name) {
  std::string shown;
  for (char c : name) shown.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  return shown;
}

// Reads one descriptor of the given size at slot into field; the place in the record is left
// for the caller.
void read_descriptor(const uint8_t* slot, uint16_t size, FieldLayout& field) {
  const char* text = reinterpret_cast<const char*>(slot);
  if (size == 48) {
    field.name.assign(text, strnlen(text, 32));
    field.type = static_cast<char>(slot[32]);
    field.width = slot[33];
    field.decimals = slot[34];
    field.autoincrement_next = read_u32_le(slot + 40);
  } else {
    field.name.assign(text, strnlen(text, 10));
    field.type = static_cast<char>(slot[11]);
    field.width = slot[16];
    field.decimals = slot[17];
    field.flags = slot[18];
    field.autoincrement_next = read_u32_le(slot + 19);
    field.autoincrement_step = slot[23];
  }
  if (field.type >= 'a' && field.type <= 'z') field.type = static_cast<char>(field.type - 'a' + 'A');
  if (field.type == 'C') {
    field.width = static_cast<uint16_t>(field.width + 256 * field.decimals);
    field.decimals = 0;
  }
}

// The descriptor slots from at on, up to a byte 13 at a slot's start or the end of the header:
// how many, or -1 when the last one would be cut by the end of the header.
int count_slots(std::string_view header, uint16_t at, uint16_t size, uint16_t header_length) {
  const size_t end = std::min<size_t>(header.size(), header_length);
  int count = 0;
  size_t offset = at;
  for (; offset < end; offset += size) {
    if (static_cast<uint8_t>(header[offset]) == descriptor_terminator) return count;
    if (offset + size > end) return -1;
    ++count;
  }
  return count;
}

// Whether the descriptors from at, of the given size, add up to the stated record length.
bool layout_fits(std::string_view header, uint16_t at, uint16_t size, uint16_t header_length,
                 uint16_t record_length) {
  if (header.size() < at) return false;
  const int count = count_slots(header, at, size, header_length);
  if (count <= 0) return false;
  int32_t sum = 1;
  for (int i = 0; i < count; ++i) {
    FieldLayout field;
    read_descriptor(reinterpret_cast<const uint8_t*>(header.data()) + at + i * size, size, field);
    sum += field.width;
  }
  return sum == record_length;
}

bool fail(std::string& why, int16_t& code, int16_t engine_code, std::string text) {
  why = std::move(text);
  code = engine_code;
  return false;
}

}  // namespace

ValueKind kind_of(FieldCodec codec) {
  switch (codec) {
    case FieldCodec::decimal:
    case FieldCodec::int32_le:
    case FieldCodec::int32_flipped:
    case FieldCodec::double_le:
    case FieldCodec::double_flipped:
    case FieldCodec::currency:
      return ValueKind::number;
    case FieldCodec::date:
      return ValueKind::date;
    case FieldCodec::datetime:
    case FieldCodec::timestamp:
      return ValueKind::datetime;
    case FieldCodec::logical:
      return ValueKind::logical;
    case FieldCodec::memo:
      return ValueKind::memo;
    case FieldCodec::blob:
    case FieldCodec::varbinary:
    case FieldCodec::null_flags:
      return ValueKind::blob;
    case FieldCodec::text:
    case FieldCodec::varchar:
      return ValueKind::text;
  }
  return ValueKind::text;
}

std::string_view version_in_words(uint8_t version) {
  const VersionInfo* info = find_version(version);
  return info == nullptr ? std::string_view() : std::string_view(info->words);
}

std::string_view version_in_words(const TableLayout& layout) {
  if ((layout.version == 0x04 || layout.version == 0x84) && layout.dialect == TableDialect::dbase7) return "dBase 7";
  return version_in_words(layout.version);
}

std::string known_versions_text() {
  std::string text;
  char one[8];
  for (const VersionInfo& info : versions) {
    std::snprintf(one, sizeof one, "0x%02X", info.version);
    text.append(text.empty() ? "" : " ").append(one);
  }
  return text;
}

bool read_table_layout(std::string_view header, TableLayout& layout, std::string& why, int16_t& code) {
  layout = TableLayout{};
  if (header.size() < table_fixed_header_size)
    return fail(why, code, err_not_data_file, "the file is shorter than a table's 32-byte header");
  const auto* bytes = reinterpret_cast<const uint8_t*>(header.data());
  layout.version = bytes[0];
  layout.stated_record_count = read_u32_le(bytes + 4);
  layout.header_length = read_u16_le(bytes + 8);
  layout.record_length = read_u16_le(bytes + 10);
  layout.language_driver = bytes[29];
  const VersionInfo* info = find_version(layout.version);
  if (info == nullptr) {
    char text[200];
    std::snprintf(text, sizeof text, "version byte 0x%02X is no table of the dBase/FoxPro family (known: %s)",
                  layout.version, known_versions_text().c_str());
    return fail(why, code, err_not_data_file, text);
  }
  layout.dialect = info->dialect;
  layout.memo = info->memo;
  // 0x04 and 0x84 are dBase 7 when their descriptors are the 48-byte kind, dBase IV otherwise.
  if ((layout.version == 0x04 || layout.version == 0x84) &&
      layout_fits(header, dbase7_fixed_header_size, 48, layout.header_length, layout.record_length))
    layout.dialect = TableDialect::dbase7;
  if (layout.dialect == TableDialect::dbase7) {
    layout.descriptor_size = 48;
    layout.descriptors_at = dbase7_fixed_header_size;
    if (header.size() >= dbase7_fixed_header_size)
      layout.language_driver_name.assign(header.data() + 32, strnlen(header.data() + 32, 32));
  }
  if (layout.header_length <= layout.descriptors_at)
    return fail(why, code, err_not_data_file,
                "header length " + std::to_string(layout.header_length) + " leaves no room for a field");
  if (header.size() < layout.header_length)
    return fail(why, code, err_reading_file, short_file_text);

  const int count = count_slots(header, layout.descriptors_at, layout.descriptor_size, layout.header_length);
  if (count < 0) return fail(why, code, err_not_data_file, "a field descriptor is cut by the end of the header");
  int32_t record_length = 1;  // the deletion flag
  int16_t next_bit = 0;
  for (int i = 0; i < count; ++i) {
    FieldLayout field;
    read_descriptor(bytes + layout.descriptors_at + i * layout.descriptor_size, layout.descriptor_size, field);
    TypeRule rule{};
    if (!rule_for(layout.dialect, field.type, rule)) {
      return fail(why, code, err_field_type,
                  "field " + shown_name(field.name) + " has type " + shown_letter(field.type) + ", which a " +
                      dialect_name(layout.dialect) + " table does not hold (" + letters_of(layout.dialect) + ")");
    }
    field.codec = rule.codec;
    // Visual FoxPro keeps the block numbers of memos and blobs in 4 bytes.
    if ((field.codec == FieldCodec::memo || field.codec == FieldCodec::blob) &&
        layout.dialect == TableDialect::visual_foxpro && field.width == 4) {
      field.binary_block = true;
    }
    if (rule.width != 0 && field.width != rule.width) {
      return fail(why, code, err_field_type,
                  "field " + shown_name(field.name) + " of type " + shown_letter(field.type) + " is " +
                      std::to_string(field.width) + " bytes wide (it takes " + std::to_string(rule.width) + ")");
    }
    if (field.codec == FieldCodec::null_flags) {
      if (layout.null_flags_field >= 0)
        return fail(why, code, err_not_data_file, "the table has two _NullFlags fields");
      field.hidden = true;
      layout.null_flags_field = static_cast<int16_t>(layout.fields.size());
    } else if (layout.dialect == TableDialect::visual_foxpro) {
      field.hidden = (field.flags & flag_system) != 0;
      if (field.codec == FieldCodec::varchar || field.codec == FieldCodec::varbinary) field.length_bit = next_bit++;
      if ((field.flags & flag_nullable) != 0) field.null_bit = next_bit++;
    }
    field.offset = static_cast<uint16_t>(std::min<int32_t>(record_length, UINT16_MAX));
    record_length += field.width;
    if (record_length > largest_record)
      return fail(why, code, err_record_length, "the fields make a record longer than 65532 bytes");
    layout.fields.push_back(std::move(field));
  }
  if (record_length != layout.record_length) {
    return fail(why, code, err_not_data_file,
                "the header gives record length " + std::to_string(layout.record_length) + ", the fields make " +
                    std::to_string(record_length));
  }
  if (next_bit > 0) {
    const int16_t flags_field = layout.null_flags_field;
    const int32_t room = flags_field < 0 ? 0 : 8 * layout.fields[static_cast<size_t>(flags_field)].width;
    if (next_bit > room)
      return fail(why, code, err_not_data_file,
                  "the nullable and varchar fields need " + std::to_string(next_bit) +
                      " bits of _NullFlags, which holds " + std::to_string(room));
  }
  if (layout.dialect == TableDialect::visual_foxpro && (bytes[28] & vfp_table_has_memo) == 0) {
    bool any_memo = false;
    for (const FieldLayout& field : layout.fields)
      any_memo |= field.codec == FieldCodec::memo || field.codec == FieldCodec::blob;
    if (!any_memo) layout.memo = MemoDialect::none;
  }
  return true;
}

}  // namespace vx
