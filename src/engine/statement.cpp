// The statement loop: one step reads one item at the cursor and either
// pushes it (a value or word with its particle) onto the argument stack or
// ends the statement by executing the word on top.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/command_ids.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/operand_text.h"
#include "engine/preprocess.h"
#include "engine/number_format.h"
#include "engine/scanners.h"
#include "engine/sjis_text.h"
#include "engine/table_access.h"
#include "platform/sjis.h"

namespace nura {
namespace {

// strchr also finds the terminating NUL, so the zero check keeps the end of the text from counting
// as an operator.
bool IsOperatorChar(unsigned char c) { return c && std::strchr("%&*+-/<=>^|", c) != nullptr; }

// The kind letter of a computed value ("e" or "s", NUL-terminated); its
// length of one lets the compiler see that it fits in the node.
std::string_view KindLetter(const TStrNum& value) {
  return value.is_number ? std::string_view("e", 1) : std::string_view("s", 1);
}

// A computed value into a word: a number waits there as its number, a
// text moves in.
void WriteComputedValue(TStrNum& value, THashNode& node) {
  if (value.is_number && !value.HasText()) {
    node.SetNumber(value.number);
  } else {
    node.SetValue(value.TakeText());
  }
}

// Replaces the line "key=..." of name=value lines, or appends it.
void SetLineValue(std::string& lines, const std::string& key, const std::string& value) {
  std::vector<std::string> list = SplitLines(lines);
  bool done = false;
  for (std::string& line : list) {
    const size_t eq = line.find('=');
    // A line's key is the trimmed text before its first '=', and only the first matching line is
    // replaced. JoinLines puts CR LF after every line, so "a=1\r\nb=2" with key "b" and value "3"
    // becomes "a=1\r\nb=3\r\n".
    if (eq != std::string::npos && TrimText(line.substr(0, eq)) == key) {
      line = key + "=" + value;
      done = true;
      break;
    }
  }
  if (!done) list.push_back(key + "=" + value);
  lines = JoinLines(list);
}

}  // namespace

// ---- raw literals and text helpers ----

std::string TNuraEngine::MakeRawLiteral(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '`';
  // Runs without a backquote of their own go over whole.
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The byte after a lead byte is skipped, so a trail byte equal to '`' is never doubled. Each
    // real backquote is copied and then doubled: "a`b" becomes "`a``b`".
    if (IsSjisLead(c) && i + 1 < text.size()) {
      ++i;
      continue;
    }
    if (c != '`') continue;
    out.append(text, from, i + 1 - from);
    out += '`';
    from = i + 1;
  }
  out.append(text, from, std::string::npos);
  out += '`';
  return out;
}

std::string TNuraEngine::RawLiteralToText(const std::string& raw) {
  // A text that is not wrapped in backquotes is returned as it is.
  if (raw.size() < 2 || raw.front() != '`' || raw.back() != '`') return raw;
  std::string out;
  const std::string inner = raw.substr(1, raw.size() - 2);
  for (size_t i = 0; i < inner.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(inner[i]);
    if (IsSjisLead(c) && i + 1 < inner.size()) {
      out.append(inner, i, 2);
      ++i;
      continue;
    }
    out += inner[i];
    // A doubled backquote collapses to one, which undoes MakeRawLiteral: "`a``b`" gives "a`b".
    if (c == '`' && i + 1 < inner.size() && inner[i + 1] == '`') ++i;
  }
  return out;
}

bool TNuraEngine::EndsWithText(const std::string& text, const std::string& suffix) {
  if (suffix.empty() || suffix.size() > text.size()) return false;
  // The suffix must start on a character boundary.
  size_t at = text.size() - suffix.size();
  size_t i = 0;
  while (i < at) i += (IsSjisLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
  // If the walk from the start steps over at, the suffix would begin on a trail byte, and i != at
  // refuses it.
  return i == at && text.compare(at, suffix.size(), suffix) == 0;
}

std::string TNuraEngine::RemoveSuffix(const std::string& text, const std::string& suffix) {
  return EndsWithText(text, suffix) ? text.substr(0, text.size() - suffix.size()) : text;
}

std::string TNuraEngine::ReadQuotedLiteral() { return ScanQuotedLiteral(base_->cursor.p, -1); }

std::string TNuraEngine::ReadArgumentText() {
  const char*& c = base_->cursor.p;
  std::string out;
  // A null cursor means the run has ended, and an empty text is returned.
  if (!c) return out;
  SkipBlanks(c);
  for (;;) {
    const char ch = *c;
    if (!ch || ch == '\r' || ch == '\n' || ch == ';') {
      std::string trimmed = TrimText(out);
      // A line whose trimmed text so far ends in '&' goes on past the line break. Otherwise the
      // terminator is left at the cursor for the caller.
      if ((ch == '\r' || ch == '\n') && !trimmed.empty() && trimmed.back() == '&') {
        ReadLineMarker(c);
        continue;
      }
      return TrimText(out);
    }
    // Quoted literals and parenthesized groups are taken whole, so a ';' or a line break inside
    // them does not end the text.
    if (ch == '"' || ch == '`') {
      out += ScanQuotedLiteral(c, -1);
    } else if (ch == '(') {
      out += "(" + ScanParenthesized(c) + ")";
    } else {
      int len = SjisCharLength(c);
      out.append(c, len);
      c += len;
    }
  }
}

// ---- the statement step ----

std::string TNuraEngine::SyntaxError(const std::string& what, const std::string& detail) {
  return FormatErrorMessage(Quoted(what) + SJ("は、文法が正しくないため、実行できません。") + detail);
}

namespace {

// The first bytes of statements that start with a word (those a kept
// statement may stand at): all but the ends, literals, groups, comments,
// marks and numbers.
constexpr std::array<bool, 256> kWordStatementStart = [] {
  // Every byte starts a word except NUL, CR, LF, the two quotes, '#', '(', '*', ';', '?', '$',
  // '+', '-' and the digits. These are the cases ExecuteMarkedStatement handles, its default
  // taking '$', the signs and the digits. Operator bytes such as '&' therefore reach
  // ExecuteWordStatement, whose empty-word error explains them.
  std::array<bool, 256> table{};
  table.fill(true);
  table[0] = false;
  for (unsigned char ch : std::string_view("\r\n\"`#(*;?$+-0123456789")) table[ch] = false;
  return table;
}();

}  // namespace

void TNuraEngine::ExecuteStatement() {
  const char*& c = base_->cursor.p;
  // A null cursor means the run has ended, so nothing is read.
  if (!c) return;
  // Commas (also "、" folded) separate the arguments of a statement.
  SkipSeparators(c);
  const unsigned char ch = static_cast<unsigned char>(*c);
  // The kept statement first, on a path of its own: the other kinds need
  // far more of the stack.
  if (kWordStatementStart[ch]) {
    // When RunKeptStatement does not handle the statement, it falls back to reading the word
    // normally.
    if (!keptForms_ || !RunKeptStatement()) ExecuteWordStatement(ch);
    return;
  }
  ExecuteMarkedStatement(ch);
}

void TNuraEngine::ExecuteMarkedStatement(unsigned char ch) {
  const char*& c = base_->cursor.p;
  switch (ch) {
    case 0:
      // NUL ends the text, so the word waiting on the stack runs now.
      ExecutePendingWord();
      return;
    case '\r':
    case '\n':
      EndOfLine();
      return;
    case '"':
    case '`': {
      // The literal's expansion is wrapped again with MakeRawLiteral, so its backquotes are
      // doubled before it joins a concatenation or goes on the stack.
      std::string word = MakeRawLiteral(ExpandString(ReadQuotedLiteral()));
      if (!c) return;  // the evaluation ended the run
      ReadConcatenation(word);
      StatementTail(std::move(word), false);
      return;
    }
    case '#':
      HashElementStatement();
      return;
    case '(':
      GroupStatement();
      return;
    case '*':
      // The rest of the line, literals whole: a line break inside one is
      // not the line's end.
      while (*c && *c != '\r' && *c != '\n') c = *c == '"' || *c == '`' ? SkipLiteral(c) : c + SjisCharLength(c);
      return;
    case ';':
      // The ';' is passed before the pending word runs.
      ++c;
      ExecutePendingWord();
      return;
    case '?':
      ++c;
      ExecuteConditionStatement();
      return;
    default:
      NumberStatement();  // "$", a sign or a digit
      return;
  }
}

void TNuraEngine::ExecuteWordStatement(unsigned char ch) {
  const char*& c = base_->cursor.p;
  // at is the statement's start: kept entries are stored under it, and their lengths are measured
  // from it.
  const char* at = c;
  std::string word = ReadWord();
  if (word.empty()) {
    std::string at(c, SjisCharLength(c));
    std::string detail;
    // ch is the statement's first byte. '&' and operator bytes get a hint; any other byte gets
    // only the plain error.
    if (ch == '&') detail = SJ("\"&\"は、文字列との連結に使います。");
    else if (IsOperatorChar(ch)) detail = Quoted(at) + SJ("は、計算式で使います。");
    throw ENura(SyntaxError(at, detail));
  }
  static const std::string kAndThen = SJ("そして");
  // "そして" only runs the pending word and pushes nothing.
  if (word == kAndThen) {
    ExecutePendingWord();
    return;
  }
  const char* p = c;
  SkipBlanks(p);
  // "word = value" is a plain assignment only when the stack is empty. With items stacked,
  // StatementTail takes the '=' and ExecuteAssignment treats it as an element assignment.
  if (*p == '=' && base_->args.Empty()) {
    // "word = value": read once, kept for the next time the cursor is here.
    c = p + 1;
    const int line = base_->line;
    const char* value = c;
    std::string text = ReadArgumentText();
    // The entry is kept only when the value stayed on its line: the line number is unchanged and
    // no CR or LF lies in the bytes read, as a '&' continuation would add. length runs from the
    // statement start to the cursor, so a rerun can jump past the whole statement.
    if (keptForms_ && c && base_->line == line && !std::memchr(value, '\n', static_cast<size_t>(c - value)) &&
        !std::memchr(value, '\r', static_cast<size_t>(c - value))) {
      TKeptStatement entry;
      entry.target = word;
      entry.text = text;
      entry.length = static_cast<size_t>(c - at);
      KeepStatement(at, std::move(entry));
    }
    // The entry is stored before the assignment runs, so it exists even when the assignment
    // throws.
    AssignValueText(word, text);
    return;
  }
  static const std::string kNo = SJ("の");
  if (keptForms_ && base_->args.Empty() &&
      !(*p == '(' && EndsWithText(word, kNo) && KeepElementAssignment(at, word, p))) {
    TKeptStatement entry;
    entry.kind = TKeptStatement::TKind::kWord;
    entry.target = word;
    // wordLength covers only the word, so a rerun resumes behind it and reads the rest again.
    entry.wordLength = static_cast<size_t>(c - at);
    KeepStatement(at, std::move(entry));
  }
  StatementTail(std::move(word), true);
}

bool TNuraEngine::RunKeptStatement() {
  TNuraBase& b = *base_;
  // Kept entries are used only with an empty stack, the same condition under which they are
  // stored.
  if (!b.args.Empty()) return false;
  const char* at = b.cursor.p;
  const TKeptStatement* kept = keptStatements_.Find(b.cursor.text, at, b.words.ShapeGeneration());
  // No entry exists here yet, so KeepCommandStatement decides; its result tells whether the
  // statement was handled.
  if (!kept) return KeepCommandStatement(at);
  using TKind = TKeptStatement::TKind;
  switch (kept->kind) {
    case TKind::kCommand:
      RunKeptCommand(kept->command, at);
      return true;
    case TKind::kRead:
      // A kRead entry is not replayed; the statement is read normally.
      return false;
    case TKind::kAssignment: {
      // The cursor is set behind the whole statement before compiled code runs, so nothing of the
      // statement is read again.
      b.cursor.p = at + kept->length;
      switch (RunCompiledAssignment(*kept)) {
        case TAssigned::kAtOnce:
          // No code ran: the line break behind is passed at once.
          if (kept->lineEnd) PassKeptLineEnd(at, *kept->lineEnd);
          return true;
        case TAssigned::kRanCode:
          return true;  // the entry may be gone: the statement loop goes on
        case TAssigned::kNot:
          break;
      }
      // The compiled paths declined, so the stored text is assigned as a first reading would
      // assign it.
      AssignKeptText(*kept);
      return true;
    }
    case TKind::kElementAssignment:
      b.cursor.p = at + kept->length;
      if (RunCompiledElementAssignment(*kept)) return true;
      // Read on from behind the word, as the statement step reads it: the
      // word is the element's owner, never a command to run.
      b.cursor.p = at + kept->wordLength;
      StatementTail(kept->target, true);
      return true;
    case TKind::kWord:
      break;
  }
  // The statement goes on behind the word that was read here.
  b.cursor.p = at + kept->wordLength;
  // RunKeptBlockWord handles block words only; any other word goes on through StatementTail as if
  // it had just been read.
  if (!RunKeptBlockWord(*kept)) StatementTail(kept->target, true);
  return true;
}

void TNuraEngine::AssignKeptText(const TKeptStatement& kept) {
  // The entry may be replaced while the assignment runs: copies go on.
  const std::string target = kept.target, text = kept.text;
  AssignValueText(target, text);
}

TNuraEngine::TAssigned TNuraEngine::RunCompiledAssignment(const TKeptStatement& kept) {
  if (!kept.compileTried) {
    // compileTried is set before compiling, so a failed compile is not retried. Targets containing
    // '#' are left to the uncompiled path, and only plain variables are compiled.
    kept.compileTried = true;
    const NodePtr node = kept.target.find('#') == std::string::npos ? FindAssignTarget(kept.target) : nullptr;
    if (!node || node->kind != kWordVariable) return TAssigned::kNot;
    kept.node = node;
    kept.compiled = TCompiledExpression::Compile(kept.text, TCompiledExpression::TForm::kArgument, base_->words);
    // AppendInPlace takes only "X & ...".
    const char* p = kept.text.c_str();
    // appendForm holds when the value text starts with the target's own name followed by a single
    // '&' (not '&&'), as in "X = X & ...".
    kept.appendForm = ReadOperandWord(p) == node->name && (SkipBlanks(p), *p == '&' && p[1] != '&');
    // The cursor stands at the statement start plus length, so subtracting length gives the
    // statement start.
    kept.lineEnd = ReadKeptLineEnd(base_->cursor.p - kept.length, base_->cursor.p);
  }
  THashNode* node = AssignableNode(kept);
  if (!node) return TAssigned::kNot;
  // As AssignValueText: appending in place first.
  if (kept.appendForm && AppendInPlace(*node, kept.text, kept.compiled.get())) return TAssigned::kAtOnce;
  // A whole number goes into the text as its digits, else the value's text.
  if (AssignWholeNumber(*kept.compiled, *node)) return TAssigned::kAtOnce;
  // An expression that calls words may run script code, and AssignCalledValue allows for that.
  if (kept.compiled->Calls()) return AssignCalledValue(kept);
  return AssignComputedValue(kept, *node) ? TAssigned::kAtOnce : TAssigned::kNot;
}

TNuraEngine::TAssigned TNuraEngine::AssignCalledValue(const TKeptStatement& kept) {
  // The entry may go while the calls run: what the assignment needs goes on
  // as copies.
  const CompiledExpressionRef compiled = kept.compiled;
  const std::string target = kept.target;
  TStrNum value;
  bool ranCode = false;
  // Evaluate reports through ranCode whether any script code ran during the calls.
  if (!compiled->Evaluate(value, &CompiledOperands(), &ranCode)) return TAssigned::kNot;
  const char* kind = value.is_number ? "e" : "s";
  if (!ranCode) {
    // No code ran, so the kept entry's node is written directly.
    THashNode* node = AssignableNode(kept);
    WriteComputedValue(value, *node);
    SetResultKind(kind);
    node->SetAnnotation(kind);
    return TAssigned::kAtOnce;
  }
  // The target is found as the reading finds it once the value is known.
  SetResultKind(kind);
  StoreAssignedValue(target, value.TakeText());
  return TAssigned::kRanCode;
}

bool TNuraEngine::AssignComputedValue(const TKeptStatement& kept, THashNode& node) {
  TStrNum value;
  // A failed evaluation returns false, and the caller falls back to the text assignment.
  if (!kept.compiled->Evaluate(value)) return false;
  const std::string_view kind = KindLetter(value);
  WriteComputedValue(value, node);
  SetResultKind(kind.data());
  node.SetAnnotation(kind);
  return true;
}

void TNuraEngine::KeepStatement(const char* at, TKeptStatement entry) {
  // Entries are keyed by the cursor's text, the position and the words' current shape generation.
  keptStatements_.Store(base_->cursor.text, at, std::move(entry), base_->words.ShapeGeneration());
}

bool TNuraEngine::KeepElementAssignment(const char* at, const std::string& word, const char* group) {
  // The statement reads the group as a key, "=" and the value text on the
  // same line; a particle behind the group or an argument list is another
  // statement.
  TNuraBase& b = *base_;
  const char* p = group;
  TKeptStatement entry;
  entry.kind = TKeptStatement::TKind::kElementAssignment;
  try {
    // A key that cannot be scanned as a group leaves nothing kept, and the exception is not passed
    // on.
    entry.key = ScanParenthesized(p);
  } catch (const std::exception&) {
    return false;
  }
  // A key containing ',' or '#' is not kept.
  if (entry.key.find(',') != std::string::npos || entry.key.find('#') != std::string::npos) return false;
  SkipBlanks(p);
  if (*p != '=') return false;
  // When any particle begins with '=', nothing is kept.
  for (const std::string& particle : Particles()) {
    if (particle[0] == '=') return false;
  }
  const char* saved = b.cursor.p;
  // The cursor is borrowed to read the value text and then restored, so the normal reading of this
  // statement goes on from the group unchanged.
  b.cursor.p = p + 1;
  entry.text = TrimText(ReadArgumentText());
  const char* end = b.cursor.p;
  b.cursor.p = saved;
  // A null end (the run ended) or a line break inside the value refuses the entry, as for plain
  // assignments.
  if (!end || std::find_if(p, end, [](char ch) { return ch == '\r' || ch == '\n'; }) != end) return false;
  entry.target = word;
  entry.length = static_cast<size_t>(end - at);
  // wordLength uses the restored cursor, which stands right behind the word.
  entry.wordLength = static_cast<size_t>(b.cursor.p - at);
  KeepStatement(at, std::move(entry));
  return true;
}

bool TNuraEngine::RunCompiledElementAssignment(const TKeptStatement& kept) {
  TNuraBase& b = *base_;
  if (!kept.compileTried) {
    kept.compileTried = true;
    // The owner is the word without its trailing "の". It is looked up once, and the node is kept
    // for later runs.
    kept.node = b.words.FindNode(RemoveSuffix(kept.target, SJ("の")), false);
    if (!kept.node) return false;
    using TForm = TCompiledExpression::TForm;
    kept.compiledKey = TCompiledExpression::Compile(kept.key, TForm::kArgument, b.words);
    kept.compiled = TCompiledExpression::Compile(kept.text, TForm::kArgument, b.words);
  }
  THashNode* owner = kept.node.get();
  // This is checked on every run, because the owner may have stopped being a hash since compiling.
  if (!kept.compiled || !kept.compiledKey || owner->kind != kWordHash || !owner->Hash()) return false;
  TStrNum key, value;
  if (!kept.compiledKey->Evaluate(key) || !kept.compiled->Evaluate(value)) return false;
  const std::string& keyText = key.Text();
  THashNode& element = owner->Hash()->FindOrAddVariable(keyText, b.runControl.Count());
  const std::string_view kind = KindLetter(value);
  // SetResultKind precedes the write, as in AssignComputedValue, and the element's annotation
  // takes the same letter.
  SetResultKind(kind.data());
  WriteComputedValue(value, element);
  element.SetAnnotation(kind);
  return true;
}

void TNuraEngine::EndOfLine() {
  const char* at = base_->cursor.p;
  // at is kept so that PassLineEnd can tell whether a command moved the cursor.
  const TLineEnd end = LineEndAtCursor();
  // A line ending in "," continues on the next line.
  if (end.continues) {
    base_->cursor.p += end.markerLength;
    base_->line = end.markerLine;
    return;
  }
  // The word runs before the marker is passed, so that its errors report
  // the line it stands on. A command that moved the cursor keeps its place.
  if (!base_->args.Empty()) ExecutePendingWord();
  PassLineEnd(at, end);
}

void TNuraEngine::PassLineEnd(const char* at) {
  // The line end is looked up only when the cursor is still at at.
  if (base_->cursor.p == at) PassLineEnd(at, LineEndAtCursor());
}

void TNuraEngine::PassLineEnd(const char* at, const TLineEnd& end) {
  const char*& c = base_->cursor.p;
  if (c != at) return;
  c += end.markerLength;
  base_->line = end.markerLine;
  statementStart_ = nullptr;  // the statement is over: the line is the cursor's
  // When line stops are on and the debugger returns true, the run is asked to close.
  if (base_->lineStop && host_->ShowDebugger(*this)) RequestClose();
}

void TNuraEngine::ReadConcatenation(std::string& word) {
  const char*& c = base_->cursor.p;
  for (;;) {
    if (!c) return;
    const char* p = c;
    SkipBlanks(p);
    if (*p != '&') break;
    c = p + 1;
    SkipBlanks(c);
    // A line break right after '&' is passed and the line number updated, so the operand may stand
    // on the next line.
    if (*c == '\r' || *c == '\n') {
      base_->line = ReadLineMarker(c);
      SkipBlanks(c);
    }
    if (*c == '"' || *c == '`') {
      // Literal operands are wrapped raw, while word operands are kept as written: x & "y" gives
      // "x&`y`" when the literal expands to y.
      word += "&" + MakeRawLiteral(ExpandString(ReadQuotedLiteral()));
    } else {
      std::string operand = ReadWord();
      // A '&' followed by nothing readable is a syntax error.
      if (operand.empty()) throw ENura(SyntaxError("&", SJ("\"&\"は、文字列との連結に使います。")));
      word += "&" + operand;
    }
  }
  // The particle is read once, after the last operand.
  word += ReadParticle();
}

void TNuraEngine::HashElementStatement() {
  const char*& c = base_->cursor.p;
  TNuraBase& b = *base_;
  // The item popped from the stack names the table, and an empty item is an error.
  std::string name = b.args.Pop();
  if (name.empty()) throw ENura(SyntaxError("#", ""));
  if (!b.words.FindNode(name, false)) {
    // A missing name is created as a variable, so the element reference has an owner.
    auto node = THashNode::CreateVariable(name, false, -1, "");
    node->SetPosition(b.cursor);
    b.words.Add(std::move(node));
  }
  ++c;
  // The first key is kept unexpanded; only the second key is expanded below.
  std::string word = name + "#" + ReadKey();
  SkipBlanks(c);
  if (*c == '#') {
    ++c;
    std::string key2 = ReadKey();
    static const std::string kTopic = SJ("は");
    if (EndsWithText(key2, kTopic)) {
      // A trailing "は" of the second key is given back to the cursor, so ReadParticle reads it as
      // the particle.
      key2 = RemoveSuffix(key2, kTopic);
      c -= kTopic.size();
    }
    word += "#" + ExpandString(key2);
    // Expanding may end the run and clear the cursor.
    if (!c) return;
  }
  if (*c && !IsWordDelimiter(static_cast<unsigned char>(*c))) word += ReadParticle();
  StatementTail(std::move(word), false);
}

std::string TNuraEngine::ReadKey() {
  const char*& c = base_->cursor.p;
  SkipBlanks(c);
  // A parenthesized key keeps its parentheses.
  if (*c == '(') return "(" + ScanParenthesized(c) + ")";
  return ReadWord();
}

void TNuraEngine::NumberStatement() {
  const char*& c = base_->cursor.p;
  std::string expr = ReadNumberToken(c);
  // When there is no number token, the single byte at the cursor (a '$' or a sign) becomes the
  // item.
  if (expr.empty()) expr.assign(1, *c++);
  bool calculated = false;
  for (;;) {
    const char* p = c;
    SkipBlanks(p);
    if (!IsOperatorChar(static_cast<unsigned char>(*p))) break;
    c = p;
    while (IsOperatorChar(static_cast<unsigned char>(*c))) expr += *c++;
    SkipBlanks(c);
    // Operator runs and number tokens alternate. The text is evaluated only when at least one
    // operator followed.
    expr += ReadNumberToken(c);
    calculated = true;
  }
  std::string word = calculated ? EvaluateExpression(expr) : expr;
  if (!c) return;
  const unsigned char next = static_cast<unsigned char>(*c);
  // No particle is read before CR, LF, ',', ';' or byte 0xA4.
  if (next != '\r' && next != '\n' && next != ',' && next != ';' && next != 0xA4)
    word += ReadParticle();
  StatementTail(std::move(word), false);
}

void TNuraEngine::GroupStatement() {
  const char*& c = base_->cursor.p;
  std::string inner = ScanParenthesized(c);
  // An argument list keeps its parentheses; any other group becomes its expanded text as a raw
  // literal.
  std::string word = IsArgumentList(inner) ? "(" + inner + ")" : MakeRawLiteral(ExpandString(inner));
  if (!c) return;
  word += ReadParticle();
  StatementTail(std::move(word), false);
}

void TNuraEngine::StatementTail(std::string word, bool callable) {
  static const std::string kWa = SJ("は"), kKai = SJ("回"), kArm = SJ("の時");
  TNuraBase& b = *base_;
  const char*& c = b.cursor.p;
  if (!c) return;
  // behind is the position right after the word, before any blanks; calls restart from there.
  const char* behind = c;
  SkipBlanks(c);
  if (*c == '=') {
    ++c;
    ExecuteAssignment(word);
    return;
  }
  if (*c == '&') {
    std::string value;
    // A property reference on the left of '&' is replaced by its value as a raw literal.
    if (ParsePropertyReference(word, value)) word = MakeRawLiteral(value);
    if (!c) return;
    ReadConcatenation(word);
    b.args.Push(std::move(word));
    return;
  }
  switch (TailSuffixOf(word)) {
    case TTailSuffix::kNo:
      // The item name behind "Bの" is the next step's word: a chain of
      // phrases is read in the run loop, not by recursion.
      b.args.Push(std::move(word));
      return;
    case TTailSuffix::kWa:
      ExecuteAssignment(RemoveSuffix(word, kWa));
      return;
    case TTailSuffix::kKai: {
      std::string count = ExpandString(RemoveSuffix(word, kKai));
      if (!c) return;
      // A count that is not a number starts the loop with -1.
      StartCountedLoop(IsNumberText(count) ? TextToInt32(count) : -1);
      return;
    }
    case TTailSuffix::kArm:
      ExecuteSwitchArm(RemoveSuffix(word, kArm));
      return;
    case TTailSuffix::kTe: {
      NodePtr node = b.words.FindNode(word, true);
      if (node && IsCallableKind(node->kind)) {
        // Only a '(' right after the word, with no blank between, calls it with those arguments.
        // Otherwise the word runs with the stack as it stands.
        if (*behind == '(') {
          c = behind;
          std::string result;
          CallWord(word, result, false);
          SetResult(result, resultKind_);
        } else {
          ExecuteWord(*node);
        }
        return;
      }
      break;
    }
    case TTailSuffix::kNone:
      break;
  }
  // Block words run at once, without waiting for the statement's end.
  if (IsBlockWord(word)) {
    b.args.Push(std::move(word));
    ExecutePendingWord();
    return;
  }
  if (callable && *c == '(') {
    NodePtr node = b.words.FindNode(word, true);
    if (node && IsCallableKind(node->kind)) {
      c = behind;
      std::string result;
      CallWord(word, result, false);
      if (!c) return;
      const char* p = c;
      SkipBlanks(p);
      // A call that stands alone up to NUL, CR or ';' sets the result. Otherwise the result
      // becomes a word, with text results wrapped raw, and its particle is read.
      if (*p == 0 || *p == '\r' || *p == ';') {
        SetResult(result, resultKind_);
        return;
      }
      word = resultKind_ == "s" ? MakeRawLiteral(result) : result;
      word += ReadParticle();
    }
  }
  b.args.Push(std::move(word));
  // At the end of the text no later step would run the pending word, so the statement step runs
  // once more and its NUL case executes the word.
  if (c && *c == 0) ExecuteStatement();
}

TNuraEngine::TTailSuffix TNuraEngine::TailSuffixOf(const std::string& word) {
  static const std::string kNo = SJ("の"), kWa = SJ("は"), kKai = SJ("回"), kArm = SJ("の時"),
                           kTe = SJ("て");
  // The suffixes are tested in this order, and the first match wins.
  if (EndsWithText(word, kNo)) return TTailSuffix::kNo;
  if (EndsWithText(word, kWa)) return TTailSuffix::kWa;
  if (EndsWithText(word, kKai)) return TTailSuffix::kKai;
  if (EndsWithText(word, kArm)) return TTailSuffix::kArm;
  if (EndsWithText(word, kTe)) return TTailSuffix::kTe;
  return TTailSuffix::kNone;
}

// ---- executing words ----

bool TNuraEngine::IsBlockWord(const std::string& word) const {
  static const std::string kIf = SJ("もし"), kRepeat = SJ("繰返"), kIterate = SJ("反復"),
                           kLoop = SJ("ループ");
  // "もし" must match exactly, while the other block words are compared through LooseKey.
  if (word == kIf) return true;
  const std::string& key = base_->words.LooseKey(word);
  return key == kRepeat || key == kIterate || key == kLoop;
}

bool TNuraEngine::RunKeptBlockWord(const TKeptStatement& kept) {
  TNuraBase& b = *base_;
  if (!kept.compileTried) {
    // Only a word that StatementTail runs at once, whatever follows it.
    kept.compileTried = true;
    // Only words without a tail suffix are replayed. A word that is not a block word leaves node
    // null, so every later run returns false.
    if (TailSuffixOf(kept.target) != TTailSuffix::kNone) return false;
    if (IsBlockWord(kept.target)) kept.node = b.words.FindNode(kept.target, true);
  }
  if (!kept.node) return false;
  const char* p = b.cursor.p;
  SkipBlanks(p);
  // A '=' or '&' after the word makes a different statement, which the normal path reads.
  if (*p == '=' || *p == '&') return false;
  b.cursor.p = p;
  const THashNode& node = *kept.node;
  if (IsPlainIfCommand(node)) {
    // もし, kept in every loop that decides: straight to its statement, as
    // the dispatcher would go with nothing to bind.
    static const std::string kIf = SJ("もし");  // the entry may go while the condition runs
    b.implicitSubject = false;
    // The condition kept in the entry is passed along.
    RunIfStatementWith(&kept.condition);
    CheckArgumentsTaken(kIf);
    return true;
  }
  RunWordNode(kept.target, *kept.node);
  return true;
}

void TNuraEngine::ExecutePendingWord() {
  TNuraBase& b = *base_;
  if (b.args.Empty()) return;
  const std::string word = b.args.Pop();
  // When the word is not found, it may be a property of the object below it on the stack;
  // otherwise it is reported as undefined.
  NodePtr node = b.words.FindNode(word, true);
  if (!node) {
    if (!TryPropertyWord(word)) RaiseUndefinedWord(word);
    return;
  }
  RunWordNode(word, *node);
}

void TNuraEngine::RunWordNode(const std::string& word, THashNode& node) {
  ExecuteWord(node);
  // After the word has run, any argument it did not take is an error.
  CheckArgumentsTaken(word);
}

void TNuraEngine::CheckArgumentsTaken(const std::string& word) {
  if (!base_->args.Empty()) RaiseArgumentsLeft(word);
}

// Kept apart from the check, which runs behind every word.
[[gnu::noinline]] void TNuraEngine::RaiseArgumentsLeft(const std::string& word) {
  TNuraBase& b = *base_;
  std::string rest;
  // The leftover items go into the message one per line, and the stack is cleared before throwing
  // so that the next statement starts empty.
  for (const auto& item : b.args.Items()) rest += (rest.empty() ? "" : "\r\n") + item;
  b.args.Clear();
  throw ENura(FormatErrorMessage(
      Quoted(word) + SJ("命令の引数に誤りがあります。引数が多いです。\"") + rest + "\""));
}

void TNuraEngine::ExecuteWord(THashNode& node) {
  switch (node.kind) {
    case kWordCommand:
      DispatchCommand(node);
      return;
    case kWordLabel:
      CallUserFunction(node);
      return;
    case kWordDeclared:
      CallDllWord(node);
      return;
    case kWordVariable:
    case kWordObject:
      // Variables and objects cannot be run; words of other kinds are ignored.
      throw ENura(SyntaxError(node.name, SJ("変数を実行することは出来ません。")));
    default:
      return;
  }
}

bool TNuraEngine::TryPropertyWord(const std::string& word) {
  // The object is the text below the word ("Bの" of "Bの幅"); the property
  // reader consumes it when it knows the property. An empty stack gives no
  // object and nothing is pushed back.
  TNuraBase& b = *base_;
  const bool had = !b.args.Empty();
  const std::string object = b.args.Pop();
  std::string value;
  if (objectHost_->GetObjectProperty(*this, RemoveSuffix(object, SJ("の")), word, value)) {
    SetResult(value, ResultKind());
    return true;
  }
  if (had) b.args.Push(object);
  return false;
}

void TNuraEngine::RaiseUndefinedWord(const std::string& word) {
  TNuraBase& b = *base_;
  std::string text;
  for (const auto& item : b.args.Items()) text += item + ",";
  // The stack items, each followed by a comma, together with the word form the text shown; the
  // stack is cleared.
  text = TrimText(text + word);
  b.args.Clear();
  throw ENura(FormatErrorMessage(
      Quoted(text) + SJ("は未定義の命令です。(;o;)<綴りミスか、命令の引数に注意！")));
}

// ---- assignments ----

NodePtr TNuraEngine::FindAssignTarget(const std::string& name) {
  THash& words = base_->words;
  NodePtr node = words.FindNode(name, false);
  if (node) return node;
  // The second lookup is accepted only for commands, so a variable found that way is not a target.
  node = words.FindNode(name, true);
  return node && node->kind == kWordCommand ? node : nullptr;
}

void TNuraEngine::ExecuteAssignment(const std::string& target) {
  TNuraBase& b = *base_;
  if (!b.args.Empty()) {
    // A stacked item is the owner of an element, which AssignElement handles.
    AssignElement(target);
    return;
  }
  // A literal cannot be assigned to.
  if (!target.empty() && (target[0] == '"' || target[0] == '`')) {
    throw ENura(SyntaxError(target + SJ("の代入文"),
                            SJ("『変数名は、「内容」』のように書いてください。")));
  }
  AssignValueText(target, ReadArgumentText());
}

void TNuraEngine::AssignValueText(const std::string& target, const std::string& text) {
  if (keptForms_ && target.find('#') == std::string::npos) {
    const NodePtr node = FindAssignTarget(target);
    // Appending in place is tried only for plain, unprotected variables. Any other target is
    // expanded and stored.
    if (node && node->kind == kWordVariable && !node->isProtected && AppendInPlace(*node, text)) return;
  }
  StoreAssignedValue(target, ExpandString(text));
}

void TNuraEngine::StoreAssignedValue(const std::string& target, std::string value) {
  // The kind is copied at entry, so the kind stored is the one from before the table and command
  // paths run.
  const std::string kind = resultKind_;
  if (AssignTableElement(target, value)) return;
  NodePtr node = FindAssignTarget(target);
  // A missing target is created as a variable.
  if (!node) node = base_->AddVariable(target, "", "");
  StoreValue(*node, std::move(value), kind);
}

void TNuraEngine::CheckWritable(const THashNode& node) {
  if (node.kind == kWordVariable && node.isProtected)
    throw ENura(FormatErrorMessage(Quoted(node.name) + SJ("は、読取専用です。")));
}

void TNuraEngine::StoreValue(THashNode& node, std::string value, const std::string& kind) {
  static const std::string kWorkFolder = SJ("作業フォルダ");
  switch (node.kind) {
    case kWordCommand: {
      // Of the commands, only the work-folder one, compared after StripOkurigana, accepts a value.
      // The value is pushed as a raw literal argument, and the command is dispatched with
      // lenientBinding on.
      if (node.name != StripOkurigana(kWorkFolder)) {
        throw ENura(FormatErrorMessage(Quoted(node.name) + SJ("は\"システム命令\"で予約語なので代入できません。")));
      }
      base_->args.Push(MakeRawLiteral(value));
      const bool lenient = base_->lenientBinding;
      base_->lenientBinding = true;
      try {
        DispatchCommand(node);
      } catch (...) {
        // lenientBinding is restored on both the throwing path and the normal path.
        base_->lenientBinding = lenient;
        throw;
      }
      base_->lenientBinding = lenient;
      return;
    }
    case kWordVariable:
      CheckWritable(node);
      // Kind "hs" turns the value text into a table; any other kind stores the text and the kind.
      if (kind == "hs") {
        MakeHash(node, value);
      } else {
        node.SetValue(std::move(value));
        node.SetAnnotation(kind);
      }
      return;
    case kWordObject: {
      objectHost_->AssignObjectValue(*this, node, value);
      // After the object takes the value, the word "そ", when it exists, is assigned the object
      // node.
      NodePtr last = base_->words.FindNode(SJ("そ"), false);
      if (last) base_->words.AssignNode(*last, node);
      return;
    }
    case kWordHash:
      if (kind == "hs") {
        MakeHash(node, value);
      } else {
        // A plain assignment to a hash makes it a variable again and drops its table.
        node.kind = kWordVariable;
        node.SetHash(nullptr);
        node.SetValue(std::move(value));
        node.SetAnnotation(kind);
      }
      return;
    default:
      throw ENura(SyntaxError(node.name, SJ("代入出来ません。")));
  }
}

void TNuraEngine::MakeHash(THashNode& node, const std::string& text) {
  static const std::string kHashText = SJ("ハッシュ");
  node.kind = kWordHash;
  node.SetHash(std::make_shared<THash>());
  // The new table is filled from the text, and the value and annotation both become the hash
  // marker text.
  node.Hash()->LoadFromText(text);
  node.SetValue(kHashText);
  node.SetAnnotation(kHashText);
}

NodePtr TNuraEngine::FollowNameChain(NodePtr node) {
  // At most 8 hops: "縦" names itself and A -> B -> A cycles must end.
  for (int hop = 0; hop < 8 && node && node->kind == kWordVariable; ++hop) {
    // For example, when A holds "B" and B holds "A", the hops go A, B, A and so on, and after
    // eight they end at A.
    NodePtr next = base_->words.FindNode(node->Value(), false);
    if (!next || next == node) break;
    node = next;
  }
  return node;
}

void TNuraEngine::AssignElement(const std::string& target) {
  static const std::string kNo = SJ("の");
  static const std::string kHashText = SJ("ハッシュ");
  TNuraBase& b = *base_;
  const std::string stacked = b.args.Pop();
  // The stacked owner must end with "の"; anything else is reported as a malformed object
  // assignment.
  if (!EndsWithText(stacked, kNo)) {
    throw ENura(FormatErrorMessage(
        SJ("\"オブジェクトへの不正な代入(") + stacked + "," + target +
        SJ(")。『オブジェクトの、項目名は、値』の形式で指定してください。\"")));
  }
  std::string name = RemoveSuffix(stacked, kNo);
  NodePtr node = b.words.FindNode(name, false);
  // The name is tried as written, then expanded. An owner found neither way is created as a new
  // hash.
  if (!node) {
    name = ExpandString(name);
    node = b.words.FindNode(name, false);
  }
  if (!node) {
    auto fresh = std::make_unique<THashNode>(name, false, kWordHash, b.runControl.Count(),
                                             kHashText, kHashText, "");
    fresh->SetHash(std::make_shared<THash>());
    node = b.words.AddNode(std::move(fresh));
  }
  // A variable whose value names another word passes the assignment on to that word.
  node = FollowNameChain(node);
  // The value text is read before the writable check, so the cursor is past it even when the check
  // throws.
  const std::string valueText = TrimText(ReadArgumentText());
  CheckWritable(*node);
  switch (node->kind) {
    case kWordVariable: {
      const std::string key = ExpandString(target);
      const std::string value = ExpandString(valueText);
      // A variable takes the element as a "key=value" line in its text.
      SetLineValue(node->MutableValue(), key, value);
      return;
    }
    case kWordObject:
      // The text as written: the property writer evaluates it unless the
      // property takes it as written (event bindings: label names and code).
      objectHost_->SetObjectProperty(*this, *node, target, valueText);
      return;
    case kWordHash: {
      const std::string key = ExpandString(target);
      const std::string value = ExpandString(valueText);
      if (!node->Hash()) node->SetHash(std::make_shared<THash>());
      // A missing element is added, and the value's annotation is the current result kind.
      NodePtr element = node->Hash()->FindNode(key, false);
      if (!element)
        element = node->Hash()->AddNode(THashNode::CreateVariable(key, false, b.runControl.Count(), ""));
      element->SetValue(value);
      element->SetAnnotation(resultKind_);
      return;
    }
    default:
      throw ENura(FormatErrorMessage(Quoted(node->name) + SJ("には代入できません！")));
  }
}

// ---- conditions and switch arms ----

void TNuraEngine::ExecuteConditionStatement() {
  TNuraBase& b = *base_;
  // '?' needs the condition on the stack.
  if (b.args.Empty()) throw ENura(SyntaxError("?", ""));
  std::string text = b.args.Pop();
  std::string value;
  if (ParsePropertyReference(text, value)) text = value;
  const long double result = TextToNumber(EvaluateExpression(text));
  if (!b.cursor.p) return;
  const long double whole = std::trunc(result);
  // The result is truncated first: 0.5 gives 0 and false, while -1.7 gives -1 and true. NaN counts
  // as false.
  b.conditionResult = whole != 0 && !std::isnan(whole) ? 1 : 0;
  const char*& c = b.cursor.p;
  SkipBlanks(c);
  // A line break between '?' and the branch word is passed.
  if (*c == '\r' || *c == '\n') b.line = ReadLineMarker(c);
  SkipBlanks(c);
  static const std::string kWords[] = {SJ("ならば"), SJ("違えば"), SJ("なら"), SJ("でなければ")};
  bool present = false;
  for (const auto& w : kWords)
    if (std::strncmp(c, w.c_str(), w.size()) == 0) present = true;
  // present tells RunIfBlock whether one of the four branch words follows.
  RunIfBlock(present);
}

void TNuraEngine::ExecuteSwitchArm(const std::string& arm) {
  static const std::string kOther = SJ("その他"), kAtLeast = SJ("以上"), kAtMost = SJ("以下");
  TNuraBase& b = *base_;
  TRunControl frame;
  frame.kind = kRunSwitch;
  // The frame is filled before the arm is tested.
  CaptureArgument(frame);
  bool match = false;
  // switchValue holds the sentinel once an arm has matched, so every later arm is skipped.
  if (b.switchValue != kNoSwitchValue) {
    if (arm == kOther) {
      match = true;
    } else if (EndsWithText(arm, kAtLeast)) {
      // "以上" and "以下" compare numbers: switch value "5" matches "3以上" because 5 ≥ 3.
      match = TextToNumber(b.switchValue) >= TextToNumber(ExpandString(RemoveSuffix(arm, kAtLeast)));
    } else if (EndsWithText(arm, kAtMost)) {
      match = TextToNumber(b.switchValue) <= TextToNumber(ExpandString(RemoveSuffix(arm, kAtMost)));
    } else {
      match = ExpandString(arm) == b.switchValue;
    }
  }
  if (!match) return;
  // Clearing the value marks the switch as done before the arm's block is entered.
  b.switchValue = kNoSwitchValue;
  EnterBlock(std::move(frame));
}

// ---- property references ----

bool TNuraEngine::ParsePropertyReference(const std::string& text, std::string& value) {
  static const std::string kNo = SJ("の");
  std::string current = text;
  // A variable whose value names a word is followed at most 8 times.
  for (int hop = 0; hop <= 8; ++hop) {
    const char* p = current.c_str();
    const std::string word = ReadWordAt(p);
    // Without "の", the text is a reference only when it names a word as a whole.
    if (!EndsWithText(word, kNo)) {
      if (!base_->words.FindNode(current, false)) return false;
      value = ExpandString(current);
      return true;
    }
    NodePtr node = base_->words.FindNode(RemoveSuffix(word, kNo), false);
    if (!node) return false;
    if (node->kind == kWordObject || node->kind == kWordHash) {
      value = ExpandString(current);
      return true;
    }
    // A variable passes only when its value names a word, and the text is then rewritten with that
    // name: "Aの幅" with A holding "B" becomes "Bの幅".
    if (node->kind != kWordVariable || !base_->words.FindNode(node->Value(), false)) return false;
    SkipBlanks(p);
    current = node->Value() + kNo + p;
  }
  return false;
}

// ---- numbers and table cells ----

bool TNuraEngine::IsNumberText(const std::string& text) {
  std::string t = TrimText(text);
  // One leading sign is dropped, and IsNumericText judges the rest.
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.erase(0, 1);
  return IsNumericText(t);
}

int32_t TNuraEngine::TextToInt32(const std::string& text) {
  const long double v = TextToNumber(text);
  // Both comparisons fail for NaN, which raises ERangeError. The cast truncates toward zero, so
  // 2147483647.9 gives 2147483647.
  if (!(v > -2147483649.0L && v < 2147483648.0L)) throw ERangeError();
  return static_cast<int32_t>(v);
}

bool TNuraEngine::AssignTableElement(const std::string& target, const std::string& value) {
  static const std::string kWa = SJ("は");
  const size_t first = target.find('#');
  if (first == std::string::npos) return false;
  const std::string name = target.substr(0, first);
  std::string rest = target.substr(first + 1);
  std::string columnKey;
  const size_t second = rest.find('#');
  if (second != std::string::npos) {
    // "T#3#2は" gives name "T", row "3" and column "2"; a trailing "は" is dropped from either key.
    columnKey = RemoveSuffix(rest.substr(second + 1), kWa);
    rest.resize(second);
  }
  const std::string rowText = ExpandString(RemoveSuffix(rest, kWa));
  // A row that is not a whole number returns false, and the caller then stores under the target as
  // written.
  if (!IsNumberText(rowText) || TextToNumber(rowText) != std::trunc(TextToNumber(rowText))) return false;
  const int row = TextToInt32(rowText);
  int column = -1;
  if (!columnKey.empty()) {
    const std::string columnText = ExpandString(columnKey);
    // A column that is not numeric leaves the column at -1.
    if (IsNumberText(columnText)) column = TextToInt32(columnText);
  }
  NodePtr node = base_->words.FindNode(name, false);
  if (!node) node = base_->AddVariable(name, "", "");
  CheckWritable(*node);
  TableCellWriter writer = GetTableCellWriter();
  // Without a table writer, the assignment fails with an error.
  if (!writer) throw ENura(FormatErrorMessage(Quoted(target) + SJ("には代入できません！")));
  writer(node->MutableValue(), row, column, value);
  return true;
}

}  // namespace nura
