#include "ExportTemplateRun.h"

#include "ExpFmt.h"
#include "Glob.h"
#include "XFerData.h"

bool RunExportTemplate(const std::string& templateFile) {
  TExpFmt exportTemplate(templateFile, '0');
  if (!exportTemplate.ReadFromFile()) {
    WriteDebugLog("Could not read the export template " + templateFile);
    return false;
  }
  TXFerData runner(nullptr);
  const bool ok = runner.Run(exportTemplate);
  SetBusyCursor(false);
  return ok;
}
