/*
 * Hands out the program's one tool table, built at its first call.
 */
#include "WorkTools.h"

TWorkTools& WorkTools() {
  static TWorkTools tools;
  return tools;
}
