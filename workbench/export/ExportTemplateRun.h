#pragma once
// The command line's export template run (-x): reads the template and runs it without an owner
// window; false when the template could not be read or the run failed (its log says why).
#include <string>

bool RunExportTemplate(const std::string& templateFile);
