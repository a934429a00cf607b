// Whether a field's text holds a text the user looks for: the whole field (its blanks at either
// end not counted) or anywhere in it, the case of the letters A-Z ignored or kept. The text and
// the field are compared as bytes of the table's code page; an empty text matches nothing.
#pragma once

#include <string>
#include <string_view>

namespace vx {

class TextMatch {
 public:
  TextMatch(std::string_view wanted, bool whole_field, bool match_case);

  bool matches(std::string_view value) const;
  bool empty() const { return wanted_.empty(); }

 private:
  bool same_at(const char* value) const;

  std::string wanted_;  // upper-cased when the case is ignored
  bool whole_field_;
  bool match_case_;
};

}  // namespace vx
