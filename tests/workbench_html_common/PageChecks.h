#pragma once
// The template the suites publish with, and reading the pages a run published: which files there are, where their links point, the cell
// values of their rows, and whether a real validator accepts them.
//
// "Valid" here: HTML Tidy, checking against HTML 4.01 Transitional (the presentational markup of
// the default templates: bgcolor, center, font), reports no error and no warning but the missing
// DOCTYPE, which belongs to the user's header include file (the generated one has none).
#include "HTMLFmt.h"

#include <string>
#include <vector>

namespace htmltest {

// The wizard's default markup, include files generated in `folder` (also the target folder),
// no prefix, no images.
THTMLFmt PageTemplate(const std::string& folder, const std::string& dataSource,
                      const std::string& user, const std::string& password,
                      const std::string& select, int rowsPerPage);

// The names of the ".htm" files in `folder`, sorted.
std::vector<std::string> PageFiles(const std::string& folder);
// The href values of `page`'s text, in order.
std::vector<std::string> Links(const std::string& page);
// The values of the data cells ("<td ...> " value " </td>") of `page`, in order.
std::vector<std::string> CellValues(const std::string& page);
// Tidy's complaints about the file beyond the tolerated one; empty for a valid page.
std::string TidyProblems(const std::string& path);
// Every page in `folder` is valid and every link of every page names a file in `folder`.
void ExpectPagesValidAndLinked(const std::string& folder);

// Publishes `select`, which returns rows n = 1 to 60 of id n, label "<i>n</i> & " + U+20AC +
// U+1F600 and amount n * 1.5 (NULL for even n), 25 rows a page: three linked valid pages, the
// last one's values escaped.
void ExpectSixtyRowsPublished(const std::string& dataSource, const std::string& user,
                              const std::string& password, const std::string& select);

}  // namespace htmltest
