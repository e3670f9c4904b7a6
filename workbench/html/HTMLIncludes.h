#pragma once
// The header and footer include files that open and close every published page. The header
// ends with the start of the page's table, the footer starts with its end. A blank path stands
// for the built-in text (the one the generated files hold), so a template without include files
// still publishes complete pages.
#include <string>

// The generated files' texts, lines ended by CR LF.
std::string DefaultHeaderText();
std::string DefaultFooterText();

// Writes each include file that does not exist yet with its built-in text (a blank path is
// left alone). Returns why a file could not be written, or an empty text.
std::string GenerateIncludeFiles(const std::string& headerPath, const std::string& footerPath);

struct THTMLIncludes {
  std::string Header;  // ends with a line break
  std::string Footer;
};

// Reads both include files (the built-in text for a blank path). Returns why one is missing or
// unreadable, or an empty text.
std::string ReadIncludeFiles(const std::string& headerPath, const std::string& footerPath,
                             THTMLIncludes& includes);
