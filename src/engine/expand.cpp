// Reading operands and expanding argument texts: the word table meets the
// evaluator here. Variables give their values, commands and labels run,
// "Aの鍵" reads an element of a hash, a variable or an object.
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/compiled_expression.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/evaluate.h"
#include "engine/kept_value.h"
#include "engine/number_format.h"
#include "engine/operand_text.h"
#include "engine/scanners.h"
#include "engine/sjis_text.h"
#include "engine/table_access.h"
#include "platform/sjis.h"

namespace nura {

namespace {

const std::string& NoParticle() {
  static const std::string no = SJ("の");
  return no;
}

// How much of the lent text `lent` a call read: up to the cursor while the
// cursor stands in it; all of it when the call ended the run or took the
// cursor into another text (a block it entered runs the rest from there).
size_t ReadLength(const TextPos& cursor, const TextRef& lent) {
  if (!cursor.p || cursor.text != lent) return lent->size();
  return static_cast<size_t>(cursor.p - lent->c_str());
}

// Runs `body` and turns the evaluator's and scanners' plain errors into
// ENura with the statement's file and line.
template <class F>
auto Formatted(TNuraEngine& engine, F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const ENura&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw ENura(engine.FormatErrorMessage(e.what()));
  }
}

// The value of key `key` in name=value lines; false when no line has it.
bool LineValue(const std::string& lines, const std::string& key, std::string& value) {
  for (const std::string& line : SplitLines(lines)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos && TrimText(line.substr(0, eq)) == key) {
      value = line.substr(eq + 1);
      return true;
    }
  }
  return false;
}

// A backquoted literal and nothing else, with no backquote inside: its
// text is what stands between the quotes (character by character, so that
// a lead byte cannot take the closing quote as its second byte).
bool IsPlainRawText(const std::string& text) {
  if (text.size() < 2 || text.front() != '`' || text.back() != '`') return false;
  const char* p = text.c_str() + 1;
  const char* end = text.c_str() + text.size() - 1;
  while (p < end && *p != '`') p += SjisCharLength(p);
  return p == end;
}

// The value of a call in an expression: its result's text, a number when
// it reads as one.
TStrNum CallValue(std::string result) {
  const bool numeric = IsNumericText(result);
  TStrNum value = TStrNum::FromText(std::move(result));
  if (numeric) {
    value.is_number = true;
    value.number = TextToNumber(value.Text());
  }
  return value;
}

class TOperandReader {
 public:
  explicit TOperandReader(TNuraEngine& engine) : engine_(engine) {}

  TStrNum Word(const std::string& word, const char*& cursor) {
    THash& words = engine_.Base().words;
    if (*cursor == '(') {
      if (IsCallable(words.FindNode(word, true))) return CallForm(word, cursor);
    }
    if (EndsWithNo(word)) {
      const std::string owner = word.substr(0, word.size() - NoParticle().size());
      if (NodePtr node = words.FindNode(owner, false)) {
        // Without a key the phrase is the word's value; a group is a key,
        // also when it gives the empty text (an element, not the whole).
        while (*cursor == ' ' || *cursor == '\t') ++cursor;
        const bool group = *cursor == '(';
        const std::string key = ReadKey(cursor);
        return key.empty() && !group ? Value(node) : Element(node, key);
      }
    }
    NodePtr node = words.FindNode(word, false);
    if (node && *cursor == '#') return Indexed(node, cursor);
    if (node) return Value(node);
    TStrNum element;
    if (SplitElement(word, element)) return element;
    node = words.FindNode(word, true);
    if (IsCallable(node)) return Value(node);
    return TStrNum::FromText(word);
  }

 private:
  // "Aの鍵" written as one word: the owner A is the longest prefix before a
  // "の" that names a word. Only a prefix no longer than the longest word
  // can name one: the "の"s up to there are found in one pass.
  bool SplitElement(const std::string& word, TStrNum& element) {
    const std::string& no = NoParticle();
    const THash& words = engine_.Base().words;
    std::vector<size_t> ends;  // prefixes that a "の" and more follow
    for (size_t i = 0; i + no.size() < word.size() && words.MayHold(std::string_view(word.data(), i), false);
         i += IsSjisLead(static_cast<unsigned char>(word[i])) ? 2 : 1) {
      if (word.compare(i, no.size(), no) == 0) ends.push_back(i);
    }
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
      if (NodePtr owner = words.FindNode(word.substr(0, *end), false)) {
        element = Element(owner, word.substr(*end + no.size()));
        return true;
      }
    }
    return false;
  }

  // "A#row" or "A#row#column": a cell of a variable read as a table, or an
  // element of a hash.
  TStrNum Indexed(const NodePtr& node, const char*& cursor) {
    ++cursor;
    const std::string first = ReadKey(cursor);
    if (node->kind == kWordHash) return HashElement(*node, first);
    if (node->kind != kWordVariable) {
      throw ENura(engine_.FormatErrorMessage(SJ("オブジェクト\"") + node->name +
                                             SJ("\"から、直接値を得ることは出来ません。")));
    }
    int column = -1;
    if (*cursor == '#') {
      ++cursor;
      column = TableIndex(ReadIndex(cursor));
    }
    const int row = TableIndex(first.empty() ? first : engine_.ExpandString(first));
    return TStrNum::FromText(TableCell(*node, row, column, engine_.KeptForms()));
  }

  std::string ReadIndex(const char*& cursor) {
    const std::string key = ReadKey(cursor);
    return key.empty() ? key : engine_.ExpandString(key);
  }

  // The key after "の": a word, or a parenthesised group evaluated.
  std::string ReadKey(const char*& cursor) {
    while (*cursor == ' ' || *cursor == '\t') ++cursor;
    if (*cursor == '(') {
      const std::string inner = ReadParenthesizedGroup(cursor);
      return engine_.EvaluateExpression(inner);
    }
    return ReadOperandWord(cursor);
  }

  TStrNum Value(const NodePtr& node) {
    switch (node->kind) {
      case kWordVariable:
        return Variable(*node);
      case kWordHash:
        return TStrNum::FromText(node->Hash() ? node->Hash()->GetNameValueText() : "");
      case kWordCommand:
      case kWordDeclared:
        return Command(node);
      case kWordLabel:
        return Label(node);
      default: {  // GUI object: its main value
        std::string value;
        if (!engine_.Objects().ReadObjectValue(engine_, *node, value)) value = node->Value();
        return TStrNum::FromText(value);
      }
    }
  }

  // Runs a command for its value; the caller's arguments and "それ" are
  // kept.
  TStrNum Command(const NodePtr& node) {
    TNuraBase& base = engine_.Base();
    NodePtr result = engine_.ResultNode();
    const std::string saved_value = result->Value(), saved_annotation = result->Annotation();
    const std::string saved_kind = engine_.ResultKind();
    const std::vector<std::string> saved_args = base.args.Items();
    base.args.Clear();
    auto restore = [&] {
      base.args.Clear();
      for (const std::string& a : saved_args) base.args.Push(a);
      result = engine_.ResultNode();
      result->SetValue(saved_value);
      result->SetAnnotation(saved_annotation);
      engine_.SetResultKind(saved_kind);
    };
    try {
      if (node->kind == kWordCommand) {
        engine_.DispatchCommand(*node);
      } else {
        engine_.ExecuteWord(*node);
      }
    } catch (...) {
      restore();
      throw;
    }
    const TStrNum value = VariableValue(engine_.ResultNode()->Value(), engine_.ResultKind());
    restore();
    return value;
  }

  // Runs a label as a function in a nested run; its value is "それ".
  TStrNum Label(const NodePtr& node) {
    engine_.SetResult("", "s");
    engine_.RunNested(node->Position(), node->Annotation());
    return VariableValue(engine_.ResultNode()->Value(), engine_.ResultKind());
  }

  // name(arguments). A label or a command that computes a value from its
  // arguments is called with the group read where it stands, the cursor
  // left at the statement (whose line errors name); any other command
  // reads its group at the interpreter's cursor, so the rest of the operand
  // text is lent to it for the call.
  TStrNum CallForm(const std::string& name, const char*& cursor) {
    const TNestingGuard guard;  // calls in the arguments of calls nest
    TNuraBase& base = engine_.Base();
    const NodePtr callee = base.words.FindNode(name, true);
    if (callee->kind == kWordLabel || (callee->kind == kWordCommand && IsValueCommand(callee->id))) {
      std::string result;
      engine_.CallWithList(*callee, ScanParenthesized(cursor), result);
      return CallValue(std::move(result));
    }
    const TextRef text = MakeText(std::string(cursor));
    const TextPos saved = base.cursor;
    base.cursor = TextPos::StartOf(text);
    std::string result;
    try {
      engine_.CallWord(name, result, false);
    } catch (...) {
      base.cursor = saved;
      throw;
    }
    const bool ended = !base.cursor.p;
    cursor += ReadLength(base.cursor, text);
    if (!ended) base.cursor = saved;  // a call that ended the run keeps it ended
    return CallValue(std::move(result));
  }

  TStrNum Element(NodePtr owner, const std::string& key) {
    THash& words = engine_.Base().words;
    if (owner->kind == kWordVariable) {
      NodePtr named = words.FindNode(owner->Value(), false);
      if (named && named != owner) owner = named;
    }
    switch (owner->kind) {
      case kWordVariable:
        return TStrNum::FromText(VariableElement(owner->Value(), key));
      case kWordHash:
        return HashElement(*owner, key);
      case kWordObject: {
        std::string value;
        if (engine_.Objects().GetObjectProperty(engine_, owner->name, key, value)) {
          return TStrNum::FromText(value);
        }
        break;
      }
      default:
        break;
    }
    throw ENura(engine_.FormatErrorMessage(SJ("オブジェクト\"") + owner->name +
                                           SJ("\"から、直接値を得ることは出来ません。")));
  }

  // The key is tried as written, then expanded.
  std::string VariableElement(const std::string& lines, const std::string& key) {
    std::string value;
    if (LineValue(lines, key, value)) return value;
    LineValue(lines, ExpandedKey(key), value);
    return value;
  }

  // A key (a value read from the program's words) expanded for the second
  // look-up. The expansion may read the same element by the same key again
  // (a value that names itself): the nesting guard ends that with an error.
  std::string ExpandedKey(const std::string& key) {
    const TNestingGuard guard;
    return engine_.ExpandString(key);
  }

  TStrNum HashElement(const THashNode& owner, const std::string& key) {
    if (!owner.Hash()) {
      throw ENura(engine_.FormatErrorMessage(
          SJ("作成されていないハッシュ\"") + owner.name +
          SJ("\"が、見つかりました。メモリが足りないか、バグの可能性があります。")));
    }
    NodePtr element = owner.Hash()->FindNode(key, false);
    if (!element) element = owner.Hash()->FindNode(ExpandedKey(key), false);
    if (!element) return TStrNum::FromText("");
    return Variable(*element);
  }

  // A variable's value as an operand: through what it keeps beside its
  // text, unless the kept forms are off.
  TStrNum Variable(const THashNode& node) {
    return engine_.KeptForms() ? VariableValue(node) : VariableValue(node.Value(), node.Annotation());
  }

  TNuraEngine& engine_;
};

}  // namespace

TStrNum TNuraEngine::ReadOperand(const char*& cursor) {
  return Formatted(*this, [&]() -> TStrNum {
    const OperandReader& reader = OperandReaderOf();
    while (*cursor == ' ' || *cursor == '\t') ++cursor;
    const char c = *cursor;
    if (c == '(') return nura::EvaluateExpression(ReadParenthesizedGroup(cursor), reader);
    const char* probe = cursor;
    if (c == '-' && ReadNumberLiteral(probe).empty()) {
      const TNestingGuard guard;  // "-" before "-" before ... nests
      ++cursor;
      const TStrNum v = ReadOperand(cursor);
      return v.is_number ? TStrNum::FromNumber(-v.number) : TStrNum::FromText("-" + v.Text());
    }
    // A leaf: a literal, a number or a word with what it takes.
    TStrNum replayed;
    if (replay_ && TakeReplayedLeaf(replayed, &cursor)) return replayed;
    const TLeafLevel leaf(*this);
    if (c == '"' || c == '`') return TStrNum::FromText(ReadStringLiteral(cursor, reader));
    const std::string number = ReadNumberLiteral(cursor);
    if (!number.empty()) return TStrNum::FromNumber(NumberLiteralValue(number));
    const std::string word = ReadOperandWord(cursor);
    if (word.empty()) {
      throw EExpression(SJ("演算子「") + std::string(1, c) + SJ("」の位置が不正。"));
    }
    return TOperandReader(*this).Word(word, cursor);
  });
}

bool TNuraEngine::TakeReplayedLeaf(TStrNum& value, const char** cursor) {
  TLeafReplay& replay = *replay_;
  if (replay.next >= replay.leaves.size() || replay.leaves[replay.next].depth != leafDepth_) return false;
  TLeafRecord& leaf = replay.leaves[replay.next++];
  if (cursor) *cursor += leaf.length;
  if (leaf.error) std::rethrow_exception(leaf.error);
  value = std::move(leaf.value);
  return true;
}

// The calls of compiled expressions, and the reading of those that a call
// left unfinished.
class TNuraEngine::TCompiledOperands final : public TOperandHost {
 public:
  explicit TCompiledOperands(TNuraEngine& engine) : engine_(engine) {}

  TStrNum Call(THashNode& node, std::vector<std::string>&& arguments) override {
    std::string result;
    engine_.CallWithArguments(node, std::move(arguments), result);
    return CallValue(std::move(result));
  }

  TStrNum Replay(const TCompiledExpression& expression, std::vector<TLeafRecord>&& done) override {
    TLeafReplay replay{std::move(done), 0};
    TLeafReplay* const outer = engine_.replay_;
    const uint32_t outerDepth = engine_.leafDepth_;
    engine_.replay_ = &replay;
    engine_.leafDepth_ = 0;
    const auto restore = [&] {
      engine_.replay_ = outer;
      engine_.leafDepth_ = outerDepth;
    };
    std::string text;
    try {
      text = expression.Form() == TCompiledExpression::TForm::kArgument ? engine_.ExpandString(expression.Text())
                                                                          : engine_.EvaluateExpression(expression.Text());
    } catch (...) {
      restore();
      throw;
    }
    restore();
    TStrNum value = TStrNum::FromText(std::move(text));
    if (engine_.ResultKind() == "e") {
      value.is_number = true;
      value.number = TextNumberValue(value.Text());
    }
    return value;
  }

 private:
  TNuraEngine& engine_;
};

TOperandHost& TNuraEngine::CompiledOperands() {
  if (!compiledOperands_) compiledOperands_ = std::make_unique<TCompiledOperands>(*this);
  return *compiledOperands_;
}

const OperandReader& TNuraEngine::OperandReaderOf() {
  if (!operandReader_) operandReader_ = [this](const char*& c) { return ReadOperand(c); };
  return operandReader_;
}


namespace {

// Moves behind the "&" at `p`, the blanks after it and a line break that
// continues the text on the next line.
void SkipJoin(const char*& p) {
  ++p;
  SkipBlanks(p);
  if (SkipLineBreak(p)) SkipBlanks(p);
}

// The plain variable of `words` whose name is read at `p` (no "の" phrase,
// no call, no element): the node, `p` behind the name; else nil.
const THashNode* ReadPlainVariable(const THash& words, const char*& p) {
  const std::string word = ReadOperandWord(p);
  if (word.empty() || EndsWithNo(word) || *p == '(' || *p == '#') return nullptr;
  const THashNode* node = words.Find(word, false);
  return node && node->kind == kWordVariable ? node : nullptr;
}

// A text that is one number or one plain variable between blanks, as
// ExpandString reads it: the value's text into `out` and whether it is a
// number; for a variable only its node, into `variable`. False for any
// other text.
bool ExpandLoneOperand(const THash& words, const std::string& text, std::string& out, bool& isNumber,
                       const THashNode*& variable) {
  const char* p = text.c_str();
  SkipBlanks(p);
  if (*p == '"' || *p == '`' || *p == '(' || *p == '\0') return false;
  const char* end = p;
  const std::string number = ReadNumberLiteral(end);
  if (!number.empty()) {
    SkipBlanks(end);
    if (*end) return false;
    out = TStrNum::FromNumber(NumberLiteralValue(number)).TakeText();
    isNumber = true;
    return true;
  }
  if (*p == '-') return false;
  const THashNode* node = ReadPlainVariable(words, p);
  if (!node) return false;
  SkipBlanks(p);
  if (*p) return false;
  variable = node;
  return true;
}

}  // namespace

bool TNuraEngine::ExpandLone(const std::string& text, std::string& out, bool& isNumber) {
  if (!keptForms_ || !ReadLone(text, out, isNumber)) return false;
  // The one operand of the text is a leaf.
  TStrNum replayed;
  if (replay_ && TakeReplayedLeaf(replayed, nullptr)) {
    isNumber = replayed.is_number;
    out = replayed.TakeText();
  }
  return true;
}

bool TNuraEngine::ReadLone(const std::string& text, std::string& out, bool& isNumber) {
  TLoneVariable& kept = loneVariable_;
  const uint64_t shape = base_->words.ShapeGeneration();
  const THashNode* variable = nullptr;
  if (kept.node && kept.shape == shape && kept.node->kind == kWordVariable && kept.text == text) {
    variable = kept.node;
  } else {
    if (!ExpandLoneOperand(base_->words, text, out, isNumber, variable)) return false;
    if (!variable) return true;
    kept = {text, variable, shape};
  }
  // A number-marked text is given back as it stands, as VariableValue keeps it.
  out = variable->Value();
  isNumber = IsNumberKind(variable->Annotation());
  return true;
}

const THashNode* TNuraEngine::LoneVariable(const std::string& text) const {
  std::string number;
  bool isNumber = false;
  const THashNode* variable = nullptr;
  ExpandLoneOperand(base_->words, text, number, isNumber, variable);
  return variable;
}

std::string TNuraEngine::ExpandString(const std::string& text) {
  // One named result on every path, built in place.
  std::string result;
  // A raw text alone (what the call form and the kept statements push) is
  // what stands between its backquotes.
  if (keptForms_ && !replay_ && IsPlainRawText(text)) {
    SetResultKind("s");
    result.assign(text, 1, text.size() - 2);
    return result;
  }
  bool loneIsNumber = false;
  if (ExpandLone(text, result, loneIsNumber)) {
    SetResultKind(loneIsNumber ? "e" : "s");
    return result;
  }
  // An argument list stays as written, as the statement reader keeps it.
  if (IsArgumentListText(text)) {
    SetResultKind("s");
    return TrimText(text);
  }
  result = Formatted(*this, [&]() -> std::string {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return "";
    TStrNum value = ReadOperand(p);
    value = ExpandRest(std::move(value), p, text);
    SetResultKind(value.is_number ? "e" : "s");
    return value.TakeText();
  });
  return result;
}

TStrNum TNuraEngine::ExpandRest(TStrNum value, const char* p, const std::string& text) {
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return value;
    if (*p == '&' && p[1] != '&') {
      SkipJoin(p);
      std::string joined = value.TakeText();
      joined += ReadOperand(p).Text();
      value = TStrNum::FromText(std::move(joined));
      continue;
    }
    // No operator follows: the text is a plain text ("5個", "a b").
    if (!std::strchr("%&*+-/<=>^|!", *p)) return TStrNum::FromText(TrimText(text));
    // The value goes on as the first operand of "(" + value + rest + ")",
    // a number as its written form reads back. One whose reading cannot
    // be told without it is written out and read again.
    const OperandReader& reader = OperandReaderOf();
    if (value.is_number && !(keptForms_ && RoundThroughGeneral(value.number))) {
      return nura::EvaluateExpression("(" + FormatGeneral(value.number) + p + ")", reader);
    }
    const std::string rest = std::string(p) + ")";
    const char* q = rest.c_str();
    std::string firstText;
    if (!value.is_number) firstText = MakeRawLiteral(value.Text());
    const long double firstNumber = value.number == 0 ? 0 : value.number;
    if (value.is_number) value = TStrNum::FromNumber(firstNumber);
    return nura::EvaluateExpressionAfter(std::move(value), q, reader, [&] {
      return "(" + (firstText.empty() ? FormatGeneral(firstNumber) : firstText);
    });
  }
}

bool TNuraEngine::AppendInPlace(THashNode& node, const std::string& text, const TCompiledExpression* compiled) {
  if (compiled && compiled->AppendTo(node)) {
    node.SetAnnotation("s");
    SetResultKind("s");
    return true;
  }
  return AppendByReading(node, text);
}

bool TNuraEngine::AppendByReading(THashNode& target, const std::string& assigned) {
  // Only "X & operand & ...", X being the variable itself, read as
  // ExpandString reads it. From the first operand read on the assignment
  // is done here.
  const char* p = assigned.c_str();
  SkipBlanks(p);
  if (std::strchr("\"`(-+$0123456789", *p)) return false;
  if (EndsWithNo(target.name) || ReadOperandWord(p) != target.name || *p == '(' || *p == '#') return false;
  const char* join = p;
  SkipBlanks(join);
  if (*join != '&' || join[1] == '&' || IsArgumentListText(assigned)) return false;
  // Code the operands run may replace the kept statement that holds the
  // text, or the variable: both are held here.
  const NodePtr held = FindAssignTarget(target.name);
  if (held.get() != &target) return false;
  const std::string text = assigned;
  p = text.c_str() + (join - assigned.c_str());
  THash& words = base_->words;
  const uint64_t removals = words.RemovalGeneration();
  std::string tail;
  bool joinsOnly = true;
  // X's text as it was stays at hand while the operands are read: a call
  // among them may change it.
  std::optional<THashNode::TChangeWatch> watch(std::in_place, target);
  Formatted(*this, [&] {
    for (;;) {
      SkipBlanks(p);
      if (*p == '\0') return;
      if (*p != '&' || p[1] == '&') {
        joinsOnly = false;
        return;
      }
      SkipJoin(p);
      tail += ReadOperand(p).Text();
    }
  });
  const bool changed = watch->Changed();
  std::string before = changed ? watch->TextBefore() : std::string();
  watch.reset();
  if (joinsOnly && !changed && words.RemovalGeneration() == removals && target.kind == kWordVariable &&
      !target.isProtected) {
    target.MutableValue() += tail;
    target.SetAnnotation("s");
    SetResultKind("s");
    return true;
  }
  // Anything else goes on as the reading would from the value so far.
  if (!changed) before = target.Value();
  before += tail;
  TStrNum value = TStrNum::FromText(std::move(before));
  if (!joinsOnly) value = Formatted(*this, [&] { return ExpandRest(std::move(value), p, text); });
  SetResultKind(value.is_number ? "e" : "s");
  StoreAssignedValue(target.name, value.TakeText());
  return true;
}

std::string TNuraEngine::EvaluateExpression(const std::string& text) {
  return Formatted(*this, [&]() -> std::string {
    TStrNum value = nura::EvaluateExpression(text, OperandReaderOf());
    SetResultKind(value.is_number ? "e" : "s");
    return value.TakeText();
  });
}

std::string TNuraEngine::ReadConditionText() {
  return Formatted(*this, [&]() -> std::string {
    const char* p = Base().cursor.p;
    if (!p) throw EExpression(SJ("条件分岐の終端文字を認識できませんでした。"));
    std::string text = nura::ReadConditionText(p);
    Base().cursor.p = p;
    return text;
  });
}

std::string TNuraEngine::ReadTranslatedCondition() {
  TNuraBase& b = *base_;
  const char* at = b.cursor.p;
  if (!keptForms_) return TranslateConditionPhrase(ReadConditionText());
  const uint64_t shape = b.words.ShapeGeneration();
  if (const TCachedCondition* cached = at ? conditionCache_.Find(b.cursor.text, at, shape) : nullptr) {
    b.cursor.p = at + cached->length;
    return cached->translated;
  }
  std::string translated = TranslateConditionPhrase(ReadConditionText());
  if (b.cursor.p) {
    TCachedCondition entry;
    entry.translated = translated;
    entry.length = static_cast<size_t>(b.cursor.p - at);
    conditionCache_.Store(b.cursor.text, at, std::move(entry), shape);
  }
  return translated;
}

bool TNuraEngine::EvaluateCondition(const TCachedCondition** kept, TPositionLink<TCachedCondition>* link) {
  TNuraBase& b = *base_;
  const char* at = b.cursor.p;
  if (!at || !keptForms_) return EvaluateConditionText();
  const uint64_t shape = b.words.ShapeGeneration();
  const TCachedCondition* cached = link ? conditionCache_.Follow(*link, shape) : nullptr;
  if (!cached) {
    cached = conditionCache_.Find(b.cursor.text, at, shape);
    if (!cached) return EvaluateConditionText();
    if (link) *link = conditionCache_.LinkTo(cached, shape);
  }
  b.cursor.p = at + cached->length;
  if (!cached->compileTried) {
    cached->compileTried = true;
    cached->compiled =
        TCompiledExpression::Compile(cached->translated, TCompiledExpression::TForm::kExpression, b.words);
  }
  // A whole number is "1" only when it is 1.
  int64_t whole = 0;
  if (cached->compiled && cached->compiled->EvaluateWhole(whole)) {
    SetResultKind("e");
    *kept = cached;
    return whole == 1;
  }
  return EvaluateKeptCondition(*cached, kept);
}

bool TNuraEngine::EvaluateConditionText() {
  return TrimText(EvaluateExpression(ReadTranslatedCondition())) == "1";
}

bool TNuraEngine::EvaluateKeptCondition(const TCachedCondition& cached, const TCachedCondition** kept) {
  TStrNum value;
  bool ranCode = false;
  const CompiledExpressionRef compiled = cached.compiled;  // the entry may go while a call runs
  if (!compiled || !compiled->Evaluate(value, &CompiledOperands(), &ranCode)) {
    const std::string translated = cached.translated;  // the entry may go while it runs
    return TrimText(EvaluateExpression(translated)) == "1";
  }
  SetResultKind(value.is_number ? "e" : "s");
  // Code that ran may have changed what the statement keeps: its blocks
  // are read as the reading reads them.
  if (!ranCode) *kept = &cached;
  // A comparison gives 1 or 0: no text needed for those.
  if (value.is_number && (value.number == 0 || value.number == 1)) return value.number == 1;
  return TrimText(value.Text()) == "1";
}

std::string TNuraEngine::TranslateConditionPhrase(const std::string& text) {
  return Formatted(*this, [&]() -> std::string {
    const WordPredicate is_word = [this](const std::string& w) {
      return Base().words.FindNode(w, false) != nullptr;
    };
    return nura::TranslateConditionPhrase(text, is_word);
  });
}

}  // namespace nura
