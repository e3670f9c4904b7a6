#pragma once
// The command line's HTML template run (-h): reads the template and runs it on a connection of
// its own, without a window. Returns why the template could not be read or the run failed, or an
// empty text.
#include <string>

std::string RunHTMLTemplate(const std::string& templateFile);
