#pragma once
// Text written into the published pages. A value must never become markup: the HTML special
// characters become entities, and everything outside printable ASCII becomes a numeric
// character reference, so a page reads the same whatever encoding a browser assumes (the
// header include files need not declare one). Bytes that are not UTF-8 and control characters
// other than TAB, LF and CR become U+FFFD.
#include <string>
#include <string_view>

std::string HtmlEscape(std::string_view text);
// HtmlEscape(text) appended to `out`.
void AppendHtmlEscaped(std::string& out, std::string_view text);

// A file path as the path of a relative URL in an attribute: every byte that may not stand in a
// URL path (blanks, quotes, "%", "?", "#", "\", non-ASCII ...) percent-encoded, then escaped.
std::string UrlPathAttribute(std::string_view path);
