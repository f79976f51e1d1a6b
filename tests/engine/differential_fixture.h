// Random programs run with the kept forms and without them (every
// statement read anew, every value read from its text): what they show,
// their errors and the words they leave must be the same.
//
// NURA_DIFFERENTIAL_PROGRAMS sets how many programs a test runs (1,200 by
// default; run 100,000 or more by hand), NURA_DIFFERENTIAL_SEED the first
// seed; NURA_DIFFERENTIAL_FILES=<a.nrs:b.nrs...> runs those programs (UTF-8)
// instead. NURA_WRITE_FUZZ_SEEDS=<folder> writes the first programs there as
// Shift-JIS scripts, the seeds of the statement fuzz targets.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "engine/error_mode_commands.h"
#include "engine/word_commands.h"
#include "engine_fixture.h"

namespace nura::test {

// The dice of a maker of random programs.
class TProgramDice {
 public:
  explicit TProgramDice(uint32_t seed) : random_(seed) {}

 protected:
  int Pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  template <size_t N>
  const char* OneOf(const char* const (&items)[N]) {
    return items[Pick(N)];
  }
  bool Chance(int percent) { return Pick(100) < percent; }

 private:
  std::mt19937 random_;
};

// The words a run left, with their kinds and kind letters; a hash with
// each element's.
inline std::string WordsLeft(TNuraEngine& engine, const std::vector<std::string>& names) {
  std::string out;
  const THash& words = engine.Base().words;
  for (const std::string& name : names) {
    const NodePtr node = words.FindNode(SJ(name), false);
    if (!node) {
      out += name + " -\n";
      continue;
    }
    const auto value = [](const THashNode& word) {
      return " [" + SjisToUtf8(word.Value()) + "] " + SjisToUtf8(word.Annotation()) + "\n";
    };
    out += name + " " + std::to_string(node->kind) + value(*node);
    if (node->kind != kWordHash || !node->Hash()) continue;
    for (const NodePtr& element : node->Hash()->GetNodes()) out += "  " + SjisToUtf8(element->name) + value(*element);
  }
  return out;
}

// A program as a script file: Shift-JIS, lines ended by CR LF.
inline void WriteSeed(const std::string& path, const std::string& program) {
  std::string text;
  for (char c : SJ(program)) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ofstream(path, std::ios::binary) << text;
}

inline size_t SettingOr(const char* name, size_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

class KeptFormsDifferentialTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterWordCommands();
    RegisterErrorModeCommands();
  }

  // What the program shows, its error log and the words `names` it leaves.
  std::string RunWith(const std::string& program, bool kept, ErrorChoice choice,
                      const std::vector<std::string>& names) {
    engine.SetKeptForms(kept);
    dialogs.choice = choice;
    // A program starts as in a run of its own: no values of calls, errors
    // shown.
    engine.Base().secondStack.Clear();
    engine.Base().warnOnError = true;
    dialogs.messages.clear();
    dialogs.errorLogs.clear();
    if (!Run(program)) return "prepare: " + prepareError;
    std::string out;
    for (const std::string& message : dialogs.messages) out += message + "\n";
    return out + "--\n" + Log() + "--\n" + WordsLeft(engine, names);
  }

  // Programs of TMaker (Make(), choice, kWords) run both ways; the first
  // differences fail the test. `seedName` names the fuzz seeds written.
  template <class TMaker>
  void RunPrograms(const std::string& seedName) {
    const std::vector<std::string> names(std::begin(TMaker::kWords), std::end(TMaker::kWords));
    if (const char* files = std::getenv("NURA_DIFFERENTIAL_FILES")) {
      // Programs (UTF-8) from files, separated by ":", run one after another
      // both ways, to narrow a difference down.
      std::stringstream list(files);
      for (std::string file; std::getline(list, file, ':');) {
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        const std::string kept = RunWith(text.str(), true, ErrorChoice::End, names);
        const std::string read = RunWith(text.str(), false, ErrorChoice::End, names);
        EXPECT_EQ(kept, read) << file;
        std::cout << file << "\n== kept:\n" << kept << "\n== read:\n" << read;
      }
      return;
    }
    const size_t programs = SettingOr("NURA_DIFFERENTIAL_PROGRAMS", 1200);
    const uint32_t first = static_cast<uint32_t>(SettingOr("NURA_DIFFERENTIAL_SEED", 1));
    const char* seeds = std::getenv("NURA_WRITE_FUZZ_SEEDS");
    int differing = 0;
    for (size_t i = 0; i < programs && differing < 5; ++i) {
      const uint32_t seed = first + static_cast<uint32_t>(i);
      TMaker maker(seed);
      const std::string program = maker.Make();
      if (seeds && i < 16) WriteSeed(std::string(seeds) + "/" + seedName + std::to_string(seed) + ".nrs", program);
      const std::string kept = RunWith(program, true, maker.choice, names);
      const std::string read = RunWith(program, false, maker.choice, names);
      if (kept == read) continue;
      ++differing;
      ADD_FAILURE() << "seed " << seed << "\n" << program << "\n== kept:\n" << kept << "\n== read:\n" << read;
    }
  }
};

}  // namespace nura::test
