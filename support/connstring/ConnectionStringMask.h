#pragma once
// Hides passwords in ODBC/ADO connection strings before they reach a log line, an error text or
// a window: exactly the values the connection sends as a password (see ConnectionStringItems.h),
// braced or quoted values whole, and those inside Extended Properties, become "****"; so does the
// user-info of a URL in any value (MaskUrlUserInfo).
#include <string>

std::string MaskConnectionString(const std::string& connectionString);

// A URL's user-info ("user:password@") becomes "****@". It is found by position, everything
// between the first "//" and the last "@" before the next "/", so that a URL no parser accepts
// (a bad port, a doubled "@") is masked as well.
std::string MaskUrlUserInfo(const std::string& url);
