/*
 * Runs a template file from disk with no form and no connection, so TXFerHTMLData sends no
 * progress and opens its own connection with the template's user, password and data source.
 */
#include "HTMLTemplateRun.h"

#include "Glob.h"
#include "HTMLFmt.h"
#include "XFerHTMLData.h"

std::string RunHTMLTemplate(const std::string& templateFile) {
  THTMLFmt htmlTemplate;
  htmlTemplate.setFileName(templateFile);
  if (!htmlTemplate.readFromFile()) return htmlTemplate.LastError;
  TXFerHTMLData runner(nullptr);
  const bool ok = runner.Run(htmlTemplate, nullptr);
  SetBusyCursor(false);
  if (ok) return {};
  return runner.Failure().empty() ? "HTML template file \"" + templateFile + "\" failed." : runner.Failure();
}
