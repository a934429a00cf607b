// A file written under a temporary name beside the name it is meant to have, and given that
// name only once it is whole: a write that fails or is stopped leaves no part of a file under
// the name, and a file that was there before stays as it was until the new one replaces it.
//
// The temporary file is made in the named file's directory (a rename within one file system
// replaces a file in one step), hidden (".NAME.XXXXXX"), with the permissions a new file of the
// process gets. Whatever a writer leaves beside it (SQLite's "-journal") goes with it.
#pragma once

#include <string>

namespace vx::dump {

class TemporaryOutput {
 public:
  TemporaryOutput() = default;
  // Removes the temporary file, unless it was given its name.
  ~TemporaryOutput();
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  // Makes an empty temporary file for `final_path`: false with why() when the directory takes
  // none (it is not there, or not writable).
  bool create(const std::string& final_path);
  const std::string& path() const { return path_; }
  // Gives the temporary file its name: false with why() when the rename failed (the temporary
  // file is then removed).
  bool commit();
  // Removes the temporary file now.
  void discard();
  const std::string& why() const { return why_; }

 private:
  std::string final_path_;
  std::string path_;  // empty once committed or discarded
  std::string why_;
};

}  // namespace vx::dump
