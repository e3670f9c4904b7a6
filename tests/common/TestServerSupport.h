#pragma once
// What the private test servers' helpers share: reading their variables, probing the port,
// running the server's command line client.
#include <string>

namespace testenv {

// The variable's value, or `fallback` when it is unset or empty.
std::string envOr(const char* name, const char* fallback);
bool acceptsTcp(const std::string& host, int port);
// `text` as one word for /bin/sh.
std::string shellQuote(const std::string& text);
// Runs a shell command; returns what it wrote on stdout and stderr.
std::string commandOutput(const std::string& command);
// Whether a missing server fails the test (CI set) rather than skipping it.
bool serversRequired();

}  // namespace testenv
