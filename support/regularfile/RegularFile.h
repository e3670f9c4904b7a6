#pragma once
// Files that users name on the command line or in a dialog: their names from the root, why one
// cannot be read, in words, and the bounded read of a whole regular file.
#include <cstddef>
#include <string>

// `path` from the root: a relative one is taken from the current folder, "." and ".." steps are
// resolved, links are kept. Empty stays empty.
std::string AbsolutePath(const std::string& path);

// "no such file", "permission denied", "is a folder", ... for an errno value.
std::string FileErrorText(int error);

// Reads all of `fileName`, which must be a regular file (a link to one is followed) of at most
// `maxBytes` bytes. Anything else is refused before a byte is read, so that a FIFO never blocks
// and a device such as /dev/zero never fills the memory; a file that grows while it is read stops
// being read at the bound. Returns why it was refused (and leaves `bytes` empty), or an empty text.
std::string ReadRegularFile(const std::string& fileName, std::size_t maxBytes, std::string& bytes);
