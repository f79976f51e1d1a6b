#include "app/program_start.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/self_extractor.h"
#include "engine/command_line.h"
#include "engine/filemix.h"
#include "engine/script_files.h"
#include "engine/vocabulary.h"
#include "platform/file_io.h"
#include "platform/native_path.h"
#include "platform/program_module.h"
#include "platform/sjis.h"
#include "platform/system_info.h"

namespace nura {
namespace {

constexpr char kUsage[] =
    "使い方: nurasera [スイッチ...] [スクリプト.nrs] [スクリプトへの引数...]\n"
    "\n"
    "スクリプト (Shift-JIS または UTF-8 の .nrs ファイル) を実行します。スクリプトを\n"
    "省略すると、プログラムと同じ名前の .nrs がプログラムの横にあればそれを実行します。\n"
    "スクリプトより後の引数は \"コマンドライン引数\" でスクリプトに渡ります。\n"
    "スクリプトを - とすると、標準入力から読みます。\n"
    "\n"
    "  -debug                  注意もエラーダイアログで知らせる\n"
    "  -linestop               一行ごとにデバッガを開く\n"
    "  -runtime ファイル        ファイルに梱包されたプログラムを実行する\n"
    "  -run                    (最初の引数のとき) 自分に梱包されたプログラムを使わない\n"
    "  -resource ファイル       梱包ファイルをリソースとして読む\n"
    "  -security low|mid|high  セキュリティの水準 (既定は mid)\n"
    "  -h, --help              この説明を表示する\n"
    "  --version               版を表示する\n";

// The command line as the script sees it: the arguments as typed, and the
// names among them (the script, the files of the switches) as paths;
// characters that Shift-JIS cannot hold take the name escapes in both.
void ParseCommandLine(TCommandLine& commandLine, int argc, char** argv) {
  std::vector<std::string> texts, paths;
  for (int i = 1; i < argc; ++i) {
    texts.push_back(NativeArgumentToScript(argv[i]));
    paths.push_back(NativePathToScript(argv[i]));
  }
  commandLine.Parse(texts, paths);
}

// No script to run: neither one named, nor a "-runtime" program, nor the
// default script beside the program.
bool NoScript(const TCommandLine& commandLine, const std::string& program) {
  return commandLine.scriptIndex < 0 && commandLine.runtimeFile.empty() && FindDefaultScript(program).empty();
}

// Writes `text` whole: 0, or 1 when the stream cannot take it (standard
// output's failure is said on standard error).
int PrintedTo(std::FILE* stream, const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0) return 0;
  if (stream == stdout) std::fprintf(stderr, "標準出力に書き込めません。(%s)\n", SystemErrorText(errno).c_str());
  return 1;
}

}  // namespace

std::optional<int> SettleProgram(int argc, char** argv) {
  const std::string program = ProgramFilePath();
  if (!program.empty() && CarriesAppendedData(NativePathToScript(program))) {
    SetProgramModuleFolder(InstalledModuleFolder());
    return std::nullopt;
  }
  TCommandLine commandLine;
  ParseCommandLine(commandLine, argc, argv);
  if (commandLine.help) return PrintedTo(stdout, kUsage);
  if (commandLine.version) {
    return PrintedTo(stdout, "nurasera " + ProgramVersionText() + " (" + ProgramLastUpdateText() + ")\n");
  }
  if (NoScript(commandLine, program)) {
    PrintedTo(stderr, kUsage);
    return 2;
  }
  return std::nullopt;
}

std::optional<int> StartProgram(int argc, char** argv) {
  TCommandLine& commandLine = ProgramCommandLine();
  commandLine.programPath = ProgramFilePath();
  ParseCommandLine(commandLine, argc, argv);
  int extracted = 0;
  if (RunCarriedSelfExtractor(commandLine.programPath, std::vector<std::string>(argv + 1, argv + argc),
                              extracted))
    return extracted;
  return std::nullopt;
}

}  // namespace nura
