#include "ExportTemplateRun.h"

#include "ExpFmt.h"
#include "Glob.h"
#include "XFerData.h"

#include <cstdio>

bool RunExportTemplate(const std::string& templateFile) {
  TExpFmt exportTemplate(templateFile, '0');
  if (!exportTemplate.ReadFromFile()) {
    WriteDebugLog("Could not read the export template " + templateFile);
    return false;
  }
  TXFerData runner(nullptr);
  const bool ok = runner.Run(exportTemplate);
  // Like the batch output, an output file that takes no more is named on standard error too.
  if (!runner.OutputFailure.empty()) std::fprintf(stderr, "%s\n", runner.OutputFailure.c_str());
  SetBusyCursor(false);
  return ok;
}
