#pragma once
// TPlaceholderText: a template text with one place for a value, at the first occurrence of the
// placeholder in any case (FindFirstNoCase, the search of ReplaceFirstNoCase). Looked up once, the
// text is then filled for every row by appending the pieces around the place; the value's own
// text is never searched. A text without the placeholder stays as it is and shows no value.
#include <string>
#include <string_view>

class TPlaceholderText {
 public:
  TPlaceholderText(const std::string& text, std::string_view placeholder);

  bool HasPlace() const { return hasPlace_; }
  // The text up to the place (all of it without one), and after it.
  const std::string& Before() const { return before_; }
  const std::string& After() const { return after_; }

 private:
  std::string before_;
  std::string after_;
  bool hasPlace_ = false;
};
