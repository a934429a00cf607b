// Whether the output is a file the run reads, the one rule of vantorix-dump and of the viewer's
// exports and printouts. Files are compared as the system knows them, by device and inode, so
// that every link and spelling of a name is caught. Writing there would change a file the
// program never changes, and a walk in record order could read its own output without end
// (`vantorix-dump t.dbf >> t.dbf`); such a run is refused before anything is written, as cat
// refuses one ("input file is output file").
#pragma once

#include <sys/types.h>

#include <string>

namespace vx::dump {

class OutputTarget {
 public:
  // The file open on the descriptor; only a regular file can be one of the inputs, which are
  // all regular files.
  explicit OutputTarget(int fd);
  // The file at path, when there is one (a file not there yet is none of the inputs).
  static OutputTarget at_path(const std::string& path);

  // The open file on handle, or the file at path, is the output file.
  bool is_handle(int handle) const;
  bool is_path(const std::string& path) const;

 private:
  OutputTarget() = default;

  bool regular_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace vx::dump
