// Labels, subroutines and the call form name(arguments).
#include <cstring>

#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/scanners.h"
#include "engine/sjis_text.h"
#include "platform/sjis.h"

namespace nura {
namespace {

// True when the "*" at `star` begins its line (only blanks before it since
// the start of the text, a line break or a line marker's ":").
bool BeginsLine(const char* start, const char* star) {
  const char* p = star;
  while (p > start && (p[-1] == ' ' || p[-1] == '\t')) --p;
  return p == start || p[-1] == '\n' || p[-1] == '\r' || p[-1] == ':';
}

}  // namespace

void TNuraEngine::DefineLabels(const TextRef& text, const std::string& fileName) {
  TNuraBase& b = *base_;
  if (!text) return;
  const char* start = text->c_str();
  const char* p = start;
  while (*p) {
    if (*p == '"' || *p == '`') {
      p = SkipLiteral(p);
      continue;
    }
    if (*p != '*') {
      p += SjisCharLength(p);
      continue;
    }
    if (p[1] == '*') {
      p += 2;
      continue;
    }
    const char* star = p;
    const char* q = p + 1;
    const std::string name = ScanWord(q);
    p = q;
    if (name.empty() || !BeginsLine(start, star)) continue;
    if (*q != 0 && *q != '\r' && *q != '\n') continue;
    if (b.words.FindNode(name, false)) {
      // Named with the file the label stands in (an included one too) and
      // its line there.
      b.cursor = TextPos(text, star);
      const std::string* current = b.SavedFileName();
      b.SetFileName(fileName);
      const std::string message =
          FormatErrorMessage(SJ("ラベル\"") + name + SJ("\"の定義に失敗しました。既に単語として使われています。"));
      b.RestoreFileName(current);
      throw ENura(message);
    }
    auto node = std::make_unique<THashNode>(name, true, kWordLabel, 0, fileName, "", "");
    node->SetPosition(TextPos(text, q));
    b.words.Add(std::move(node));
  }
}

void TNuraEngine::CallUserFunction(THashNode& node) {
  TNuraBase& b = *base_;
  if (!node.Pattern().empty()) {
    BindCommandArguments(node);
    // The texts leave the stack before any is expanded: a label that an
    // expansion runs must not find them there as its own statement's.
    std::vector<std::string> texts;
    for (char ch : node.Pattern()) {
      if (ch == '?') texts.push_back(b.args.Shift());
    }
    for (const std::string& text : texts) b.secondStack.Push(ExpandString(text));
  }
  EnterLabel(node);
}

void TNuraEngine::EnterLabel(const THashNode& node) {
  TNuraBase& b = *base_;
  TRunControl& frame = b.runControl.PushNew();
  frame.kind = kRunCall;
  frame.returnPos = std::move(b.cursor);
  frame.savedFileName = b.SavedFileName();
  frame.savedLine = b.line;
  b.SetFileName(node.Annotation());
  b.cursor = node.Position();
}

bool TNuraEngine::CallWord(const std::string& name, std::string& result, bool push) {
  TNuraBase& b = *base_;
  NodePtr node = b.words.FindNode(name, true);
  if (!node || !IsCallableKind(node->kind)) {
    if (push) b.args.Push(name);
    result = name;
    return false;
  }
  const char*& c = b.cursor.p;
  if (!c || *c != '(') {
    throw ENura(FormatErrorMessage(SJ("関数\"") + name +
                                   SJ("\"の呼び出しで、引数の()は、すぐ後ろに書いてください。")));
  }
  CallWithList(*node, ScanParenthesized(c), result);
  if (push) b.args.Push(result);
  return true;
}

void TNuraEngine::CallWithList(THashNode& node, const std::string& list, std::string& result) {
  // Every argument is expanded before any is pushed: a call in a later
  // argument finds the stack as the statement left it, not holding the
  // arguments before it.
  std::vector<std::string> values;
  if (!TrimText(list).empty()) {
    for (const std::string& argument : SplitArgumentList(list)) values.push_back(ExpandString(TrimText(argument)));
  }
  CallWithArguments(node, std::move(values), result);
}

namespace {

// Whether a label called with `count` values takes each as its own, in
// their order: its pattern has that many slots, each of one value. Binding
// then leaves the pushed texts as they were (lenient binding cuts only
// particles, and raw texts end in none).
bool TakesEachValue(const THashNode& label, size_t count) {
  const std::string& pattern = label.Pattern();
  if (pattern.empty()) return false;
  size_t values = 0, slots = 1;
  for (char c : pattern) {
    values += c == '?';
    slots += c == ',';
  }
  return values == count && slots == count;
}

}  // namespace

void TNuraEngine::CallWithArguments(THashNode& node, std::vector<std::string>&& values, std::string& result) {
  TNuraBase& b = *base_;
  // A label that takes each value in turn gets them straight, as binding
  // their raw texts and expanding them would give them.
  const bool straight = node.kind == kWordLabel && !values.empty() && b.args.Empty() && boundFor_ != &node &&
                        TakesEachValue(node, values.size());
  if (!straight) {
    for (std::string& value : values) b.args.Push(MakeRawLiteral(value));
  }
  // What runs now is no operand of an evaluation the reading finishes.
  const TReplayPause pause(*this);
  NodePtr sore = ResultNode();
  const std::string savedValue = sore->Value(), savedKind = sore->Annotation();
  const bool savedLenient = b.lenientBinding;
  b.lenientBinding = true;
  auto finish = [&] {
    b.lenientBinding = savedLenient;
    NodePtr now = ResultNode();
    result = now->Value();
    resultKind_ = now->Annotation();
    now->SetValue(savedValue);
    now->SetAnnotation(savedKind);
  };
  try {
    if (node.kind == kWordLabel) {
      RunLabelAsFunction(node, straight ? &values : nullptr);
    } else {
      ExecuteWord(node);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TNuraEngine::RunLabelAsFunction(THashNode& node, std::vector<std::string>* values) {
  InNestedLevel([&] {
    TNuraBase& b = *base_;
    b.cursor.Reset();
    if (values) {
      // As CallUserFunction binds them: nothing implied, each value onto
      // the second stack as its expanded raw text, the last kind "s".
      b.implicitSubject = false;
      for (std::string& value : *values) b.secondStack.Push(std::move(value));
      SetResultKind("s");
      EnterLabel(node);
    } else {
      CallUserFunction(node);
    }
    // At once while the label runs so; from where it stops, as the nested
    // run loop would have come there (its errors recovered from as the run
    // loop recovers). The statement that called stays where it was.
    const char* const start = statementStart_;
    const std::string* const startText = statementText_;
    const size_t outerBase = lazyBase_;
    lazyBase_ = lazyFrames_.size();
    TBlockRun run = TBlockRun::kStopped;
    try {
      if (!RunLabelAtOnce(node, run)) run = TBlockRun::kStopped;
    } catch (const std::exception& e) {
      RecoverFromStatementError(e, statementStart_);
      run = TBlockRun::kStopped;
    }
    lazyBase_ = outerBase;
    if (run == TBlockRun::kStopped) RunLoop();
    statementStart_ = start;
    statementText_ = startText;
  });
}

void TNuraEngine::JumpToLabel(const std::string& name) {
  TNuraBase& b = *base_;
  NodePtr node = b.words.FindNode(name, false);
  if (!node || node->kind != kWordLabel) {
    throw ENura(FormatErrorMessage(SJ("未定義のラベル\"") + name +
                                   SJ("\"に、ジャンプしようとしました。")));
  }
  b.cursor = node->Position();
  b.SetFileName(node->Annotation());
}

const char* TNuraEngine::FindLocalLabel(const std::string& block, const std::string& name) {
  const std::string needle = "*" + name + "\r";
  const char* start = block.c_str();
  for (size_t at = block.find(needle); at != std::string::npos; at = block.find(needle, at + 1)) {
    if (BeginsLine(start, start + at)) return start + at + 1 + name.size();
  }
  return nullptr;
}

}  // namespace nura
