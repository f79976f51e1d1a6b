// "メール送信" and "メール受信".
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/file_command_support.h"
#include "engine/command_api.h"
#include "engine/dialogs.h"
#include "engine/errors.h"
#include "engine/sjis_text.h"
#include "net/mail_composer.h"
#include "net/net_commands.h"
#include "net/pop3_client.h"
#include "net/received_mail.h"
#include "net/smtp_sender.h"
#include "platform/file_io.h"
#include "platform/native_path.h"
#include "platform/sjis.h"

namespace nura {
namespace {

// Looks up a script variable whose name is written here in UTF-8; SJ converts the name to the
// engine's Shift-JIS before the lookup.
std::string Variable(TNuraEngine& engine, const char* utf8Name) {
  return WordValue(engine, SJ(utf8Name));
}

// Blocks the thread; it is used after progress updates so that each stage stays on screen for a
// moment.
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// "メールの送信エラー。%s" / "メールの受信エラー。%s" with `reason` (Shift-JIS).
[[noreturn]] void RaiseSendError(TNuraEngine& engine, const std::string& reason) {
  RaiseScriptError(engine, FormatText(SJ("メールの送信エラー。%s"), reason));
}
// This one only builds the text, because receive errors are also carried as ENetError messages and
// reach RaiseScriptError through AbandonReceive.
std::string ReceiveErrorText(const std::string& reason) {
  return FormatText(SJ("メールの受信エラー。%s"), reason);
}

// The attachments of "メール添付ファイル": each line completed to a file
// that must exist.
std::vector<TMailAttachment> ReadAttachments(TNuraEngine& engine) {
  std::vector<TMailAttachment> attachments;
  // Each line names one attachment; relative names go through ResolveFilePath first, and the error
  // message quotes the resolved script path.
  for (const std::string& line : SplitLines(Variable(engine, "メール添付ファイル"))) {
    const std::string path = ResolveFilePath(engine, line);
    const std::string native = ScriptPathToNative(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec)) {
      RaiseSendError(engine, SJ("添付ファイル") + Quoted(path) + SJ("がありません。"));
    }
    TMailAttachment attachment;
    // The reader sees only the name part of the path, never its folder.
    attachment.name = ExtractNamePart(path);
    if (!ReadNativeFile(native, attachment.bytes)) RaiseScriptError(engine, SJ("メールのデコードに失敗"));
    attachments.push_back(std::move(attachment));
  }
  return attachments;
}

// Every line of the address lists, trimmed as they are joined, holds no
// control character.
bool AreEnvelopeLines(const std::string& lines) {
  for (const std::string& line : SplitLines(lines)) {
    if (!IsEnvelopeText(TrimText(line))) return false;
  }
  return true;
}

// What goes into the SMTP commands may not hold a control character: a line
// break there would give the server commands of its own.
void CheckEnvelope(TNuraEngine& engine, const std::string& host) {
  // The host is checked as it is, and the sender after trimming, matching how each of them is
  // later placed into the job.
  if (!IsEnvelopeText(host)) RaiseSendError(engine, SJ("ホスト名に制御文字があります。"));
  if (!IsEnvelopeText(TrimText(Variable(engine, "メール送信元")))) {
    RaiseSendError(engine, SJ("送信元に制御文字があります。"));
  }
  for (const char* list : {"メール送信先", "メールCC", "メールBCC"}) {
    if (!AreEnvelopeLines(Variable(engine, list))) RaiseSendError(engine, SJ("送信先に制御文字があります。"));
  }
}

// The required variables are checked in order (host, recipients, body), so the first missing one
// is reported; the envelope check comes before any attachment is read.
void SendMail(TNuraEngine& engine, CommandId) {
  const std::string host = Variable(engine, "メールホスト");
  if (host.empty()) RaiseSendError(engine, SJ("ホスト名が未設定です。"));
  TMailDraft draft;
  draft.to = Variable(engine, "メール送信先");
  if (draft.to.empty()) RaiseSendError(engine, SJ("送信先が未設定です。"));
  draft.body = Variable(engine, "メール本文");
  if (draft.body.empty()) RaiseSendError(engine, SJ("本文が未設定です。"));
  CheckEnvelope(engine, host);
  // Line breaks separate the recipients like those of the copy lists.
  draft.to = JoinAddressLines(draft.to);
  draft.subject = Variable(engine, "メールタイトル");
  draft.from = Variable(engine, "メール送信元");
  draft.fromName = Variable(engine, "メール送信者名");
  draft.bcc = JoinAddressLines(Variable(engine, "メールBCC"));
  draft.cc = JoinAddressLines(Variable(engine, "メールCC"));
  draft.attachments = ReadAttachments(engine);

  TSmtpJob job;
  job.host = host;
  // The envelope sender is trimmed, while draft.from keeps its blanks for ComposeMail.
  job.sender = TrimText(draft.from);
  // The recipients come from the To, Cc and Bcc lists, so Bcc addresses reach the server even
  // though the message itself has no Bcc header.
  job.recipients = EnvelopeRecipients(draft);
  job.message = ComposeMail(draft, MailDateNow());
  job.onConnected = [] { Dialogs().ShowProgress(SJ("メール送信"), 0, nullptr); };
  // The windows stay alive while the server talks; closing the main
  // window ends the sending.
  job.waiting.idle = [&engine] { EngineHost(engine).ProcessEvents(); };
  job.waiting.stopped = [&engine] { return StopRequested(engine); };

  Dialogs().ShowProgress(SJ("サーバーに接続中"), 0, nullptr);
  try {
    SendSmtpMail(job);
  } catch (const ESmtpError& e) {
    Dialogs().HideProgress();
    if (e.DuringConnect()) RaiseScriptError(engine, SJ("接続に失敗"));
    RaiseScriptError(engine, SJ("送信に失敗。") + e.what());
  }
  // On success the finished stage is shown, events are run so that it is painted, and it stays for
  // 100 ms before the window closes.
  Dialogs().ShowProgress(SJ("完了(^v^)Y"), 100, nullptr);
  EngineHost(engine).ProcessEvents();
  Pause(100);
  Dialogs().HideProgress();
}

// The receiving folder: a separator at the end, the base folder in front
// of a relative name, created with its parents.
std::string ReceivingFolder(TNuraEngine& engine, std::string folder) {
  // A backslash is added as the script-path separator; e.g. "mail" becomes "mail\" and, being
  // relative, is placed under 母艦のパス.
  if (!EndsWithSeparator(folder)) folder += '\\';
  if (!IsAbsoluteScriptPath(folder)) folder = Variable(engine, "母艦のパス") + folder;
  std::error_code ec;
  // Errors from create_directories are ignored; the is_directory check after it decides, so a
  // folder that already exists passes.
  std::filesystem::create_directories(ScriptPathToNative(folder), ec);
  if (!std::filesystem::is_directory(ScriptPathToNative(folder), ec)) {
    RaiseScriptError(engine, ReceiveErrorText(SJ("メール受信用フォルダが作成できません。")));
  }
  return folder;
}

void ReceiveOneMail(TPop3Client& pop, int number, const std::string& folder, bool deleteOnServer) {
  std::string raw;
  try {
    // A retrieval failure is rethrown with the mail's number, e.g. "3番のメール受信に失敗しました。" for mail 3,
    // and the caller adds its own prefix as well.
    raw = pop.Retrieve(number);
  } catch (const ENetError&) {
    throw ENetError(ReceiveErrorText(std::to_string(number) + SJ("番のメール受信に失敗しました。")));
  }
  // Deletion is asked only after the mail is stored, so a failed store leaves the mail on the
  // server.
  StoreReceivedMail(folder, raw);
  if (deleteOnServer) pop.Delete(number);
}

// A failure closes the window and drops the connection without QUIT, so
// the server deletes nothing.
[[noreturn]] void AbandonReceive(TNuraEngine& engine, TPop3Client& pop, const std::string& message) {
  pop.Drop();
  Dialogs().HideProgress();
  RaiseScriptError(engine, message);
}

void ReceiveMail(TNuraEngine& engine, CommandId) {
  // The folder comes from the script's argument and is made first, so a bad folder fails before
  // any variable or network check.
  const std::string folder = ReceivingFolder(engine, PopText(engine));
  const std::string host = Variable(engine, "メールホスト");
  const std::string user = Variable(engine, "メールID");
  const std::string password = Variable(engine, "メールパスワード");
  if (host.empty()) RaiseScriptError(engine, ReceiveErrorText(SJ("ホスト名が未設定です。")));
  if (user.empty()) RaiseScriptError(engine, ReceiveErrorText(SJ("ユーザーＩＤが未設定です。")));
  if (password.empty()) RaiseScriptError(engine, ReceiveErrorText(SJ("パスワードが未設定です。")));
  // Any nonzero number in メールサーバーから削除 turns deletion on.
  const bool deleteOnServer = TextToNumber(Variable(engine, "メールサーバーから削除")) != 0;

  // `stopped` is set through onStop, which the progress window is given, and read by the client's
  // waiting; both lambdas capture locals by reference, so they are valid only during this call.
  bool stopped = false;
  TNetWaiting waiting;
  waiting.idle = [&engine] { EngineHost(engine).ProcessEvents(); };
  waiting.stopped = [&stopped] { return stopped; };
  const std::function<void()> onStop = [&stopped] { stopped = true; };
  TPop3Client pop(waiting);

  Dialogs().ShowProgress(SJ("メールの受信：ホストに接続中"), 0, onStop);
  try {
    pop.Connect(host);
    pop.Login(user, password);
  } catch (const ENetError& e) {
    AbandonReceive(engine, pop, ReceiveErrorText(e.what()));
  }
  try {
    // Mails are numbered from 1; e.g. with 3 mails the loop shows "1/3" through "3/3" and
    // retrieves numbers 1, 2 and 3.
    const int count = pop.Stat();
    Dialogs().ShowProgress(SJ("メールの受信：") + std::to_string(count) + SJ(" 通のメール"), 0, onStop);
    EngineHost(engine).ProcessEvents();
    Pause(10);
    const std::string total = std::to_string(count);
    for (int i = 1; i <= count; ++i) {
      const std::string stage = std::to_string(i) + "/" + total + SJ("番目のメールを受信中");
      Dialogs().ShowProgress(stage, 0, onStop);
      ReceiveOneMail(pop, i, folder, deleteOnServer);
      Dialogs().ShowProgress(stage, 100, onStop);
      EngineHost(engine).ProcessEvents();
      Pause(10);
    }
    // QUIT is sent only after every mail is in, so a failure partway leaves, through
    // AbandonReceive, a connection dropped without QUIT.
    pop.Quit();
  } catch (const ENetError& e) {
    AbandonReceive(engine, pop, ReceiveErrorText(SJ("メールの受信に失敗しました。")) + e.what());
  }
  Dialogs().HideProgress();
}

}  // namespace

// The command table that RegisterMailCommands hands to RegisterCommandTable.
constexpr CommandEntry kMailCommands[] = {
    {CommandId::SendMail, SendMail},
    {CommandId::ReceiveMail, ReceiveMail},
};

void RegisterMailCommands() { RegisterCommandTable(kMailCommands); }

}  // namespace nura
