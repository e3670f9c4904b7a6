/*
 * Reads the template file and runs it through TXFerData with no owner window. A read failure
 * returns the template's own LastError; a failed run returns one message naming the file, any
 * failure text and the transfer log.
 */
#include "ExportTemplateRun.h"

#include "ExpFmt.h"
#include "Glob.h"
#include "TransferLog.h"
#include "XFerData.h"

std::string RunExportTemplate(const std::string& templateFile) {
  TExpFmt exportTemplate(templateFile, '0');
  if (!exportTemplate.ReadFromFile()) {
    WriteDebugLog("Could not read the export template " + templateFile);
    return exportTemplate.LastError;
  }
  TXFerData runner(nullptr);
  const bool ok = runner.Run(exportTemplate);
  SetBusyCursor(false);
  if (ok) return {};
  return "Export template file \"" + templateFile + "\" failed" +
         (runner.Failure().empty() ? std::string() : ": " + runner.Failure()) + " (the transfer log " +
         TransferLogName(templateFile) + " has the details)";
}
