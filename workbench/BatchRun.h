#pragma once
// The command line's batch tasks: the script run into the output file and the template runs.
// Every failure is also written into the output file (when one is given), so an unattended run
// leaves its reason where its results would be; the result says whether every task succeeded.
#include "CmdLineOpt.h"

#include <functional>
#include <string>

// Runs one template file; false when it failed (its own log says why).
using TTemplateRunner = std::function<bool(const std::string& templateFile)>;

// The export and HTML template runs join the batch run here once they are built.
void SetExportTemplateRunner(TTemplateRunner runner);
void SetHTMLTemplateRunner(TTemplateRunner runner);

// With data source, user and script file given: the whole script file, as one statement, run
// into the output file. True when nothing was asked or everything succeeded.
bool RunScriptTask(const TCmdLineOpt& options);

// The script run, then the export template run, then the HTML template run.
bool RunBatchTasks(const TCmdLineOpt& options);
