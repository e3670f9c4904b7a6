#pragma once
// The command line's HTML template run (-h): reads the template and runs it on a connection of
// its own, without a window. False when the template could not be read or the run failed; the
// reason goes to the debug log and standard error.
#include <string>

bool RunHTMLTemplate(const std::string& templateFile);
