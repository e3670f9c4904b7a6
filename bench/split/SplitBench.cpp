// The statement splitter on long scripts, against a bare loop a careful C programmer would write
// for the same cut (memchr for the terminator or the line end, one copy per statement, no notion
// of quotes or comments). Both run in the same process, interleaved, on the same text; each
// round's ratio pairs the two runs of that round. Statement counts and bytes are checked.
// Usage: SplitBench [rounds]
#include "Glob.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// 80,000 statements of 50 bytes, each with two literals, cut at ";".
std::string SemicolonScript(int statements) {
  std::string script;
  char line[64];
  for (int i = 0; i < statements; ++i) {
    std::snprintf(line, sizeof line, "insert into t values (%05d, 'name %05d', 'ab');\n", i % 100000,
                  i % 100000);
    script += line;
  }
  return script;
}

// 20,000 statements of four lines (a comment, two lines with literals, a closing line), each
// followed by a "GO" line.
std::string GoScript(int statements) {
  std::string script;
  char block[256];
  for (int i = 0; i < statements; ++i) {
    std::snprintf(block, sizeof block,
                  "-- row %06d of the generated test data, inserted one by one\n"
                  "insert into people (id, name, note, placed)\n"
                  "values (%06d, 'name %06d', 'a longer note; with quotes'''' inside',\n"
                  "        '2024-01-01');\nGO\n",
                  i, i, i);
    script += block;
  }
  return script;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The bare cut at a one-byte terminator: the trimmed text between two terminators.
long BareSplitAtByte(const std::string& script, char terminator, std::size_t& bytes) {
  long count = 0;
  std::string statement;
  const char* at = script.data();
  const char* end = at + script.size();
  while (at < end) {
    const char* cut = static_cast<const char*>(std::memchr(at, terminator, std::size_t(end - at)));
    const char* stop = cut ? cut : end;
    const char* first = at;
    const char* last = stop;
    while (first < last && IsBlank(*first)) ++first;
    while (last > first && IsBlank(last[-1])) --last;
    statement.assign(first, last);
    if (!statement.empty()) {
      ++count;
      bytes += statement.size();
    }
    at = cut ? cut + 1 : end;
  }
  return count;
}

bool IsGoLine(const char* first, const char* last) {
  while (first < last && IsBlank(*first)) ++first;
  while (last > first && IsBlank(last[-1])) --last;
  return last - first == 2 && (first[0] | 0x20) == 'g' && (first[1] | 0x20) == 'o';
}

// The bare cut at "GO" lines: the lines between two of them, each ended with CR LF.
long BareSplitAtLines(const std::string& script, std::size_t& bytes) {
  long count = 0;
  std::string statement;
  const char* at = script.data();
  const char* end = at + script.size();
  auto finish = [&] {
    if (!statement.empty()) {
      ++count;
      bytes += statement.size();
    }
    statement.clear();
  };
  while (at < end) {
    const char* newline = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
    const char* stop = newline ? newline : end;
    if (IsGoLine(at, stop)) {
      finish();
    } else {
      statement.append(at, stop).append("\r\n");
    }
    at = newline ? newline + 1 : end;
  }
  finish();
  return count;
}

long ReaderSplit(const std::string& script, const char* terminator, bool byLine,
                 std::size_t& bytes) {
  StatementReader reader(script, false, terminator, byLine);
  long count = 0;
  for (std::string statement; reader.Next(statement);) {
    if (statement.empty()) continue;
    ++count;
    bytes += statement.size();
  }
  return count;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Timed {
  double seconds;
  long statements;
  std::size_t bytes;
};

template <typename Run>
Timed Time(Run run) {
  std::size_t bytes = 0;
  const auto start = Clock::now();
  const long statements = run(bytes);
  return {std::chrono::duration<double>(Clock::now() - start).count(), statements, bytes};
}

// Runs the splitter and the bare loop `rounds` times in alternating order; false when a count
// differs from `expected`.
template <typename Reader, typename Bare>
bool Compare(const char* name, std::size_t scriptBytes, long expected, int rounds, Reader reader,
             Bare bare) {
  std::vector<double> readerTimes, bareTimes, ratios;
  bool ok = true;
  for (int round = 0; round < rounds; ++round) {
    Timed a{}, b{};
    if (round % 2 == 0) {
      a = Time(reader);
      b = Time(bare);
    } else {
      b = Time(bare);
      a = Time(reader);
    }
    if (a.statements != expected || b.statements != expected || a.bytes != b.bytes) {
      std::fprintf(stderr, "%s: %ld and %ld statements of %zu and %zu bytes, expected %ld\n",
                   name, a.statements, b.statements, a.bytes, b.bytes, expected);
      ok = false;
    }
    readerTimes.push_back(a.seconds);
    bareTimes.push_back(b.seconds);
    ratios.push_back(a.seconds / b.seconds);
  }
  std::printf("%-28s %8.2f MB %7ld statements | splitter %7.1f ms | bare loop %6.1f ms | "
              "paired ratio %5.2f (median of %d)\n",
              name, double(scriptBytes) / 1e6, expected, Median(readerTimes) * 1e3,
              Median(bareTimes) * 1e3, Median(ratios), rounds);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::string semicolons = SemicolonScript(80000);
  const std::string gos = GoScript(20000);
  bool ok = Compare(
      "80,000 statements, \";\"", semicolons.size(), 80000, rounds,
      [&](std::size_t& bytes) { return ReaderSplit(semicolons, ";", false, bytes); },
      [&](std::size_t& bytes) { return BareSplitAtByte(semicolons, ';', bytes); });
  ok = Compare(
           "20,000 statements, GO lines", gos.size(), 20000, rounds,
           [&](std::size_t& bytes) { return ReaderSplit(gos, "GO", true, bytes); },
           [&](std::size_t& bytes) { return BareSplitAtLines(gos, bytes); }) &&
       ok;
  return ok ? 0 : 1;
}
