#pragma once
// A property a target checks beyond "no crash": a broken one ends the run like a crash, so the
// campaign keeps the input.
#include <cstdio>
#include <cstdlib>

inline void FuzzCheck(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}
