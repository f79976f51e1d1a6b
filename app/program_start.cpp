#include "app/program_start.h"

#include <cstdio>
#include <string>
#include <vector>

#include "archive/self_extractor.h"
#include "engine/command_line.h"
#include "engine/filemix.h"
#include "engine/vocabulary.h"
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
    "\n"
    "  -debug                  注意もエラーダイアログで知らせる\n"
    "  -linestop               一行ごとにデバッガを開く\n"
    "  -runtime ファイル        ファイルに梱包されたプログラムを実行する\n"
    "  -run                    (最初の引数のとき) 自分に梱包されたプログラムを使わない\n"
    "  -resource ファイル       梱包ファイルをリソースとして読む\n"
    "  -security low|mid|high  セキュリティの水準 (既定は mid)\n"
    "  -h, --help              この説明を表示する\n"
    "  --version               版を表示する\n";

std::vector<std::string> SjisArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8ToSjis(argv[i]));
  return args;
}

}  // namespace

std::optional<int> SettleProgram(int argc, char** argv) {
  const std::string program = ProgramFilePath();
  if (!program.empty() && CarriesAppendedData(NativePathToScript(program))) {
    SetProgramModuleFolder(InstalledModuleFolder());
    return std::nullopt;
  }
  TCommandLine commandLine;
  commandLine.Parse(SjisArguments(argc, argv));
  if (commandLine.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (commandLine.version) {
    std::printf("nurasera %s (%s)\n", ProgramVersionText().c_str(), ProgramLastUpdateText().c_str());
    return 0;
  }
  return std::nullopt;
}

std::optional<int> StartProgram(int argc, char** argv) {
  TCommandLine& commandLine = ProgramCommandLine();
  commandLine.programPath = ProgramFilePath();
  commandLine.Parse(SjisArguments(argc, argv));
  int extracted = 0;
  if (RunCarriedSelfExtractor(commandLine.programPath, std::vector<std::string>(argv + 1, argv + argc),
                              extracted))
    return extracted;
  return std::nullopt;
}

}  // namespace nura
