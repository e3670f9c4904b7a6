#include "HTMLTemplateRun.h"

#include "Glob.h"
#include "HTMLFmt.h"
#include "XFerHTMLData.h"

#include <cstdio>

namespace {

bool ReportFailure(const std::string& reason) {
  std::fprintf(stderr, "%s\n", reason.c_str());
  return false;
}

}  // namespace

bool RunHTMLTemplate(const std::string& templateFile) {
  THTMLFmt htmlTemplate;
  htmlTemplate.setFileName(templateFile);
  if (!htmlTemplate.readFromFile()) return ReportFailure(htmlTemplate.LastError);
  TXFerHTMLData runner(nullptr);
  const bool ok = runner.Run(htmlTemplate, nullptr);
  SetBusyCursor(false);
  return ok || ReportFailure(runner.Failure());
}
