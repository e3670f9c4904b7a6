#pragma once
// When a job's timer and the daily log purge fire, computed from an injected local time.
#include <QDateTime>

#include <cstdint>

// Milliseconds from `now` until the next `hour`:00:00 by the local wall clock: today when that
// hour is still ahead, else tomorrow (24 is the next midnight; the current hour gives about a
// day; a negative hour counts as 0). Measured in real time, so across a daylight-saving change
// the job still fires at the wall-clock hour: once at an hour the autumn change shows twice, and
// at the end of the gap when the spring change skips the hour. `now` carries the clock's zone
// (local time, or a time zone).
std::int64_t GetMsToHour(const QDateTime& now, int hour);

// The delay a job's timer is armed with: `interval` seconds when above 0, else hour mode.
// 64-bit: long intervals do not wrap.
std::int64_t JobTimerDelayMs(int interval, int hour, const QDateTime& now);
