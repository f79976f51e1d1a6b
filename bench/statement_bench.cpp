// Statement speed against python3 and lua5.4: five small programs (a counted
// loop, text building, calls of a label with an argument, a condition chain,
// hash writes and reads), their blocks in one line and then with "(" and ")"
// on lines of their own, each run as a whole process through the program in
// console mode and the same program in /usr/bin/python3 and /usr/bin/lua5.4,
// written as a user of each would (in a function, Lua's text joined with
// table.concat). Prints the CPU time (user + system) of each, the best of a
// few runs, and the ratios; the outputs must agree. Then the hash program at
// 50,000 and 100,000 keys, whose times must grow linearly.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "process_timing.h"

namespace {

namespace fs = std::filesystem;

struct TProgram {
  std::string title;
  std::string script;  // UTF-8; written as Shift-JIS
  std::string python;
  std::string lua;
};

using bench::TTiming;

constexpr int kRuns = 3;

TTiming Measure(const std::string& command, const fs::path& outFile) {
  return bench::Measure(command, outFile, kRuns);
}

// A loop's block as its layout writes it: in one line, or with "(" and
// ")" on lines of their own.
std::string Block(const std::string& body, bool onLines) {
  return onLines ? "\n(\n  " + body + "\n)\n" : "(" + body + ")\n";
}

// The decision chain of the fourth program in its layout.
std::string Chain(bool onLines) {
  if (!onLines) return "(\n  もし回数%3=0ならば(A=A+1)\n  違えば(もし回数%3=1ならば(B=B+1)違えば(C=C+1))\n)\n";
  return "\n(\n  もし回数%3=0ならば\n  (\n    A=A+1\n  )\n  違えば\n  (\n    もし回数%3=1ならば\n    (\n"
         "      B=B+1\n    )\n    違えば\n    (\n      C=C+1\n    )\n  )\n)\n";
}

// The five programs, each loop at `scale` times its usual rounds, their
// blocks in one line or on lines of their own.
std::vector<TProgram> Programs(int hashKeys, int scale, bool onLines = false) {
  const std::string keys = std::to_string(hashKeys);
  const auto rounds = [scale](int usual) { return std::to_string(usual * scale); };
  const auto block = [onLines](const std::string& body) { return Block(body, onLines); };
  return {
      {"counted loop, " + rounds(1000000) + " rounds of A=A+1",
       "A=0\n" + rounds(1000000) + "回" + block("A=A+1") + "Aと言う\n",
       "def main():\n  a = 0\n  for _ in range(" + rounds(1000000) + "):\n    a = a + 1\n  print(a)\nmain()\n",
       "local function main()\n  local a = 0\n  for _ = 1, " + rounds(1000000) + " do\n    a = a + 1\n  end\n"
       "  print(a)\nend\nmain()\n"},
      {"text building, " + rounds(100000) + " appends of \"ab\"",
       "S=\"\"\n" + rounds(100000) + "回" + block("S=S&\"ab\"") + "Sの文字数\nそれを言う\n",
       "def main():\n  s = ''\n  for _ in range(" + rounds(100000) + "):\n    s = s + 'ab'\n  print(len(s))\nmain()\n",
       "local function main()\n  local t = {}\n  for _ = 1, " + rounds(100000) + " do\n    t[#t + 1] = 'ab'\n  end\n"
       "  print(#table.concat(t))\nend\nmain()\n"},
      {"calls, a label with an argument " + rounds(200000) + " times",
       "「加算」を「?を」で関数定義\nT=0\n" + rounds(200000) + "回" + block("回数を加算") +
           "Tと言う\n終わり\n*加算\n引数取得\nT=T+それ\n戻る\n",
       "def add(t, n):\n  return t + n\ndef main():\n  t = 0\n  for i in range(1, " + rounds(200000) + " + 1):\n"
       "    t = add(t, i)\n  print(t)\nmain()\n",
       "local function add(t, n)\n  return t + n\nend\nlocal function main()\n  local t = 0\n  for i = 1, " +
           rounds(200000) + " do\n    t = add(t, i)\n  end\n  print(t)\nend\nmain()\n"},
      {"condition chain with I%3, " + rounds(300000) + " rounds",
       "A=0\nB=0\nC=0\n" + rounds(300000) + "回" + Chain(onLines) + "A&\",\"&B&\",\"&Cと言う\n",
       "def main():\n  a = b = c = 0\n  for i in range(1, " + rounds(300000) + " + 1):\n    if i % 3 == 0:\n"
       "      a = a + 1\n    elif i % 3 == 1:\n      b = b + 1\n    else:\n      c = c + 1\n"
       "  print('%d,%d,%d' % (a, b, c))\nmain()\n",
       "local function main()\n  local a, b, c = 0, 0, 0\n  for i = 1, " + rounds(300000) + " do\n"
       "    if i % 3 == 0 then\n      a = a + 1\n    elseif i % 3 == 1 then\n      b = b + 1\n    else\n"
       "      c = c + 1\n    end\n  end\n  print(a .. ',' .. b .. ',' .. c)\nend\nmain()\n"},
      {"hash, " + keys + " keys written, read back and summed",
       keys + "回" + block("Hの(\"k\"&回数)=回数") + "S=0\n" + keys + "回" + block("S=S+Hの(\"k\"&回数)") +
           "Sと言う\n",
       "def main():\n  h = {}\n  for i in range(1, " + keys + " + 1):\n    h['k' + str(i)] = i\n"
       "  s = 0\n  for i in range(1, " + keys + " + 1):\n    s = s + h['k' + str(i)]\n  print(s)\nmain()\n",
       "local function main()\n  local h = {}\n  for i = 1, " + keys + " do\n    h['k' .. i] = i\n  end\n"
       "  local s = 0\n  for i = 1, " + keys + " do\n    s = s + h['k' .. i]\n  end\n  print(s)\nend\nmain()\n"},
  };
}

using bench::WriteFile;

struct TPair {
  TTiming engine, python, lua;
};

TPair RunPair(const TProgram& program, const fs::path& dir, int index) {
  const fs::path script = dir / ("p" + std::to_string(index) + ".nrs");
  const fs::path python = dir / ("p" + std::to_string(index) + ".py");
  const fs::path lua = dir / ("p" + std::to_string(index) + ".lua");
  WriteFile(script, nura::SJ(program.script));
  WriteFile(python, program.python);
  WriteFile(lua, program.lua);
  const std::string engine = bench::ProgramCommand(script);
  TPair pair;
  pair.engine = Measure(engine, dir / "engine.out");
  pair.python = Measure("/usr/bin/python3 " + python.string(), dir / "python.out");
  pair.lua = Measure("/usr/bin/lua5.4 " + lua.string(), dir / "lua.out");
  return pair;
}

}  // namespace

// An optional argument multiplies every program's rounds (and the hash's
// keys), so that start-up does not hide the loops: "10" for ten times.
int main(int argc, char** argv) {
  const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const fs::path dir = fs::temp_directory_path() / ("nura-statement-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::printf("CPU seconds (user + system), best of %d whole-process runs\n", kRuns);
  std::printf("%-52s %9s %9s %9s %8s %8s\n", "program", "engine", "python3", "lua5.4", "/python", "/lua");
  bool agree = true;
  for (const bool onLines : {false, true}) {
    std::printf(onLines ? "blocks with ( and ) on lines of their own:\n" : "blocks in one line:\n");
    const std::vector<TProgram> programs = Programs(50000 * scale, scale, onLines);
    for (size_t i = 0; i < programs.size(); ++i) {
      const TPair pair = RunPair(programs[i], dir, static_cast<int>(i));
      std::printf("%-52s %8.3fs %8.3fs %8.3fs %7.2fx %7.2fx\n", programs[i].title.c_str(), pair.engine.cpu,
                  pair.python.cpu, pair.lua.cpu, pair.engine.cpu / std::max(pair.python.cpu, 1e-3),
                  pair.engine.cpu / std::max(pair.lua.cpu, 1e-3));
      if (pair.engine.output != pair.python.output || pair.engine.output != pair.lua.output) {
        std::printf("  outputs differ: engine \"%s\", python3 \"%s\", lua5.4 \"%s\"\n", pair.engine.output.c_str(),
                    pair.python.output.c_str(), pair.lua.output.c_str());
        agree = false;
      }
      std::fflush(stdout);
    }
  }
  const TPair half = RunPair(Programs(50000 * scale, scale).back(), dir, 10);
  const TPair full = RunPair(Programs(100000 * scale, scale).back(), dir, 11);
  std::printf("hash writes and reads: %d keys %.3fs, %d keys %.3fs: %.2fx\n", 50000 * scale, half.engine.cpu,
              100000 * scale, full.engine.cpu, full.engine.cpu / std::max(half.engine.cpu, 1e-3));
  fs::remove_all(dir);
  return agree ? 0 : 1;
}
