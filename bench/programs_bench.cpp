// Programs written as users write them, each in three twins of the same
// output (bench/programs/NAME.nrs, .py and .lua), run as whole processes
// through the program in console mode, /usr/bin/python3 and /usr/bin/lua5.4,
// one run each at the program's size and at four times its work. Prints the
// CPU time (user + system) of each, the ratios, their geometric means, the
// growth at four times the work (linear: about 4x, as the twins grow) and
// the peak memory of the larger run. Each program takes its size as its
// one argument; its file work happens in a folder of its own.
//
//   bench_programs [cpu-limit-seconds] [name ...]
//
// A run that passes the CPU limit (default 120 s) is stopped and shown as
// above it; the names choose programs (all when none is given).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "process_timing.h"

namespace {

namespace fs = std::filesystem;

struct TProgram {
  const char* name;   // the twins' file name
  const char* title;  // what kind of program it is
  int size;           // its argument
  int larger;         // the argument for four times the work
};

// The size gives python3 a tenth of a second or more of work.
constexpr TProgram kPrograms[] = {
    {"text_lines", "build a text of lines, write it, read it back by lines", 100000, 400000},
    {"word_count", "count words with a hash as counter", 100000, 400000},
    {"integration", "midpoint integration with fractions", 1000000, 4000000},
    {"csv_split", "split CSV lines with 区切る, sum a column", 100000, 400000},
    {"table_cells", "a 2-D table as CSV text read with 表#I#J", 30000, 120000},
    {"fib", "recursion (fib)", 27, 30},  // fib(30) is 4.2 times fib(27)'s calls
    {"call_three", "a label of three arguments in an expression", 500000, 2000000},
    {"item_loop", "an item loop (反復) over numbers", 100000, 400000},
    {"string_functions", "Japanese string functions (MID POS 置換 LEN)", 400000, 1600000},
    {"insertion_sort", "insertion sort", 3000, 6000},  // quadratic: twice the items
    {"nested_hash", "nested loops into a hash", 50000, 200000},
    {"decision_chain", "decision chain, ( ) and 違えば on lines of their own", 2000000, 8000000},
    {"numeric_sort", "built-in numeric sort", 500000, 2000000},
    {"big_hash", "a hash of 0.5 M / 2 M entries", 500000, 2000000},
};

struct TTwins {
  bench::TTiming engine, python, lua;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The program's three twins at `size`, in `dir` (the script converted to
// Shift-JIS, as the program's users keep it).
TTwins RunTwins(const TProgram& program, int size, const fs::path& dir, int cpuLimit) {
  const fs::path source = NURA_BENCH_PROGRAMS;
  const std::string name = program.name;
  bench::WriteFile(dir / (name + ".nrs"), nura::SJ(ReadAll(source / (name + ".nrs"))));
  fs::copy_file(source / (name + ".py"), dir / (name + ".py"), fs::copy_options::overwrite_existing);
  fs::copy_file(source / (name + ".lua"), dir / (name + ".lua"), fs::copy_options::overwrite_existing);
  const std::string in = "cd " + dir.string() + " && ";
  const std::string argument = " " + std::to_string(size);
  TTwins twins;
  const auto run = [&](const std::string& command, const char* out) {
    bench::TTiming timing = bench::RunOnce(in + command + argument, dir / out, cpuLimit);
    timing.output = ReadAll(dir / out);
    return timing;
  };
  twins.engine = run(bench::ProgramCommand(dir / (name + ".nrs")), "engine.out");
  twins.python = run("/usr/bin/python3 " + name + ".py", "python.out");
  twins.lua = run("/usr/bin/lua5.4 " + name + ".lua", "lua.out");
  return twins;
}

// Seconds, or the limit with ">" when the run was stopped there.
std::string Seconds(const bench::TTiming& t) {
  char text[32];
  std::snprintf(text, sizeof text, t.stopped ? ">%.0fs" : "%.3fs", t.cpu);
  return text;
}

// Ratios are taken over at least a millisecond.
double Ratio(double a, double b) { return a / std::max(b, 1e-3); }

// A run stopped at the limit has no output to compare.
bool Agree(const TTwins& t) {
  return t.engine.stopped || (t.engine.output == t.python.output && t.engine.output == t.lua.output);
}

void ReportDisagreement(const TTwins& t) {
  if (Agree(t)) return;
  std::printf("  outputs differ: engine \"%s\", python3 \"%s\", lua5.4 \"%s\"\n", t.engine.output.c_str(),
              t.python.output.c_str(), t.lua.output.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int cpuLimit = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
  const std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
  const fs::path dir = fs::temp_directory_path() / ("nura-programs-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::printf("CPU seconds (user + system), one whole-process run each; growth: time at 4x the work / time\n");
  std::printf("%-17s %9s %9s %9s %8s %8s %7s %7s %7s %9s %9s\n", "program", "engine", "python3", "lua5.4",
              "/python", "/lua", "growth", "python", "lua", "engineMiB", "pythonMiB");
  double logPython = 0, logLua = 0, worst = 0;
  int counted = 0;
  bool agree = true, linear = true;
  for (const TProgram& program : kPrograms) {
    if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), program.name) == chosen.end()) continue;
    const TTwins base = RunTwins(program, program.size, dir, cpuLimit);
    const TTwins large = RunTwins(program, program.larger, dir, cpuLimit);
    const double toPython = Ratio(base.engine.cpu, base.python.cpu);
    const double toLua = Ratio(base.engine.cpu, base.lua.cpu);
    const double growth = Ratio(large.engine.cpu, base.engine.cpu);
    const double pythonGrowth = Ratio(large.python.cpu, base.python.cpu);
    const double luaGrowth = Ratio(large.lua.cpu, base.lua.cpu);
    std::printf("%-17s %9s %9s %9s %7.2fx %7.2fx %6.1fx %6.1fx %6.1fx %9.0f %9.0f\n", program.name,
                Seconds(base.engine).c_str(), Seconds(base.python).c_str(), Seconds(base.lua).c_str(), toPython,
                toLua, growth, pythonGrowth, luaGrowth, large.engine.peakKiB / 1024.0, large.python.peakKiB / 1024.0);
    std::printf("    %s\n", program.title);
    ReportDisagreement(base);
    ReportDisagreement(large);
    std::fflush(stdout);
    agree = agree && Agree(base) && Agree(large);
    // Linear: the program grows as the larger of its twins does, give or
    // take what one run's noise and start-up make of it.
    linear = linear && !large.engine.stopped && growth <= std::max(pythonGrowth, luaGrowth) * 1.3 + 0.5;
    logPython += std::log(toPython);
    logLua += std::log(toLua);
    worst = std::max(worst, toPython);
    ++counted;
  }
  if (counted > 0) {
    std::printf("geometric mean: %.2fx python3, %.2fx lua5.4; slowest %.2fx python3; %s; outputs %s\n",
                std::exp(logPython / counted), std::exp(logLua / counted), worst,
                linear ? "all grow linearly" : "some grow faster than their twins", agree ? "agree" : "DIFFER");
  }
  fs::remove_all(dir);
  return agree ? 0 : 1;
}
