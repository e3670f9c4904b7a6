#pragma once
// The command line's batch tasks: the script run into the output file and the template runs.
// Every failure is said on standard error, and written into the output file where one is named,
// so an unattended run leaves its reason both with whoever started it and where its results would
// be. The result says whether every task succeeded.
#include "CmdLineOpt.h"

#include <functional>
#include <string>

// Runs one template file; returns why it failed, or an empty text.
using TTemplateRunner = std::function<std::string(const std::string& templateFile)>;

// The export and HTML template runs join the batch run here once they are built.
void SetExportTemplateRunner(TTemplateRunner runner);
void SetHTMLTemplateRunner(TTemplateRunner runner);

// With data source and script file given: the whole script file, as one statement, run into the
// output file, with an empty user name or password as the login. True when nothing was asked or
// everything succeeded.
bool RunScriptTask(const TCmdLineOpt& options);

// The script run, then the export template run, then the HTML template run. With auto-close, a
// command line that cannot do what it asks (UnattendedRunProblem) runs nothing and fails, saying
// why on standard error and in the output file.
bool RunBatchTasks(const TCmdLineOpt& options);
