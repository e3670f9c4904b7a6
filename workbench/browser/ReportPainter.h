#pragma once
// Draws the catalog report's pages on a printer (or its PDF output): one sheet per page, with one
// logical unit a thousandth of an inch measured from the corner of the paper.
#include "ReportLayout.h"

#include <vector>

class QPrinter;

// False when the printer could not be started or reported an error.
bool PaintReport(const std::vector<TReportPage>& pages, QPrinter& printer);
