// The guard over a printout's file.
//
// What reads as a table: the fixed header of a dBase table (header length H above 32 and within
// the file, record length R), field descriptors of 32 bytes from offset 32 up to a slot that
// begins with 13 (or to H), at least one of them, and R equal to 1 + the sum of their widths
// (a character field's width takes the decimals byte as its high byte), as the engine reads a
// table. What reads as an index: a first block whose header passes the engine's index checks.
// Only regular files are read, and only their first bytes: a special file is never opened.
#include "app/print_file_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "engine/base/little_endian.h"
#include "engine/data/data_file.h"
#include "engine/data/field.h"
#include "engine/export/output_target.h"
#include "engine/index/ntx_format.h"

namespace {

constexpr const char* printCaption = "Print Routine";
constexpr uint8_t descriptorEnd = 13;

// The path a descriptor of this process names, or "" when the system does not say.
std::string pathOfDescriptor(int descriptor) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  std::string path(4096, '\0');
  const ssize_t length = readlink(link, path.data(), path.size());
  if (length <= 0) return std::string();
  path.resize(static_cast<size_t>(length));
  return path;
}

std::string lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Whether the target is a regular file this process holds open: the table, its memo and every
// index, and whatever else it reads.
bool isOpenFile(const vx::dump::OutputTarget& target) {
  DIR* descriptors = opendir("/proc/self/fd");
  if (descriptors == nullptr) return false;
  const int own = dirfd(descriptors);
  bool held = false;
  while (const dirent* entry = readdir(descriptors)) {
    if (entry->d_name[0] == '.') continue;
    const int descriptor = std::atoi(entry->d_name);
    if (descriptor != own && target.is_handle(descriptor)) held = true;
  }
  closedir(descriptors);
  return held;
}

// Whether the target is the table's group file, which is read at the open and closed again: the
// file beside the table with its name and the extension CGP, found without regard to case as the
// engine finds it.
bool isGroupFile(const vx::dump::OutputTarget& target) {
  if (state.fileOpen == 0 || dataFile().file.handle < 0) return false;
  const std::string table = pathOfDescriptor(dataFile().file.handle);
  const size_t slash = table.rfind('/');
  if (table.empty() || slash == std::string::npos) return false;
  const std::string directory = table.substr(0, slash + 1);
  std::string stem = table.substr(slash + 1);
  if (const size_t dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
  const std::string wanted = lowered(stem + ".cgp");
  DIR* entries = opendir(directory.c_str());
  if (entries == nullptr) return false;
  bool group = false;
  while (const dirent* entry = readdir(entries))
    if (lowered(entry->d_name) == wanted && target.is_path(directory + entry->d_name)) group = true;
  closedir(entries);
  return group;
}

uint16_t u16At(const std::string& bytes, size_t at) {
  return vx::read_u16_le(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

bool readsAsTable(const std::string& head, int64_t fileLength) {
  if (head.size() < vx::dbf_fixed_header_size) return false;
  const uint16_t headerLength = u16At(head, vx::dbf_header_length_at);
  const uint16_t recordLength = u16At(head, vx::dbf_record_length_at);
  if (headerLength <= vx::dbf_fixed_header_size || headerLength > fileLength || head.size() < headerLength)
    return false;
  uint32_t widths = 1;
  int fields = 0;
  for (size_t at = vx::dbf_fixed_header_size; at + vx::field_descriptor_size <= headerLength;
       at += vx::field_descriptor_size) {
    if (static_cast<uint8_t>(head[at]) == descriptorEnd) break;
    uint32_t width = static_cast<uint8_t>(head[at + vx::descriptor_width_at]);
    if (vx::ascii_upper(head[at + vx::descriptor_type_at]) == 'C')
      width += 256u * static_cast<uint8_t>(head[at + vx::descriptor_decimals_at]);
    widths += width;
    ++fields;
  }
  return fields > 0 && widths == recordLength;
}

bool readsAsIndex(const std::string& head) {
  if (head.size() < static_cast<size_t>(vx::ntx_header_bytes)) return false;
  return vx::check_ntx_header(vx::decode_ntx_header(reinterpret_cast<const uint8_t*>(head.data())));
}

// The first bytes of a regular file: enough for a table's header and its descriptors.
std::string headOf(const char* fileName) {
  const int descriptor = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return std::string();
  std::string head(65536, '\0');
  const int64_t got = vx::read_up_to(descriptor, head.data(), head.size(), 0);
  close(descriptor);
  head.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return head;
}

}  // namespace

PrintTarget classifyPrintTarget(const char* fileName) {
  struct stat status;
  if (fileName == nullptr || stat(fileName, &status) != 0) return PrintTarget::freeName;
  const vx::dump::OutputTarget target = vx::dump::OutputTarget::at_path(fileName);
  if (isOpenFile(target) || isGroupFile(target)) return PrintTarget::heldOpen;
  if (!S_ISREG(status.st_mode)) return PrintTarget::freeName;
  const std::string head = headOf(fileName);
  if (readsAsTable(head, status.st_size)) return PrintTarget::table;
  if (readsAsIndex(head)) return PrintTarget::index;
  return PrintTarget::freeName;
}

BOOL printFileAllowed(const char* fileName) {
  const std::string name = fileName != nullptr ? fileName : "";
  std::string question;
  switch (classifyPrintTarget(fileName)) {
    case PrintTarget::freeName:
      return 1;
    case PrintTarget::heldOpen: {
      const std::string refusal =
          name + " is a file the viewer has open. A printout is never written over it: choose another name.";
      MessageBox(state.mainWindow, refusal.c_str(), printCaption, MB_OK | MB_ICONEXCLAMATION | MB_FILENAMES);
      return 0;
    }
    case PrintTarget::table:
      question = name + " holds a dBase table. Writing the printout there destroys the table. Write over it?";
      break;
    case PrintTarget::index:
      question = name + " holds a Clipper index. Writing the printout there destroys the index. Write over it?";
      break;
  }
  return MessageBox(state.mainWindow, question.c_str(), printCaption, MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION | MB_FILENAMES) ==
                 IDYES
             ? 1
             : 0;
}
