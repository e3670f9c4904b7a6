#pragma once
// Scalar types and the export macro shared by both controls builds.
// MORVEL_NS names the build's namespace (MorvelDecorate or MorvelCtrl); it comes from the
// library target, so a program can only ever see one of the two builds.
#include <cstdint>

#ifndef MORVEL_NS
#error "Link MorvelDecorate or MorvelCtrl: the target defines MORVEL_NS"
#endif

#define MORVEL_EXPORT __attribute__((visibility("default")))

namespace MORVEL_NS {

using UINT = std::uint32_t;
using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
// The platform's BOOL; not under that name, which the ODBC headers take as a macro.
using WinBool = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

constexpr WinBool kTrue = 1;
constexpr WinBool kFalse = 0;

}  // namespace MORVEL_NS
