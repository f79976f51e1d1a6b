/*
 * Prepares and starts a run, and reports its result and its errors. PrepareRun clears the vector
 * state, resets the interpreter through ResetForRun, preprocesses the source with LoadProgram and
 * shows the main window unless the text contains "母艦浮上". Run then starts the run loop at the start
 * of the text. Results go to the node "それ" and to the kind text, and the free SetResult functions
 * of the handler API forward to them. Error lines come from LineAt, which reads the line of a
 * position and, with kept forms on, keeps it in lineCache_ per text and position.
 */
#include "engine/engine.h"

#include "engine/command_api.h"

#include <charconv>
#include <cstdlib>

#include "engine/errors.h"
#include "engine/preprocess.h"
#include "engine/scanners.h"
#include "engine/security.h"
#include "platform/sjis.h"
#include "platform/vector_state.h"

namespace nura {

namespace {

// Kept forms stay on unless NURA_KEPT_FORMS is exactly "0". An unset, empty or any other value
// leaves them on.
bool KeptFormsByDefault() {
  const char* setting = std::getenv("NURA_KEPT_FORMS");
  return !setting || std::string(setting) != "0";
}

}  // namespace

TNuraEngine::TNuraEngine() : base_(std::make_unique<TNuraBase>()), keptForms_(KeptFormsByDefault()) {}

// Drops every per-position cache, the lone variable and the last scanned run, so nothing read
// under the old setting is used after the switch.
void TNuraEngine::SetKeptForms(bool on) {
  keptForms_ = on;
  wordCache_.Clear();
  keptStatements_.Clear();
  blockForms_.Clear();
  conditionCache_.Clear();
  blockCache_.Clear();
  lineCache_.Clear();
  loneVariable_ = {};
  runText_.reset();
}

TNuraEngine::~TNuraEngine() = default;

// nullptr falls back to defaultHost_, so host_ is never null.
void TNuraEngine::SetHost(TEngineHost* host) { host_ = host ? host : &defaultHost_; }

// ---- start-up ----

void TNuraEngine::ResetForRun() {
  TNuraBase& b = *base_;
  ErrorLog().clear();
  b.cursor.Reset();
  b.line = 0;
  b.nextObjectX = b.nextObjectY = 10;
  b.words.Clear();
  b.args.Clear();
  b.runControl.ClearAll();
  b.conditionResult = -1;
  b.stopFlag = b.stopRequest = false;
  b.switchValue = kNoSwitchValue;
  b.errorLabel.reset();
  b.exitLabel.reset();
  b.errorResume.Reset();
  b.inErrorLabel = false;
  // The hook runs after the word table was cleared, so its vocabulary goes into an empty table.
  // System nodes are cached after the hook, so they include the words it entered.
  if (registration_) registration_(*this);
  b.CacheSystemNodes();
}

void TNuraEngine::LoadProgram(const std::string& source, const std::string& fileName) {
  TNuraBase& b = *base_;
  std::string text = source;
  b.SetFileName(fileName);
  // Resetting the cursor makes CurrentLine return b.line as set here, so the message names the
  // line the preprocessor reports.
  PreprocessSource(text, [&](int line, const std::string& message) {
    b.cursor.Reset();
    b.line = line;
    return FormatErrorMessage(message);
  });
  TextRef kept = MakeText(std::move(text));
  // The preprocessed text becomes include slot 0 and the program text, and the labels are entered
  // from this same shared text.
  b.includes.assign(1, kept);
  b.text = kept;
  DefineLabels(kept, fileName);
}

void TNuraEngine::PrepareRun(const std::string& source, const std::string& fileName) {
  // Setting up the window may have left the vector state dirty, which slows
  // the preprocessing of a long script.
  ClearUpperVectorState();
  ResetForRun();
  LoadProgram(source, fileName);
  if (base_->text->find(SJ("母艦浮上")) == std::string::npos) {
    host_->ShowMainWindow();
    host_->ProcessEvents();
  }
}

const std::string& TNuraEngine::ScriptFileName() const { return base_->ScriptFileName(); }

void TNuraEngine::Run() {
  base_->cursor = TextPos::StartOf(base_->text);
  RunLoop();
}

// ---- result ----

const NodePtr& TNuraEngine::AddResultNode() {
  static const std::string kSore = SJ("それ");
  // Stored in nodeResult, so later ResultNode calls find it through SystemNode instead of entering
  // it again.
  base_->nodeResult = base_->words.AddNode(THashNode::CreateVariable(kSore, false, -1, ""));
  return base_->nodeResult;
}

void AssignKindText(std::string& slot, const char* kind) { slot = kind; }

void TNuraEngine::SetResult(const std::string& value, const std::string& kind) {
  THashNode* node = ResultNode().get();
  node->SetValue(value);
  node->SetAnnotation(kind);
  resultKind_ = kind;
}

// Unlike the string overload, the kind goes through SetKindText, which overwrites a one-letter
// kind in place.
void TNuraEngine::SetResult(const std::string& value, const char* kind) {
  THashNode* node = ResultNode().get();
  node->SetValue(value);
  node->SetAnnotation(kind);
  SetResultKind(kind);
}

void TNuraEngine::SetResult(std::string&& value, const char* kind) {
  THashNode* node = ResultNode().get();
  node->SetValue(std::move(value));
  node->SetAnnotation(kind);
  SetResultKind(kind);
}

// The handler API's results (engine/command_api.h), here beside the
// members they call.
void SetResult(TNuraEngine& engine, const std::string& value, const std::string& kind) {
  engine.SetResult(value, kind);
}
void SetResult(TNuraEngine& engine, const std::string& value, const char* kind) {
  engine.SetResult(value, kind);
}
void SetResult(TNuraEngine& engine, std::string&& value, const char* kind) {
  engine.SetResult(std::move(value), kind);
}
const NodePtr& ResultNode(TNuraEngine& engine) { return engine.ResultNode(); }
const std::string& ResultKind(TNuraEngine& engine) { return engine.ResultKind(); }
void SetResultKind(TNuraEngine& engine, const std::string& kind) { engine.SetResultKind(kind); }
void SetResultKind(TNuraEngine& engine, const char* kind) { engine.SetResultKind(kind); }

std::string TNuraEngine::SetHashResult(const THash& hash) {
  // The text is returned as well, so the caller need not read "それ" back.
  std::string text = hash.GetNameValueText();
  SetResult(text, "hs");
  return text;
}

// ---- errors ----

int TNuraEngine::CurrentLine() {
  TNuraBase& b = *base_;
  // Without a cursor position the last known line stands.
  if (!b.cursor.p || !b.cursor.text) return b.line;
  b.line = LineAt(ReportedPosition()).Apply(b.line, CursorInTopBlock());
  return b.line;
}

const char* TNuraEngine::ReportedPosition() const {
  const TextPos& cursor = base_->cursor;
  const char* start = statementStart_;
  // The statement start is used only when it lies in the cursor's text, between the text's start
  // and the cursor; otherwise, for example in another text, the cursor itself is reported.
  if (!start || statementText_ != cursor.text.get()) return cursor.p;
  return start >= cursor.text->c_str() && start <= cursor.p ? start : cursor.p;
}

const TNuraEngine::TLineAt& TNuraEngine::LineAt(const char* at) {
  TNuraBase& b = *base_;
  // What the text says of the position is read once per position.
  const TPositionLines* known = keptForms_ ? lineCache_.Find(b.cursor.text, at) : nullptr;
  if (known && known->at) return *known->at;
  // An entry holding only a line end keeps it; the line part is added to it.
  TPositionLines lines = known ? *known : TPositionLines{};
  const TSourceLine line = LineOfPosition(*b.cursor.text, at);
  // Assigned rather than emplaced: clang does not count a nested struct with
  // member initializers as default-constructible inside its class.
  lines.at = TLineAt{};
  lines.at->fromMarker = line.fromMarker;
  // A line of 0 or below becomes kHeld, so Apply keeps the previous line.
  lines.at->line = line.line > 0 ? line.line : TLineAt::kHeld;
  // Without kept forms the answer lives in lineRead_, so the returned reference holds only until
  // the next call.
  if (!keptForms_) {
    lineRead_ = *lines.at;
    return lineRead_;
  }
  return *lineCache_.Store(b.cursor.text, at, std::move(lines))->at;
}

TNuraEngine::TLineEnd TNuraEngine::LineEndAtCursor() {
  TNuraBase& b = *base_;
  const TPositionLines* known = keptForms_ ? lineCache_.Find(b.cursor.text, b.cursor.p) : nullptr;
  if (known && known->end) return *known->end;
  return ReadLineEndAtCursor(known);
}

// Kept apart, so that the lookup above stays small.
[[gnu::noinline]] TNuraEngine::TLineEnd TNuraEngine::ReadLineEndAtCursor(const TPositionLines* known) {
  TNuraBase& b = *base_;
  const char* at = b.cursor.p;
  // Without a cursor text, the start of the text falls back to the position itself.
  const TLineEnd end = ReadLineEnd(b.cursor.text ? b.cursor.text->c_str() : at, at);
  TPositionLines lines = known ? *known : TPositionLines{};
  lines.end = end;
  if (keptForms_) lineCache_.Store(b.cursor.text, at, lines);
  return end;
}

TNuraEngine::TLineEnd TNuraEngine::ReadLineEnd(const char* text, const char* at) {
  TLineEnd end;
  end.continues = LineEndsInComma(text, at);
  const char* p = at;
  end.markerLine = ReadLineMarker(p);
  // The bytes that ReadLineMarker moved over, which is 0 when no marker stands there.
  end.markerLength = static_cast<uint32_t>(p - at);
  return end;
}

std::optional<TNuraEngine::TKeptLineEnd> TNuraEngine::ReadKeptLineEnd(const char* at, const char* from) const {
  const TNuraBase& b = *base_;
  const char* p = from;
  while (*p == ' ' || *p == '\t') ++p;
  if ((*p != '\r' && *p != '\n') || !b.cursor.text) return std::nullopt;
  const TLineEnd end = ReadLineEnd(b.cursor.text->c_str(), p);
  // A line ending in "," goes on, so it gives no kept end.
  if (end.continues) return std::nullopt;
  return TKeptLineEnd{static_cast<size_t>(p - at), end};
}

void TNuraEngine::PassKeptLineEnd(const char* at, const TKeptLineEnd& kept) {
  const char* lineBreak = at + kept.offset;
  // The cursor stands on the break before it is passed, as EndOfLine would leave it.
  base_->cursor.p = lineBreak;
  PassLineEnd(lineBreak, kept.end);
}

// A block copy without a line break behind the cursor holds the line.
bool TNuraEngine::CursorInTopBlock() const {
  const TRunControl* top = base_->runControl.Top();
  return top && top->block == base_->cursor.text;
}

std::string TNuraEngine::FormatErrorMessage(const std::string& text) {
  return nura::FormatErrorMessage(base_->FileName(), CurrentLine(), text);
}

TImeMode TNuraEngine::GetDialogImeMode(int mode) {
  if (mode < 0) {
    static const std::string kName = SJ("ダイアログIMEの状態");
    mode = 0;
    if (const THashNode* node = base_->words.Find(kName, false)) {
      const std::string& v = node->Value();
      int n = 0;
      // The whole value must be a number: "3" gives 3, while "3a" or an empty value leaves 0,
      // which ImeModeFromNumber makes Closed.
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec == std::errc() && end == v.data() + v.size()) mode = n;
    }
  }
  return ImeModeFromNumber(mode);
}

std::optional<ErrorChoice> TNuraEngine::ReportWarning(const std::string& text) {
  return nura::ReportWarning(base_->FileName(), CurrentLine(), text, base_->debugFlag);
}

int TNuraEngine::ConfirmFileOperation(const std::string& path, const std::string& message) {
  // The context is built from the base's settings on each call, so changes to the security level
  // take effect at once.
  TSecurityContext context{base_->baseFolder, base_->scriptPath, base_->securityLevel,
                           base_->securityAnswer};
  return nura::ConfirmFileOperation(context, path, message);
}

}  // namespace nura
