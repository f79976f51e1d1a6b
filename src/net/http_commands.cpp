// "HTTPダウンロード".
#include "support/file_command_support.h"
#include "engine/command_api.h"
#include "engine/dialogs.h"
#include "engine/errors.h"
#include "net/http_download.h"
#include "net/net_commands.h"
#include "platform/native_path.h"
#include "platform/sjis.h"

namespace nura {
namespace {

// The local file name is used as written, without folder completion.
// While the body arrives the event loop runs: the progress window shows
// the share received, the windows repaint, and "中止" (or closing the main
// window) ends the download without a file.
void HttpDownload(TNuraEngine& engine, CommandId) {
  const std::string file = PopText(engine);
  const std::string url = PopText(engine);
  const std::string stage = Quoted(url) + SJ(" よりHTTPデータ取得中");
  bool stopped = false;
  const std::function<void()> onStop = [&stopped] { stopped = true; };
  Dialogs().ShowProgress(stage, 0, onStop);
  TqvlHttp http;
  http.waiting.idle = [&] {
    Dialogs().ShowProgress(stage, ProgressPercent(http.Progress().received, http.Progress().total), onStop);
    EngineHost(engine).ProcessEvents();
  };
  http.waiting.stopped = [&] { return stopped || StopRequested(engine); };
  const bool ok = http.Download(url, ScriptPathToNative(file));
  if (ok) Dialogs().ShowProgress(stage, 100, onStop);  // the whole body has come
  Dialogs().HideProgress();
  // The reason (the status, a refused connection, a full disk) follows.
  if (!ok) RaiseScriptError(engine, Quoted(url) + SJ("からのダウンロードに失敗。") + Utf8ToSjis(http.LastError()));
}

}  // namespace

constexpr CommandEntry kHttpCommands[] = {
    {CommandId::HttpDownload, HttpDownload},
};

void RegisterHttpCommands() { RegisterCommandTable(kHttpCommands); }

void RegisterNetCommands() {
  RegisterMailCommands();
  RegisterFtpCommands();
  RegisterHttpCommands();
  RegisterTcpCommands();
  RegisterDdeCommands();
  RegisterLanCommands();
  RegisterContainerCommands();
}

}  // namespace nura
