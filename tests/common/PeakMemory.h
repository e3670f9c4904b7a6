#pragma once
// The process's peak resident memory (Linux), to show that hostile input keeps memory bounded.
namespace testenv {

// Starts a new peak from the memory resident now.
void ResetPeakMemory();
// The peak since the last reset (or the start), in MiB.
long PeakMemoryMiB();

}  // namespace testenv
