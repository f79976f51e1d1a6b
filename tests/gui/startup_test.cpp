// The program as a user starts it: script location, the command line and
// console mode, through the real executable.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "engine/filemix.h"
#include "engine/vocabulary.h"
#include "common/run_program.h"

namespace nura {
namespace {

// Each test gets its own temporary folder, made before it and removed after it, which the tests
// also use as the program's working directory.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempFolder(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

// Without a script to run the usage goes to standard error, status 2.
TEST_F(Startup, NoScriptGivesTheUsage) {
  const auto r = test::RunProgram({}, dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // rfind at position 0 returning 0 checks that standard error starts with the usage line.
  EXPECT_EQ(r.err.rfind("使い方: nurasera [スイッチ...] [スクリプト.nrs]", 0), 0u) << r.err;
}

TEST_F(Startup, ArgumentsFromTheScriptOnAreVisible) {
  test::WriteSjisFile(dir_ + "/args.nrs", "コマンドライン引数を言う\r\n");
  // "-debug" before the script name is taken as a switch; from the script name on, the arguments
  // are printed one per line.
  const auto r = test::RunProgram({"-debug", "args.nrs", "x", "y"}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "args.nrs\nx\ny\n");
}

TEST_F(Startup, ErrorGoesToStandardErrorWithStatusOne) {
  // The second line is an undefined command: "a" is printed before the error, and the third line
  // never runs.
  test::WriteSjisFile(dir_ + "/t.nrs", "「a」と言う\r\nなし\r\n「b」と言う\r\n");
  const auto r = test::RunProgram({"t.nrs"}, dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "a\n");
  EXPECT_EQ(r.err, "[エラー] t.nrs(2行目): \"なし\"は未定義の命令です。(;o;)<綴りミスか、命令の引数に注意！\n");
}

TEST_F(Startup, DefaultScriptBesideTheProgram) {
  const std::string exe = dir_ + "/prog";
  // The executable is copied as "prog", and the script "prog.nrs" beside it is run when no script
  // is given.
  std::filesystem::copy_file(std::string(NURA_BIN_DIR) + "/nurasera", exe);
  test::WriteSjisFile(dir_ + "/prog.nrs", "「既定」と言う\r\n");
  // The fourth argument selects the executable to run instead of the default one.
  const auto r = test::RunProgram({}, dir_, "", exe);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "既定\n");
}

// A container holding `program` as "nurasera.nrs" (enciphered; Shift-JIS,
// or the bytes as given with `utf8`) and a data file "data.txt".
std::string MakeContainer(const std::string& dir, const std::string& program, bool utf8 = false) {
  // With `utf8` the bytes are written unchanged; otherwise they are converted to Shift-JIS.
  if (utf8) std::ofstream(dir + "/packed.nrs", std::ios::binary) << program;
  else test::WriteSjisFile(dir + "/packed.nrs", program);
  test::WriteSjisFile(dir + "/data.txt", "中身");
  test::WriteSjisFile(dir + "/inc.nrs", "「取り込み」と言う\r\n");
  TFileMixWriter writer;
  // Each entry reads source path, stored name and flag; the two scripts carry 1 and the data file
  // 0.
  writer.lines = {dir + "/packed.nrs=nurasera.nrs=1", dir + "/data.txt=data.txt=0",
                  dir + "/inc.nrs=inc.nrs=1"};
  // A failed save records a test failure but still returns whatever bytes the file holds.
  EXPECT_TRUE(writer.SaveToFile(dir + "/box.mix"));
  std::ifstream in(dir + "/box.mix", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A copy of the program with `container` appended.
std::string MakePackedProgram(const std::string& dir, const std::string& container) {
  const std::string exe = dir + "/packed";
  std::filesystem::copy_file(std::string(NURA_BIN_DIR) + "/nurasera", exe);
  // Opening in binary append mode keeps the executable's bytes intact and places the container
  // after them.
  std::ofstream out(exe, std::ios::binary | std::ios::app);
  out.write(container.data(), static_cast<std::streamsize>(container.size()));
  return exe;
}

TEST_F(Startup, PackedProgramWinsUnlessRunComesFirst) {
  const std::string exe = MakePackedProgram(dir_, MakeContainer(dir_, "「梱包」と言う\r\n"));
  test::WriteSjisFile(dir_ + "/own.nrs", "「自前」と言う\r\n");
  auto r = test::RunProgram({}, dir_, "", exe);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "梱包\n");
  // Even with a script name given, the packed program runs; only "-run" before the name runs
  // own.nrs.
  r = test::RunProgram({"own.nrs"}, dir_, "", exe);
  EXPECT_EQ(r.out, "梱包\n");
  r = test::RunProgram({"-run", "own.nrs"}, dir_, "", exe);
  EXPECT_EQ(r.out, "自前\n");
}

// A packed program in UTF-8 is converted like a script file, with the same
// error for a character that Shift-JIS lacks.
TEST_F(Startup, PackedProgramInUtf8IsConverted) {
  // The first program starts with a UTF-8 byte order mark.
  std::string exe = MakePackedProgram(dir_, MakeContainer(dir_, "\xEF\xBB\xBF「梱包」と言う\n", true));
  auto r = test::RunProgram({}, dir_, "", exe);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "梱包\n");
  std::filesystem::remove(exe);
  exe = MakePackedProgram(dir_, MakeContainer(dir_, "「a」と言う\n「한」と言う\n", true));
  r = test::RunProgram({}, dir_, "", exe);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ファイル「nurasera.nrs」の2行目に、Shift-JISで表せない文字があります。\n");
}

TEST_F(Startup, RuntimeSwitchRunsAnotherPackedProgram) {
  const std::string exe = MakePackedProgram(dir_, MakeContainer(dir_, "「別の梱包」と言う\r\n"));
  // "-runtime" takes the path of a packed program, run here by the plain executable.
  auto r = test::RunProgram({"-run", "-runtime", exe}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "別の梱包\n");
  // A file without a container makes "-runtime" fail with status 1 and only the error text.
  test::WriteSjisFile(dir_ + "/broken", "no container here");
  r = test::RunProgram({"-runtime", "broken"}, dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "指定されたプログラムファイルは壊れています。\n");
}

// The environment variable `name` set to `value` (unset when null) while
// it lives.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string because the pointer from getenv may not survive the
    // later setenv.
    if (const char* old = ::getenv(name)) previous_ = old, had_ = true;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~TScopedEnv() {
    if (had_) ::setenv(name_, previous_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::string previous_;
  bool had_ = false;
};

TEST_F(Startup, PackedFilesLeaveNothingInTheTemporaryFolder) {
  const std::string temp = dir_ + "/tmp";
  std::filesystem::create_directories(temp);
  TScopedEnv tmpdir("TMPDIR", temp.c_str());
  // With TMPDIR pointed at a folder of the test and XDG_RUNTIME_DIR unset, everything the program
  // puts in the temporary folder can be seen.
  TScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  const std::string exe =
      MakePackedProgram(dir_, MakeContainer(dir_, "「梱包」と言う\r\n「inc.nrs」を取り込む\r\n"));
  // Removing the loose inc.nrs means the include can succeed only from the packed copy.
  std::filesystem::remove(dir_ + "/inc.nrs");
  const auto r = test::RunProgram({}, dir_, "", exe);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "梱包\n取り込み\n");
  // Qt makes its own "runtime-<user>" there when XDG_RUNTIME_DIR is unset.
  for (const auto& entry : std::filesystem::directory_iterator(temp)) {
    // Any entry that does not start with "runtime-" fails the test.
    if (entry.path().filename().string().rfind("runtime-", 0) != 0) ADD_FAILURE() << "left: " << entry.path();
  }
}

// "--help", "-h" and "--version" before the script name answer and end;
// after it they are the script's arguments, and a packed program's command
// line is its script's.
TEST_F(Startup, HelpAndVersionBeforeTheScriptName) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"-debug", "-H"}, {"--help", "none.nrs"}}) {
    const auto r = test::RunProgram(args, dir_);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_EQ(r.err, "") << args[0];
    EXPECT_EQ(r.out.rfind("使い方: nurasera [スイッチ...] [スクリプト.nrs]", 0), 0u) << r.out;
    // Each switch must start its own line, indented by two spaces.
    for (const char* sw : {"\n  -debug ", "\n  -linestop ", "\n  -runtime ファイル ", "\n  -run ",
                           "\n  -resource ファイル ", "\n  -security low|mid|high "}) {
      EXPECT_NE(r.out.find(sw), std::string::npos) << sw;
    }
  }
  auto r = test::RunProgram({"--version"}, dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "nurasera " + ProgramVersionText() + " (" + ProgramLastUpdateText() + ")\n");
  test::WriteSjisFile(dir_ + "/args.nrs", "コマンドライン引数を言う\r\n");
  // After the script name these switches reach the script as plain arguments.
  r = test::RunProgram({"args.nrs", "-h", "--version"}, dir_);
  EXPECT_EQ(r.out, "args.nrs\n-h\n--version\n");
  const std::string exe = MakePackedProgram(dir_, MakeContainer(dir_, "「梱包」と言う\r\n"));
  // A packed program passes "--help" to its script and prints no usage.
  r = test::RunProgram({"--help"}, dir_, "", exe);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "梱包\n");
}

TEST_F(Startup, ResourceFileIsReadAndKept) {
  // Only the files written to disk matter here, box.mix above all; the returned bytes are dropped.
  MakeContainer(dir_, "");
  std::filesystem::remove(dir_ + "/inc.nrs");  // only the packed copy is left
  test::WriteSjisFile(dir_ + "/s.nrs", "「ok」と言う\r\n「inc.nrs」を取り込む\r\n");
  auto r = test::RunProgram({"s.nrs", "-resource", "box.mix"}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ok\n取り込み\n");
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/box.mix"));
  // A script given as the resource file makes the program fail with status 1.
  r = test::RunProgram({"s.nrs", "-resource", "s.nrs"}, dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "リソースファイルの取り込みに失敗しました。\n");
}

}  // namespace
}  // namespace nura

namespace nura {
namespace {

TEST(Example, HelloRunsInConsoleMode) {
  // The working directory is "/", so the example is found only through its absolute path.
  const auto r = test::RunProgram({std::string(NURA_SOURCE_DIR) + "/examples/hello.nrs"}, "/");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "こんにちは、ぬらせらです。\n果物は全部で7個です。\n1回目\n2回目\n3回目\n");
}

}  // namespace
}  // namespace nura
