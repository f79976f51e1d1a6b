#include "engine/dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "engine/sjis_text.h"
#include "platform/file_io.h"
#include "platform/native_path.h"
#include "platform/sjis.h"
#include "platform/terminal.h"

namespace nura {
namespace {

TConsoleDialogs& ConsoleDialogs() {
  static TConsoleDialogs dialogs;
  return dialogs;
}

TDialogHost* g_host = nullptr;
bool g_runFailed = false;

// Writes one message as a UTF-8 line; its CR LF line breaks become the
// terminal's LF. Standard output that cannot take it (full, closed) ends
// the run with EOutputError; standard error is written as far as it goes.
void WriteLine(std::FILE* to, const std::string& sjis) {
  std::string utf8 = SjisToUtf8(sjis);
  size_t kept = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    utf8[kept++] = utf8[i];
  }
  utf8.resize(kept);
  utf8 += '\n';
  errno = 0;
  const bool written = std::fwrite(utf8.data(), 1, utf8.size(), to) == utf8.size() && std::fflush(to) == 0;
  if (written || to != stdout) return;
  const int error = errno;
  std::clearerr(to);
  MarkRunFailed();
  throw EOutputError(SJ("標準出力に書き込めません。") + "(" + Utf8ToSjis(SystemErrorText(error)) + ")");
}

// Reads one line of standard input as UTF-8; false at end of input.
bool ReadUtf8Line(std::string& utf8) {
  if (!std::getline(std::cin, utf8)) return false;
  if (!utf8.empty() && utf8.back() == '\r') utf8.pop_back();
  return true;
}

// Reads one line of standard input as Shift-JIS; false at end of input.
bool ReadLine(std::string& line) {
  std::string utf8;
  if (!ReadUtf8Line(utf8)) return false;
  line = Utf8ToSjis(utf8);
  return true;
}

// The prompt followed by the numbered choices: "text [1:a/2:b]".
std::string PromptWithChoices(const std::string& text, const std::vector<std::string>& choices) {
  std::string prompt = text;
  for (size_t i = 0; i < choices.size(); ++i) {
    prompt += (i == 0 ? " [" : "/") + std::to_string(i + 1) + ":" + choices[i];
  }
  if (!choices.empty()) prompt += "]";
  return prompt;
}

// The choice that `answer` names, by its text or its number; -1 for none.
int FindChoice(const std::string& answer, const std::vector<std::string>& choices) {
  for (size_t i = 0; i < choices.size(); ++i) {
    if (answer == choices[i] || answer == std::to_string(i + 1)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void TConsoleDialogs::ShowMessage(const std::string& text, const std::string&) {
  WriteLine(stdout, text);
}

void TConsoleDialogs::ShowWarning(const std::string& text, const std::string&) {
  WriteLine(stdout, text);
}

std::string TConsoleDialogs::AskConfirmation(const std::string& text, const std::vector<std::string>& buttons) {
  WriteLine(stderr, PromptWithChoices(text, buttons));
  std::string answer;
  if (!ReadLine(answer)) return "";
  const int chosen = FindChoice(answer, buttons);
  return chosen < 0 ? std::string() : buttons[chosen];
}

// How to allow what was refused follows the first refusal of the program.
void TConsoleDialogs::NoteRefusal(const std::string& reason, const std::string& question) {
  WriteLine(stderr, reason + SJ("、次の操作を取りやめました: ") + question);
  if (refusalExplained_) return;
  refusalExplained_ = true;
  WriteLine(stderr, SJ("許可するには、-security low を付けて起動するか、スクリプトのフォルダの security.ini で"
                       "水準を low にしてください。"));
}

std::string ConsoleProgressLine(const std::string& text, int position, int columns) {
  constexpr int kBarWidth = 20;
  const int shown = std::clamp(position, 0, 100);
  const int filled = shown * kBarWidth / 100;
  std::string bar = " [" + std::string(static_cast<size_t>(filled), '#') +
                    std::string(static_cast<size_t>(kBarWidth - filled), ' ') + "] ";
  const std::string percent = std::to_string(shown) + "%";
  bar += std::string(4 - percent.size(), ' ') + percent;
  // A Shift-JIS character takes as many columns as it has bytes; the last
  // column stays free, so that the terminal does not wrap.
  const size_t room = static_cast<size_t>(std::max(0, columns - 1 - static_cast<int>(bar.size())));
  size_t cut = 0;
  while (cut < text.size() && cut + SjisCharLength(text, cut) <= room) cut += SjisCharLength(text, cut);
  return text.substr(0, cut) + bar;
}

void TConsoleDialogs::ShowProgress(const std::string& text, int position, std::function<void()>) {
  if (!StandardErrorIsTerminal()) return;
  const std::string line = ConsoleProgressLine(text, position, StandardErrorColumns());
  if (line == progressLine_) return;
  progressLine_ = line;
  // Back to the line's start, the line, and the rest of the old one erased.
  const std::string utf8 = "\r" + SjisToUtf8(line) + "\x1b[K";
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

void TConsoleDialogs::HideProgress() {
  if (progressLine_.empty()) return;
  progressLine_.clear();
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

bool TConsoleDialogs::AskYesNo(const std::string& text, const std::string&) {
  WriteLine(stdout, text + " (y/n)");
  std::string answer;
  if (!ReadLine(answer)) return false;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

std::string TConsoleDialogs::AskButtons(const std::string& text, const std::string&,
                                        const std::vector<std::string>& buttons) {
  WriteLine(stdout, PromptWithChoices(text, buttons));
  std::string answer;
  if (!ReadLine(answer)) return "";
  const int chosen = FindChoice(answer, buttons);
  return chosen < 0 ? std::string() : buttons[chosen];
}

// The line read is the answer field; with a read-only field it must name a
// choice (by text or number), else the field stays as it was.
std::string TConsoleDialogs::AskChoice(const std::string& message,
                                       const std::vector<std::string>& choices,
                                       const std::string& initial, bool editable,
                                       bool& cancelled) {
  WriteLine(stdout, PromptWithChoices(message, choices));
  std::string answer;
  cancelled = !ReadLine(answer);
  if (cancelled || editable) return answer;
  const int chosen = FindChoice(answer, choices);
  return chosen < 0 ? initial : choices[chosen];
}

// The text is written; the line read replaces it.
std::string TConsoleDialogs::EditMemo(const std::string& text, bool& cancelled) {
  WriteLine(stdout, text);
  std::string answer;
  cancelled = !ReadLine(answer);
  return answer;
}

std::string TConsoleDialogs::AskInput(const std::string& prompt, const std::string&,
                                      bool& cancelled) {
  WriteLine(stdout, prompt);
  std::string answer;
  cancelled = !ReadLine(answer);
  return answer;
}

YesNoCancel TConsoleDialogs::AskYesNoCancel(const std::string& text, const std::string&) {
  WriteLine(stdout, text + " (y/n/c)");
  std::string answer;
  if (!ReadLine(answer) || answer.empty()) return YesNoCancel::Cancel;
  if (answer[0] == 'y' || answer[0] == 'Y') return YesNoCancel::Yes;
  if (answer[0] == 'n' || answer[0] == 'N') return YesNoCancel::No;
  return YesNoCancel::Cancel;
}

namespace {

// Asks for one line; false at end of input or for an empty answer.
bool AskLine(const std::string& prompt, std::string& answer) {
  WriteLine(stdout, prompt);
  return ReadLine(answer) && !TrimText(answer).empty();
}

// Asks for a file or folder name; false at end of input or for an empty
// answer. The name keeps every character typed (as a listed name does),
// and "\" separates and a drive typed first is dropped as in a script path.
bool AskName(const std::string& prompt, std::string& answer) {
  WriteLine(stdout, prompt);
  std::string utf8;
  if (!ReadUtf8Line(utf8)) return false;
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  const char letter = static_cast<char>(utf8.empty() ? 0 : utf8[0] | 0x20);
  const bool drive = utf8.size() >= 2 && utf8[1] == ':' && letter >= 'a' && letter <= 'z';
  answer = NativePathToScript(std::string_view(utf8).substr(drive ? 2 : 0));
  return !TrimText(answer).empty();
}

// A typed name as a native path, relative ones taken from `folder`.
std::string TypedPath(const std::string& typed, const std::string& folder) {
  std::string path = ScriptPathToNative(TrimText(typed));
  if (!path.empty() && path[0] != '/' && !folder.empty()) {
    path = folder + (folder.back() == '/' ? "" : "/") + path;
  }
  return path;
}

// True when the last component of `path` has an extension.
bool HasExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

}  // namespace

bool TConsoleDialogs::SelectOpenFiles(const TFileDialogRequest& request,
                                      std::vector<std::string>& files) {
  std::string answer;
  if (!AskName(SJ("開くファイル名を入力してください。(") + request.filter + ")", answer)) {
    return false;
  }
  files = {TypedPath(answer, request.folder)};
  return true;
}

bool TConsoleDialogs::SelectSaveFile(const TFileDialogRequest& request, std::string& file) {
  std::string answer;
  if (!AskName(SJ("保存するファイル名を入力してください。(") + request.filter + ")", answer)) {
    return false;
  }
  file = TypedPath(answer, request.folder);
  if (!request.defaultExtension.empty() && !HasExtension(file)) {
    file += "." + SjisToUtf8(request.defaultExtension);
  }
  return true;
}

bool TConsoleDialogs::SelectFolder(const std::string& folder, std::string& chosen) {
  std::string answer;
  if (!AskName(SJ("フォルダ名を入力してください。"), answer)) return false;
  chosen = TypedPath(answer, folder);
  while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
  return true;
}

// A decimal number, or "$" and hexadecimal digits, as 0x00BBGGRR.
bool TConsoleDialogs::SelectColour(int32_t& colour) {
  std::string answer;
  if (!AskLine(SJ("色を数値(赤+緑×256+青×65536)で入力してください。"), answer)) return false;
  int32_t value = 0;
  if (!ReadIntegerText(answer, value) || value < 0 || value > 0xFFFFFF) return false;
  colour = value;
  return true;
}

// The font text itself: "name|styles|size", styles among 太字, 傾斜, 下線.
bool TConsoleDialogs::SelectFont(TFontChoice& font) {
  std::string answer;
  if (!AskLine(SJ("フォントを「名前|太字傾斜下線|サイズ」の形で入力してください。"), answer)) {
    return false;
  }
  std::vector<std::string> fields;
  std::string field;
  const std::string text = TrimText(answer);
  for (size_t i = 0; i < text.size(); i += SjisCharLength(text, i)) {
    if (text[i] == '|') {
      fields.push_back(field);
      field.clear();
    } else {
      field.append(text, i, SjisCharLength(text, i));
    }
  }
  fields.push_back(field);
  font = TFontChoice();
  font.name = TrimText(fields[0]);
  if (font.name.empty()) return false;
  const std::string styles = fields.size() > 1 ? fields[1] : "";
  font.bold = SjisPos(SJ("太字"), styles) > 0;
  font.italic = SjisPos(SJ("傾斜"), styles) > 0;
  font.underline = SjisPos(SJ("下線"), styles) > 0;
  const long double size = TextToNumber(fields.back());
  if (fields.size() > 1 && size >= 1 && size <= 1638) font.size = static_cast<int>(size);
  return true;
}

ErrorChoice TConsoleDialogs::ShowErrorDialog(const std::string& log) {
  std::string text = log;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  WriteLine(stderr, text);
  MarkRunFailed();
  return ErrorChoice::End;
}

void ShowStartupError(const std::string& text, const std::string& warningCaption) {
  WriteLine(stderr, text);
  if (g_host && warningCaption.empty()) g_host->ShowMessage(text, "");
  if (g_host && !warningCaption.empty()) g_host->ShowWarning(text, warningCaption);
  MarkRunFailed();
}

void MarkRunFailed() { g_runFailed = true; }

bool RunFailed() { return g_runFailed; }

TDialogHost& Dialogs() { return g_host ? *g_host : ConsoleDialogs(); }

void SetDialogs(TDialogHost* host) { g_host = host; }

TImeMode ImeModeFromNumber(int mode) {
  switch (mode) {
    case 1: return TImeMode::Open;
    case 2: return TImeMode::Hiragana;
    case 3: return TImeMode::KatakanaFull;
    case 4: return TImeMode::KatakanaHalf;
    default: return TImeMode::Closed;
  }
}

}  // namespace nura
