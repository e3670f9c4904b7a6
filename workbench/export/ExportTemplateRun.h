#pragma once
// The command line's export template run (-x): reads the template and runs it without an owner
// window. Returns why the template could not be read or the run failed, or an empty text.
#include <string>

std::string RunExportTemplate(const std::string& templateFile);
