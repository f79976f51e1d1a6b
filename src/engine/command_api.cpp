/*
 * Implements the handler API of command_api.h. Most functions forward one call to TNuraEngine or
 * read and write a field of its base state (Base()), so that code outside the engine reaches the
 * argument stack, word table, objects and run state only through these free functions. Arguments
 * come off the back of `args`, the last bound first. A few functions carry their own logic:
 * unquoting raw words, giving out family-state slots, answering a close request with the exit
 * label, unwinding frames for "続ける", defining label patterns, keeping numeric results untexted,
 * and raising errors named after a command.
 */
#include "engine/command_api.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/security.h"
#include "engine/number_format.h"
#include "engine/vocabulary.h"
#include "platform/sjis.h"

namespace nura {

std::string PopText(TNuraEngine& engine) { return engine.PopArgumentText(); }

long double PopNumber(TNuraEngine& engine) { return engine.PopArgumentNumber(); }

// The evaluated text goes through TextToInt32 rather than PopNumber, so truncation and the 32-bit
// range error are the ones TextToInt32 applies.
int32_t PopInteger(TNuraEngine& engine) { return TNuraEngine::TextToInt32(PopText(engine)); }

// Pops the stack's text as it stands, with no ExpandString, so variables and expressions in it
// stay unevaluated.
std::string PopRawArgument(TNuraEngine& engine) { return engine.Base().args.Pop(); }

namespace {

// A word the script wrote in backquotes, which stand for no part of it.
bool InBackquotes(const std::string& raw) { return raw.size() >= 2 && raw.front() == '`' && raw.back() == '`'; }

}  // namespace

// Only a text of at least two characters that starts and ends with a backquote is unquoted. For
// example, "`abc`" goes through RawLiteralToText, while a lone "`" or "ab`" is returned unchanged.
std::string PopRawWord(TNuraEngine& engine) {
  std::string name = PopRawArgument(engine);
  if (InBackquotes(name)) name = TNuraEngine::RawLiteralToText(name);
  return name;
}

// With no argument left this returns an empty view and leaves `unquoted` untouched. An unquoted
// word is a view into the stack's last string, so any push or pop invalidates it. A quoted word is
// a view into `unquoted`, which the caller must keep alive and unchanged while using it.
std::string_view PeekRawWord(TNuraEngine& engine, std::string& unquoted) {
  const TStack& args = engine.Base().args;
  if (args.Empty()) return {};
  const std::string& raw = args.Items().back();
  if (!InBackquotes(raw)) return raw;
  unquoted = TNuraEngine::RawLiteralToText(raw);
  return unquoted;
}

// Does nothing on an empty stack, which matches PeekRawWord returning an empty view there.
void DropArgument(TNuraEngine& engine) {
  TStack& args = engine.Base().args;
  if (!args.Empty()) args.Drop();
}

void PopRawWord(TNuraEngine& engine, std::string& name) {
  // The copy is taken before DropArgument runs, because an unquoted view points into the stack
  // item that the drop removes.
  name.assign(PeekRawWord(engine, name));  // `name` may hold the view's text itself
  DropArgument(engine);
}

NodePtr PopObject(TNuraEngine& engine, bool create) { return engine.FindObjectWord(create); }

bool SubjectLeftOut(TNuraEngine& engine) { return engine.Base().implicitSubject; }

int ArgumentCount(TNuraEngine& engine) { return engine.Base().args.Count(); }

// The statics are shared by every module that links this file, and the mutex serialises first
// calls from several threads. emplace receives given.size() before it inserts, so a new type gets
// the next index and a known type keeps its slot. For example, A asked first gets 0, then B gets
// 1, and A asked again still gets 0.
size_t FamilyStateSlot(std::type_index type) {
  static std::mutex guard;
  static std::unordered_map<std::type_index, size_t> given;
  const std::lock_guard<std::mutex> lock(guard);
  return given.emplace(type, given.size()).first->second;
}

NodePtr FindWord(TNuraEngine& engine, const std::string& name) {
  return engine.Base().words.FindNode(name, false);
}

std::string WordValue(TNuraEngine& engine, const std::string& name) {
  return engine.Base().words.FindValue(name, false);
}

NodePtr AddVariable(TNuraEngine& engine, const std::string& name, const std::string& value,
                    const std::string& annotation) {
  return engine.Base().AddVariable(name, value, annotation);
}

// The vector is indexed by FamilyStateSlot. MakeFamilyState grows it on demand, so its size can be
// smaller than the number of slots given out.
std::vector<std::shared_ptr<void>>& FamilyStates(TNuraEngine& engine) { return engine.Base().familyState; }

NodePtr AddWord(TNuraEngine& engine, std::unique_ptr<THashNode> node) {
  return engine.Base().words.AddNode(std::move(node));
}

int DeleteWord(TNuraEngine& engine, const std::string& name, bool loose) {
  return engine.Base().words.Delete(name, loose);
}

void AssignWord(TNuraEngine& engine, THashNode& target, const THashNode& source) {
  engine.Base().words.AssignNode(target, source);
}

const THash& WordTable(TNuraEngine& engine) { return engine.Base().words; }

const NodePtr& LastObjectWord(TNuraEngine& engine) { return engine.Base().nodeLastObject; }

void CheckWritable(TNuraEngine& engine, const THashNode& node) { engine.CheckWritable(node); }

std::string ReadWordAt(TNuraEngine& engine, const char*& p) { return engine.ReadWordAt(p); }

// ---- script objects and placement ----

TObjList& ObjectList(TNuraEngine& engine) { return engine.Base().objects; }

int NextObjectX(TNuraEngine& engine) { return engine.Base().nextObjectX; }

int NextObjectY(TNuraEngine& engine) { return engine.Base().nextObjectY; }

// Both coordinates are set together; no check or clamping is done here.
void SetNextObjectPosition(TNuraEngine& engine, int x, int y) {
  engine.Base().nextObjectX = x;
  engine.Base().nextObjectY = y;
}

bool IsCentring(TNuraEngine& engine) { return engine.Base().centring; }

void SetCentring(TNuraEngine& engine, bool on) { engine.Base().centring = on; }

TScriptObject* GetObjectCanvas(TNuraEngine& engine, const std::string& name) {
  return engine.GetObjectCanvas(name);
}

TScriptObject* GetObjectBitmap(TNuraEngine& engine, const std::string& name) {
  return engine.GetObjectBitmap(name);
}

// ---- arguments of the drawing commands and dialogs ----

void ParseCoordinates(TNuraEngine& engine, const std::string& text, int& x, int& y) {
  engine.ParseCoordinates(text, x, y);
}

TRect ParseRectangle(TNuraEngine& engine, const std::string& text) { return engine.ParseRectangle(text); }

std::string ParseFontText(TNuraEngine& engine, const std::string& text, int& style, int& size) {
  return engine.ParseFontText(text, style, size);
}

void GetFontSettings(TNuraEngine& engine, int32_t& colour, int& size, std::string& name, int& style) {
  engine.GetFontSettings(colour, size, name, style);
}

void ApplyPenAndBrush(TNuraEngine& engine) { engine.ApplyPenAndBrush(); }

void ApplyFontSettings(TNuraEngine& engine) { engine.ApplyFontSettings(); }

int TabWidth(TNuraEngine& engine) { return engine.TabWidth(); }

TImeMode GetDialogImeMode(TNuraEngine& engine, int mode) { return engine.GetDialogImeMode(mode); }

void AppendDisplayOutput(TNuraEngine& engine, const std::string& text) { engine.AppendDisplayOutput(text); }

// ---- evaluation and texts ----

std::string ExpandString(TNuraEngine& engine, const std::string& text) { return engine.ExpandString(text); }

std::string MakeRawLiteral(const std::string& text) { return TNuraEngine::MakeRawLiteral(text); }

std::string RawLiteralToText(const std::string& raw) { return TNuraEngine::RawLiteralToText(raw); }

bool EndsWithText(const std::string& text, const std::string& suffix) {
  return TNuraEngine::EndsWithText(text, suffix);
}

std::string RemoveSuffix(const std::string& text, const std::string& suffix) {
  return TNuraEngine::RemoveSuffix(text, suffix);
}

int32_t TextToInt32(const std::string& text) { return TNuraEngine::TextToInt32(text); }

// ---- files ----

const std::string& ScriptFolder(TNuraEngine& engine) { return engine.Base().baseFolder; }

const std::string& ScriptPath(TNuraEngine& engine) { return engine.Base().scriptPath; }

const std::string& CurrentFileName(TNuraEngine& engine) { return engine.Base().FileName(); }

const std::string& ScriptFileName(TNuraEngine& engine) { return engine.ScriptFileName(); }

int ConfirmFileOperation(TNuraEngine& engine, const std::string& path, const std::string& message) {
  return engine.ConfirmFileOperation(path, message);
}

// The level is written back into base.securityLevel before it is returned, so later checks that
// read the field see the fresh value too.
int ReadScriptSecurityLevel(TNuraEngine& engine) {
  TNuraBase& base = engine.Base();
  ReadSecurityLevel(base.baseFolder, base.scriptPath, base.securityLevel);
  return base.securityLevel;
}

TFileMixReader* ContainerReader(TNuraEngine& engine) { return engine.Base().containerReader.get(); }

// ---- the run ----

int CurrentLine(TNuraEngine& engine) { return engine.CurrentLine(); }

std::string FormatErrorMessage(TNuraEngine& engine, const std::string& text) {
  return engine.FormatErrorMessage(text);
}

bool RunActive(TNuraEngine& engine) { return engine.RunActive(); }

// A cursor whose p is null means no statement is current, either because no run started or because
// it was Reset.
bool HasCursor(TNuraEngine& engine) { return engine.Base().cursor.p != nullptr; }

const TextPos& CursorPosition(TNuraEngine& engine) { return engine.Base().cursor; }

bool StopRequested(TNuraEngine& engine) { return engine.Base().stopRequest; }

void RequestStop(TNuraEngine& engine) { engine.Base().stopRequest = true; }

// RequestStop only raises the flag. This also clears the cursor, so the loop has no statement to
// continue from.
void EndRun(TNuraEngine& engine) {
  engine.Base().stopRequest = true;
  engine.Base().cursor.Reset();
}

void RequestClose(TNuraEngine& engine) { engine.RequestClose(); }

// The cursor is saved first because the nested run of the exit label moves it, and a refused close
// must resume where the run was interrupted.
bool AnswerCloseRequest(TNuraEngine& engine) {
  TNuraBase& base = engine.Base();
  const TextPos saved = base.cursor;
  // The exit label runs only when one is set and it has a position; otherwise the decision rests
  // on "終了不可能" as it already stands.
  if (base.exitLabel && base.exitLabel->Position()) {
    const TextPos target = base.exitLabel->Position();
    const std::string labelFile = base.exitLabel->Annotation();
    // exitLabel is cleared before the label runs, so a second close request, even one made from
    // inside the label, does not run it again.
    base.exitLabel.reset();
    // "終了不可能" is set to "0" first, so the close is refused only if the label itself sets it to
    // "1". For example, a label that sets it to "1" makes this return false with the saved cursor
    // restored.
    if (const NodePtr& noExit = base.SystemNode(&TNuraBase::nodeNoExit)) noExit->SetValue("0");
    try {
      // The label's annotation names its file; when the annotation is empty the label is taken to
      // be in the current file.
      engine.RunNested(target, labelFile.empty() ? base.FileName() : labelFile);
    } catch (const std::exception&) {
      // the run loop reported the error
    }
  }
  const NodePtr& noExit = base.SystemNode(&TNuraBase::nodeNoExit);
  // A missing node counts as "close allowed": the cursor is reset, stopRequest is raised and true
  // is returned.
  if (noExit && noExit->Value() == "1") {
    base.cursor = saved;
    return false;
  }
  base.cursor.Reset();
  base.stopRequest = true;
  return true;
}

void SetLineStop(TNuraEngine& engine, bool on) { engine.Base().lineStop = on; }

const TextRef& ProgramText(TNuraEngine& engine) { return engine.Base().text; }

// Indexes are peeked from 0 upward until Peek reports false; the stack itself is not changed.
std::vector<uint8_t> RunControlKinds(TNuraEngine& engine) {
  std::vector<uint8_t> kinds;
  const TRunControlStack& stack = engine.Base().runControl;
  TRunControl record;
  for (int i = 0; stack.Peek(i, record); ++i) kinds.push_back(record.kind);
  return kinds;
}

// ---- calls, switches and loops ----

void SetSwitchValue(TNuraEngine& engine, const std::string& value) { engine.Base().switchValue = value; }

const std::vector<std::string>& CallArguments(TNuraEngine& engine) { return engine.Base().secondStack.Items(); }

const TKeptNumber& CallArgumentNumber(TNuraEngine& engine) { return engine.Base().secondStackNumber; }

void ClearCallArguments(TNuraEngine& engine) { engine.Base().secondStack.Clear(); }

std::string PopCallArgument(TNuraEngine& engine) { return engine.Base().secondStack.Pop(); }

// Frames are popped until one that is not an if/then, if/else or switch frame appears. That frame
// is pushed back, and CheckRunControl then decides the jump. For example, with a loop frame below
// an if-then frame below a switch frame, the switch and if-then frames are dropped and the loop
// frame stays. If only discardable frames were there, the cursor is reset and the run ends.
void ContinueInnermostLoop(TNuraEngine& engine) {
  TNuraBase& base = engine.Base();
  TRunControl record;
  while (base.runControl.Pop(record)) {
    if (record.kind == kRunIfThen || record.kind == kRunIfElse || record.kind == kRunSwitch) continue;
    base.runControl.Push(record);
    // The file name is restored only when the kept frame saved a non-empty one, so positions
    // resolve against the file in which that frame began.
    if (record.savedFileName && !record.savedFileName->empty()) base.RestoreFileName(record.savedFileName);
    engine.CheckRunControl();
    return;
  }
  base.cursor.Reset();
}

// The look-up is exact, and any word that is not a label returns false without changing the table.
bool DefineLabelPattern(TNuraEngine& engine, const std::string& name, const std::string& pattern) {
  THash& words = engine.Base().words;
  NodePtr label = words.FindNode(name, false);
  if (!label || label->kind != kWordLabel) return false;
  label->SetPattern(pattern);
  // The pattern is set before the copy is made, so the loose-name copy carries it too.
  const std::string loose = StripOkurigana(label->name);
  if (loose != label->name) {
    auto copy = std::make_unique<THashNode>(*label);
    copy->name = loose;
    // The copy's id is the current run-control count, which places it at the depth where the
    // definition ran.
    copy->id = engine.Base().runControl.Count();
    words.Add(std::move(copy));
  }
  // Called after both entries exist, so whatever TouchPatterns refreshes sees both names.
  words.TouchPatterns();
  return true;
}

// ---- driving the interpreter ----

void TEngineDeleter::operator()(TNuraEngine* engine) const { delete engine; }

EnginePtr MakeEngine() { return EnginePtr(new TNuraEngine); }

void SetHost(TNuraEngine& engine, TEngineHost* host) { engine.SetHost(host); }

void SetDrawingHost(TNuraEngine& engine, TDrawingHost* host) { engine.SetDrawingHost(host); }

void SetObjectHost(TNuraEngine& engine, TObjectHost* host) { engine.SetObjectHost(host); }

TEngineHost& EngineHost(TNuraEngine& engine) { return engine.Host(); }

TObjectHost& ObjectHost(TNuraEngine& engine) { return engine.Objects(); }

void SetRegistrationHook(TNuraEngine& engine, std::function<void(TNuraEngine&)> hook) {
  engine.SetRegistrationHook(std::move(hook));
}

bool TrayShown(TNuraEngine& engine) { return engine.Base().trayFlag; }

void SetTrayShown(TNuraEngine& engine, bool on) { engine.Base().trayFlag = on; }

void PrepareRun(TNuraEngine& engine, const std::string& source, const std::string& fileName) {
  engine.PrepareRun(source, fileName);
}

void RunProgram(TNuraEngine& engine) { engine.Run(); }

void RunNested(TNuraEngine& engine, const TextPos& start, const std::string& fileName) {
  engine.RunNested(start, fileName);
}

void RunTimerTarget(TNuraEngine& engine, const TextPos& target) { engine.RunTimerTarget(target); }

void RunEventCode(TNuraEngine& engine, const TextPos& code, const std::string& fileName) {
  engine.RunEventCode(code, fileName);
}

void RunCommEvent(TNuraEngine& engine, const TextPos& label, const std::string& fileName) {
  engine.RunCommEvent(label, fileName);
}

// ---- results ----

void SetTextResult(TNuraEngine& engine, const std::string& text) { engine.SetResult(text, "s"); }
// This overload moves the text into the result, so a long text is not copied.
void SetTextResult(TNuraEngine& engine, std::string&& text) { engine.SetResult(std::move(text), "s"); }

// With kept forms off, a whole value goes to SetIntegerResult and any other value is formatted at
// once. For example, 3.0 becomes integer 3, and 2.5 becomes FormatGeneral text. With kept forms
// on, finite values, whole ones included, are stored as a number. Infinity and NaN are always
// formatted at once.
void SetNumberResult(TNuraEngine& engine, long double value) {
  int64_t whole = 0;
  if (!engine.KeptForms() && ReadWholeNumber(value, whole)) {
    SetIntegerResult(engine, whole);  // the same digits, made when read
    return;
  }
  if (!engine.KeptForms() || !std::isfinite(value)) {
    engine.SetResult(FormatGeneral(value), "e");
    return;
  }
  // The text is made when "それ" is read as a text.
  THashNode& node = *engine.ResultNode();
  node.SetNumber(value);
  node.SetAnnotation("e");
  engine.SetResultKind("e");
}

// A value that TKeptNumber cannot hold pending is turned into text immediately; any other value is
// stored as a whole number. Both paths end with the annotation and the result kind set to "e".
void SetIntegerResult(TNuraEngine& engine, int64_t value) {
  if (!TKeptNumber::FitsPending(value)) {
    engine.SetResult(std::to_string(value), "e");
    return;
  }
  // The digits are made when "それ" is read as a text.
  THashNode& node = *engine.ResultNode();
  node.SetWhole(value);
  node.SetAnnotation("e");
  engine.SetResultKind("e");
}

// Goes through the integer path, so a flag reads back as "1" or "0" with kind "e".
void SetFlagResult(TNuraEngine& engine, bool on) { SetIntegerResult(engine, on ? 1 : 0); }

// The result kind is copied from the node's own annotation, undoing whatever kind evaluating the
// arguments left behind.
void SetValueOnly(TNuraEngine& engine, const std::string& value) {
  const NodePtr node = engine.ResultNode();
  node->SetValue(value);
  engine.SetResultKind(node->Annotation());
}

// The map is built once, on first use. emplace ignores later rows for an id it already holds, so
// an id with several names maps to the first one listed. An unknown id gets a static empty string,
// so the returned reference stays valid.
const std::string& CommandNameOf(CommandId id) {
  static const std::unordered_map<int, std::string> names = [] {
    std::unordered_map<int, std::string> map;
    for (const BuiltinCommand& command : BuiltinCommands()) map.emplace(command.id, command.name);
    return map;
  }();
  static const std::string none;
  const auto it = names.find(IdNumber(id));
  return it == names.end() ? none : it->second;
}

void RaiseScriptError(TNuraEngine& engine, const std::string& text) {
  // FormatErrorMessage adds the file and current line, so every raise in this file reports the
  // statement being run.
  throw ENura(engine.FormatErrorMessage(text));
}

void RaiseCommandError(TNuraEngine& engine, CommandId id, const std::string& text) {
  // The message is a double quote, the command's name, a double quote and `text`; an id with no
  // name gives just two quotes before the text.
  RaiseScriptError(engine, "\"" + CommandNameOf(id) + "\"" + text);
}

void RaiseArgumentError(TNuraEngine& engine, CommandId id, const std::string& detail) {
  // The message is converted once, on first use, and reused on every later raise; `detail` follows
  // it directly.
  static const std::string kWrong = SJ("命令の引数に誤りがあります。");
  RaiseCommandError(engine, id, kWrong + detail);
}

}  // namespace nura
