#pragma once
// Text written into the published pages. A value must never become markup: the HTML special
// characters become entities, and everything outside printable ASCII becomes a numeric
// character reference, so a page reads the same whatever encoding a browser assumes (the
// header include files need not declare one). A control character is a reference too, which a
// browser reads as that character; what no page shows as it is (a byte that is not UTF-8, NUL, a
// C1 control that a browser reads as a Windows-1252 character) becomes U+FFFD.
#include <string>
#include <string_view>

std::string HtmlEscape(std::string_view text);
// HtmlEscape(text) appended to `out`; false where a character became U+FFFD.
bool AppendHtmlEscaped(std::string& out, std::string_view text);

// A file path as the path of a relative URL in an attribute: every byte that may not stand in a
// URL path (blanks, quotes, "%", "?", "#", "\", non-ASCII ...) percent-encoded, then escaped.
std::string UrlPathAttribute(std::string_view path);
