#pragma once
// Creating the database a test works in on one of the private servers.
#include <functional>
#include <string>

namespace testenv {

// Creates a database through `create` (CREATE DATABASE run by a server's client, which prints
// nothing when it succeeds) and returns its name: `prefix`, this process's id and a count. One of
// that name already there was left by an ended process whose id came back once the ids wrapped:
// it is dropped through `drop` and created anew. Throws std::runtime_error with the client's words
// when the database cannot be created.
std::string createServerDatabase(const std::string& prefix,
                                 const std::function<std::string(const std::string& name)>& create,
                                 const std::function<void(const std::string& name)>& drop);

}  // namespace testenv
