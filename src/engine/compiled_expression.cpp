// The expression compiler reads a text as the engine's reading evaluator
// would (ExpandString, ReadOperand and the operand reader of expand.cpp)
// and records a step for everything it would compute. Whatever the reading
// would hand to code (calls, "{}" in literals, properties, table cells, words
// that are no variables) makes the compiler decline.
#include "engine/compiled_expression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/command_registry.h"
#include "engine/expression_parser.h"
#include "engine/operand_text.h"
#include "engine/scanners.h"
#include "engine/sjis_text.h"
#include "engine/table_access.h"

namespace nura {

TStrNum VariableValue(const std::string& value, const std::string& kind) {
  if (!IsNumberKind(kind)) return TStrNum::FromText(value);
  // A number whose text the general format gives back: its text is made
  // only when asked for.
  int64_t whole = 0;
  if (ReadGeneralInteger(value, whole)) return TStrNum::FromNumber(static_cast<long double>(whole));
  TStrNum v = TStrNum::FromText(value);
  v.is_number = true;
  v.number = TextNumberValue(value);
  return v;
}

TStrNum VariableValue(const THashNode& node) {
  const std::string& kind = node.Annotation();
  // Only numbers whose text is their general format: the text is made
  // again from the number when it is asked for.
  if (!IsNumberKind(kind)) return TStrNum::FromText(node.Value());
  bool general = false;
  const long double number = node.ReadNumber(general);
  if (general) return TStrNum::FromNumber(number);
  TStrNum v = TStrNum::FromText(node.Value());
  v.is_number = true;
  v.number = number;
  return v;
}

namespace {

// Thrown inside the compiler: the text stays with the reading evaluator.
struct TDecline {};

using TStep = TCompiledExpression::TStep;
using TKind = TStep::TKind;

}  // namespace

class TExpressionCompiler {
 public:
  struct Value {};

  TExpressionCompiler(const THash& words, TCompiledExpression& compiled)
      : words_(words), compiled_(compiled), steps_(compiled.steps_), base_(NestingLevel()) {}

  // As ExpandString reads it.
  void Argument(const std::string& text) {
    const char* p = text.c_str();
    SkipBlanks(p);
    if (*p == '\0') throw TDecline{};  // the empty text leaves the result kind as it was
    if (IsArgumentListText(text)) throw TDecline{};  // kept as written
    Operand(p);
    for (;;) {
      SkipBlanks(p);
      if (*p == '\0') return;
      if (*p == '&' && p[1] != '&') {
        ++p;
        SkipBlanks(p);
        if (*p == '\r' || *p == '\n') throw TDecline{};
        Operand(p);
        Emit(TKind::kBinary, TOperator::kConcat);
        continue;
      }
      if (!std::strchr("%&*+-/<=>^|!", *p)) throw TDecline{};  // a plain text ("5個")
      // The value so far goes on as the first operand of "(" + value + rest + ")".
      Emit(TKind::kFirst);
      const std::string rest = std::string(p) + ")";
      const char* q = rest.c_str();
      const TNestingGuard guard;  // as EvaluateExpressionAfter enters it
      TExpressionParser<TExpressionCompiler> parser(q, *this, Value{});
      parser.Run();
      return;
    }
  }

  // As EvaluateExpression reads it.
  void Expression(const std::string& text) {
    const char* p = text.c_str();
    const TNestingGuard guard;
    TExpressionParser<TExpressionCompiler> parser(p, *this);
    parser.Run();
  }

  // The parser's backend. A literal, a number or a word is a leaf; a group
  // is read as the expression it holds.
  Value Operand(const char*& p) {
    SkipBlanks(p);
    Reached(0);
    const char* start = p;
    const char c = *p;
    if (c == '"' || c == '`') {
      Literal(p);
      Leaf(start, p);
      return {};
    }
    if (c == '(') {
      Expression(ReadParenthesizedGroup(p));
      return {};
    }
    const char* probe = p;
    if (c == '-' && ReadNumberLiteral(probe).empty()) throw TDecline{};
    const std::string number = ReadNumberLiteral(p);
    if (!number.empty()) {
      Emit(TKind::kNumber).number = NumberLiteralValue(number);
      Leaf(start, p);
      return {};
    }
    const std::string word = ReadOperandWord(p);
    if (word.empty()) throw TDecline{};
    Word(word, p);
    Leaf(start, p);
    return {};
  }
  Value Binary(TOperator op, Value, Value) {
    Emit(TKind::kBinary, op);
    return {};
  }
  Value Sign(bool negate, Value) {
    if (negate) Emit(TKind::kNegate);
    return {};
  }

 private:
  // As TOperandReader::Word reads a word.
  void Word(const std::string& word, const char*& p) {
    if (*p == '(') {
      NodePtr callee = words_.FindNode(word, true);
      if (IsCallable(callee)) {
        Call(std::move(callee), p);
        return;
      }
    }
    if (EndsWithNo(word)) {
      // "Hの(key)": an element of a hash by a computed key.
      NodePtr owner = words_.FindNode(word.substr(0, word.size() - SJ("の").size()), false);
      if (!owner) throw TDecline{};
      SkipBlanks(p);
      if (*p != '(') throw TDecline{};
      ++depth_;
      const size_t keyStart = steps_.size();
      Expression(ReadParenthesizedGroup(p));
      --depth_;
      // Its key's leaves stand inside it: a call among them makes every
      // leaf one the reading may have to be given (TRun::Record).
      for (size_t i = keyStart; i < steps_.size(); ++i) {
        if (steps_[i].kind == TKind::kCall) compiled_.recordAll_ = true;
      }
      Emit(TKind::kElement).node = std::move(owner);
      return;
    }
    NodePtr node = words_.FindNode(word, false);
    if (node && *p == '#') {
      Cell(std::move(node), p);
      return;
    }
    if (!node || node->kind != kWordVariable || *p == '(') throw TDecline{};
    Emit(TKind::kVariable).node = std::move(node);
  }

  // "A#row" or "A#row#column" of a variable, as TOperandReader::Indexed
  // reads it: each key a word, expanded, or a group, evaluated, whose
  // value is expanded again (the compiled cell takes only a number there).
  void Cell(NodePtr node, const char*& p) {
    if (node->kind != kWordVariable) throw TDecline{};
    std::vector<CompiledExpressionRef> keys;
    uint8_t groups = 0;
    for (int key = 0; key < 2 && *p == '#'; ++key) {
      ++p;
      SkipBlanks(p);
      CompiledExpressionRef compiled;
      using TForm = TCompiledExpression::TForm;
      if (*p == '(') {
        compiled = TCompiledExpression::Compile(ReadParenthesizedGroup(p), TForm::kExpression, words_);
        groups |= static_cast<uint8_t>(1 << key);
        if (!compiled) throw TDecline{};
      } else if (const std::string word = ReadOperandWord(p); !word.empty()) {
        compiled = TCompiledExpression::Compile(word, TForm::kArgument, words_);
        if (!compiled) throw TDecline{};
      }
      if (compiled && compiled->calls_) throw TDecline{};  // read in another order than computed
      if (compiled) Reached(NestingLevel() - base_ + compiled->nesting_);
      keys.push_back(std::move(compiled));
    }
    TStep& step = Emit(TKind::kCell);
    step.node = std::move(node);
    step.arguments = std::move(keys);
    step.nesting = groups;
  }

  // name(arguments), as the call form reads it: each argument compiled as
  // the argument text it is expanded as.
  void Call(NodePtr callee, const char*& p) {
    const bool value = callee->kind == kWordCommand && IsValueCommand(callee->id);
    if (callee->kind != kWordLabel && !value) throw TDecline{};
    std::string list;
    try {
      list = ScanParenthesized(p);
    } catch (const std::exception&) {
      throw TDecline{};
    }
    const int level = NestingLevel() - base_ + 1;  // inside the call form's own level
    std::vector<CompiledExpressionRef> arguments;
    if (!TrimText(list).empty()) {
      for (const std::string& argument : SplitArgumentList(list)) {
        CompiledExpressionRef compiled =
            TCompiledExpression::Compile(TrimText(argument), TCompiledExpression::TForm::kArgument, words_);
        if (!compiled) throw TDecline{};
        Reached(level + compiled->nesting_);
        arguments.push_back(std::move(compiled));
      }
    }
    Reached(level);
    compiled_.calls_ = true;
    const bool argumentsCall = std::any_of(arguments.begin(), arguments.end(),
                                           [](const CompiledExpressionRef& argument) { return argument->calls_; });
    TStep& step = Emit(TKind::kCall);
    step.node = std::move(callee);
    step.arguments = std::move(arguments);
    step.nesting = level;
    step.nestedCalls = argumentsCall;
  }

  // A literal as ReadStringLiteral reads it, its embedded expressions
  // compiled.
  void Literal(const char*& p) {
    std::vector<TStep::TPiece> pieces;
    const int level = NestingLevel() - base_;
    const std::string rest = ScanStringLiteral(p, [&](const std::string& inner, std::string& out) {
      if (IsEmbeddedKeyOnly(inner)) {
        out += "{" + inner + "}";
        return;
      }
      CompiledExpressionRef compiled =
          TCompiledExpression::Compile(inner, TCompiledExpression::TForm::kExpression, words_);
      if (!compiled) throw TDecline{};
      Reached(level + compiled->nesting_);
      if (compiled->calls_) compiled_.calls_ = true;
      pieces.push_back({std::move(out), nullptr});
      out.clear();
      pieces.push_back({inner, std::move(compiled)});
    });
    if (pieces.empty()) {
      Emit(TKind::kText).text = rest;
      return;
    }
    pieces.push_back({rest, nullptr});
    TStep& step = Emit(TKind::kLiteral);
    step.nestedCalls = std::any_of(pieces.begin(), pieces.end(),
                                   [](const TStep::TPiece& piece) { return piece.expression && piece.expression->calls_; });
    step.pieces = std::move(pieces);
  }

  TStep& Emit(TKind kind, TOperator op = TOperator::kNone) {
    TStep& step = steps_.emplace_back();
    step.kind = kind;
    step.op = op;
    return step;
  }
  // The last step ends the leaf read from `start` to `end`.
  void Leaf(const char* start, const char* end) {
    TStep& step = steps_.back();
    step.leaf = true;
    step.depth = depth_;
    step.length = static_cast<uint32_t>(end - start);
  }
  // The reading stands `extra` levels deeper than the compiler now.
  void Reached(int extra) {
    compiled_.nesting_ = std::max(compiled_.nesting_, NestingLevel() - base_ + extra);
  }

  const THash& words_;
  TCompiledExpression& compiled_;
  std::vector<TStep>& steps_;
  const int base_;  // the level the compiler started at
  uint32_t depth_ = 0;  // leaves the compiler is inside
};

namespace {

// "variable op operand op operand ...", each operand a number or a
// variable: each operator takes the value so far and the operand before
// it. The step where the pairs start, 0 when the steps are no such chain.
uint8_t ChainStart(const std::vector<TStep>& steps) {
  if (steps.size() < 2 || steps[0].kind != TKind::kVariable) return 0;
  const size_t start = steps[1].kind == TKind::kFirst ? 2 : 1;
  if (steps.size() <= start || (steps.size() - start) % 2 != 0) return 0;
  for (size_t i = start; i < steps.size(); i += 2) {
    const TKind operand = steps[i].kind;
    if ((operand != TKind::kNumber && operand != TKind::kVariable) || steps[i + 1].kind != TKind::kBinary) {
      return 0;
    }
  }
  return static_cast<uint8_t>(start);
}

}  // namespace

CompiledExpressionRef TCompiledExpression::Compile(const std::string& text, TForm form, const THash& words) {
  auto compiled = std::make_shared<TCompiledExpression>();
  compiled->text_ = text;
  compiled->form_ = form;
  compiled->words_ = &words;
  TExpressionCompiler compiler(words, *compiled);
  try {
    if (form == TForm::kArgument) {
      compiler.Argument(text);
    } else {
      compiler.Expression(text);
    }
  } catch (const TDecline&) {
    return nullptr;
  } catch (const std::exception&) {
    return nullptr;  // the reading evaluator reports it
  }
  for (const TStep& step : compiled->steps_) {
    if (step.kind == TKind::kCall) compiled->calls_ = true;
  }
  // Numbers alone, not too deep: the numeric pass may answer; with whole
  // numbers and no power, the pass in whole numbers.
  int depth = 0, deepest = 0;
  compiled->numeric_ = true;
  compiled->whole_ = true;
  for (TStep& step : compiled->steps_) {
    if (step.kind == TKind::kText || step.kind == TKind::kElement || step.kind == TKind::kCall ||
        step.kind == TKind::kLiteral || step.kind == TKind::kCell ||
        (step.kind == TKind::kBinary && step.op == TOperator::kConcat)) {
      compiled->numeric_ = false;
    }
    if (step.kind == TKind::kNumber) {
      if (!ReadWholeNumber(step.number, step.whole)) compiled->whole_ = false;
      step.text = FormatGeneral(step.number);
    }
    if (step.kind == TKind::kBinary && step.op == TOperator::kPower) compiled->whole_ = false;
    if (step.kind == TKind::kBinary) --depth;
    if (step.kind == TKind::kNumber || step.kind == TKind::kVariable) deepest = std::max(deepest, ++depth);
  }
  if (deepest > kMaxNumberDepth) compiled->numeric_ = false;
  compiled->whole_ = compiled->whole_ && compiled->numeric_;
  // A variable alone gives its own value, a number only as its kind says:
  // reading its text as a number in extended precision first would be
  // wasted on a text.
  if (compiled->steps_.size() == 1 && compiled->steps_[0].kind == TKind::kVariable) compiled->numeric_ = false;
  compiled->chain_ = compiled->numeric_ ? ChainStart(compiled->steps_) : 0;
  if (compiled->chain_) compiled->chainVariable_ = compiled->steps_[0].node.get();
  const std::vector<TStep>& steps = compiled->steps_;
  const size_t pair = compiled->chain_;
  if (pair && compiled->whole_ && steps.size() == pair + 2 && steps[pair].kind == TKind::kNumber &&
      (steps[pair + 1].op == TOperator::kPlus || steps[pair + 1].op == TOperator::kMinus)) {
    compiled->addsWhole_ = true;
    compiled->addend_ = steps[pair + 1].op == TOperator::kPlus ? steps[pair].whole : -steps[pair].whole;
  }
  return compiled;
}

namespace {

// A value of the numeric pass: the number the value gives to arithmetic,
// and whether the value is a number (else a text that reads as it).
template <class TNumber>
struct TNumberSlot {
  TNumber number;
  bool isNumber;
  // A variable's own text, not yet through an operator, that is not the
  // general format of its number (an empty number, "1.50"): given on as it
  // stands, only its text is exact.
  bool textMatters;
};

// The numbers of the numeric pass in extended precision, as the reading
// evaluator computes: any text is read as a number.
struct TExtendedNumbers {
  using TNumber = long double;
  static TNumber Literal(const TStep& step) { return step.number; }
  // Any text reads as a number; `general`: the text is the general format
  // of that number.
  static bool Read(const THashNode& node, TNumber& number, bool& general) {
    number = node.ReadNumber(general);
    return true;
  }
  static bool Arithmetic(TOperator op, TNumber left, TNumber right, TNumber& result) {
    return ComputeArithmetic(op, left, right, result);
  }
  static bool ReadBack(TNumber& number) { return RoundThroughGeneral(number); }
  static bool TextMatters(const TNumberSlot<TNumber>& slot) { return slot.textMatters; }
};

// The numbers of the numeric pass as whole numbers: only texts in the
// general format of a whole number are read, and only results that stay
// well inside 64 bits are given, where the extended precision (a 64-bit
// mantissa) computes exactly the same. Anything else is left to the pass
// in extended precision.
struct TWholeNumbers {
  using TNumber = int64_t;
  static constexpr int64_t kBound = int64_t{1} << 62;
  static TNumber Literal(const TStep& step) { return step.whole; }
  static bool Read(const THashNode& node, TNumber& number, bool& general) {
    general = true;
    return node.ReadWhole(number);
  }
  static bool Arithmetic(TOperator op, TNumber left, TNumber right, TNumber& result) {
    switch (op) {
      case TOperator::kPlus: result = left + right; break;
      case TOperator::kMinus: result = left - right; break;
      case TOperator::kTimes:
        if (__builtin_mul_overflow(left, right, &result)) return false;
        break;
      case TOperator::kDivide:
        if (right == 0 || Remainder(left, right) != 0) return false;  // not whole
        result = left / right;
        break;
      case TOperator::kRemainder:
        if (right == 0) return false;
        result = Remainder(left, right);  // as fmod: the sign of the dividend
        break;
      default:
        return false;
    }
    return result > -kBound && result < kBound;
  }
  static bool ReadBack(TNumber& number) { return number > -kPlainWholeLimit && number < kPlainWholeLimit; }
  static bool TextMatters(const TNumberSlot<TNumber>&) { return false; }  // read only from general texts

 private:
  // Dividing in 32 bits where both operands allow it is much quicker.
  static TNumber Remainder(TNumber left, TNumber right) {
    if ((static_cast<uint64_t>(left) | static_cast<uint64_t>(right)) <= UINT32_MAX) {
      return static_cast<uint32_t>(left) % static_cast<uint32_t>(right);
    }
    return left % right;
  }
};

// A binary operator of the numeric pass; false when the reading must
// compute it.
template <class TNumbers, class TNumber = typename TNumbers::TNumber>
[[gnu::always_inline]] inline bool Combine(TOperator op, TNumber left, TNumber right, bool rightIsNumber, TNumber& value) {
  if (op == TOperator::kAnd || op == TOperator::kOr) {
    const bool l = left != 0, r = right != 0;
    value = op == TOperator::kAnd ? (l && r ? 1 : 0) : (l || r ? 1 : 0);
    return true;
  }
  if (op >= TOperator::kEqual && op <= TOperator::kGreater) {
    if (!rightIsNumber) return false;  // texts compare as texts
    value = NumbersCompare(op, left, right) ? 1 : 0;
    return true;
  }
  return TNumbers::Arithmetic(op, left, right, value);
}

}  // namespace

template <class TNumbers>
bool TCompiledExpression::RunChain(typename TNumbers::TNumber& result) const {
  using TNumber = typename TNumbers::TNumber;
  const THashNode& node = *chainVariable_;
  TNumber value;
  bool general = true;
  if (node.kind != kWordVariable || !TNumbers::Read(node, value, general)) return false;
  const TStep* step = &steps_[chain_];
  const TStep* const end = steps_.data() + steps_.size();
  for (; step != end; step += 2) {
    if (step[0].kind == TKind::kNumber) {
      if (!Combine<TNumbers>(step[1].op, value, TNumbers::Literal(step[0]), true, value)) return false;
      continue;
    }
    // A variable operand, as the numeric pass reads it.
    const THashNode& operand = *step[0].node;
    TNumber number;
    if (operand.kind != kWordVariable || !TNumbers::Read(operand, number, general)) return false;
    if (!Combine<TNumbers>(step[1].op, value, number, IsNumberKind(operand.Annotation()), value)) return false;
  }
  result = value;
  return true;
}

template <class TNumbers>
bool TCompiledExpression::RunNumbers(typename TNumbers::TNumber& result) const {
  // A variable as the first operand keeps its number in whole numbers,
  // which are read only from texts that read back.
  if (chain_ == 1 || (chain_ == 2 && std::is_same_v<TNumbers, TWholeNumbers>)) return RunChain<TNumbers>(result);
  return RunStack<TNumbers>(result);
}

template <class TNumbers>
bool TCompiledExpression::RunStack(typename TNumbers::TNumber& result) const {
  using TNumber = typename TNumbers::TNumber;
  TNumberSlot<TNumber> stack[kMaxNumberDepth];
  int top = -1;
  for (const TStep& step : steps_) {
    switch (step.kind) {
      case TKind::kNumber:
        stack[++top] = {TNumbers::Literal(step), true, false};
        break;
      case TKind::kVariable: {
        const THashNode& node = *step.node;
        if (node.kind != kWordVariable) return false;
        const bool isNumber = IsNumberKind(node.Annotation());
        TNumber number;
        bool general = true;
        if (!TNumbers::Read(node, number, general)) return false;
        stack[++top] = {number, isNumber, isNumber && !general};
        break;
      }
      case TKind::kBinary: {
        // Fields read and written one by one: copying whole slots would
        // read the 10-byte numbers back in other widths, which stalls.
        const TNumber right = stack[top].number;
        const bool rightIsNumber = stack[top].isNumber;
        TNumberSlot<TNumber>& left = stack[--top];
        TNumber value = 0;
        if (!Combine<TNumbers>(step.op, left.number, right, rightIsNumber, value)) return false;
        left.number = value;
        left.isNumber = true;
        left.textMatters = false;
        break;
      }
      case TKind::kNegate:
        if (!stack[top].isNumber || TNumbers::TextMatters(stack[top])) return false;  // a text gets "-" in front
        stack[top] = {-stack[top].number, true, false};
        break;
      case TKind::kFirst:
        if (TNumbers::TextMatters(stack[top])) return false;
        if (stack[top].isNumber) {
          // As its general format would be read again.
          if (!TNumbers::ReadBack(stack[top].number)) return false;
          if (stack[top].number == 0) stack[top].number = 0;
        }
        break;
      default:
        return false;
    }
  }
  if (top != 0 || !stack[0].isNumber || TNumbers::TextMatters(stack[0])) return false;
  result = stack[0].number;
  return true;
}

bool TCompiledExpression::EvaluateWholeSteps(int64_t& whole) const {
  return whole_ && RunNumbers<TWholeNumbers>(whole) && TWholeNumbers::ReadBack(whole);
}

bool TCompiledExpression::EvaluateNumbers(TStrNum& value) const {
  int64_t whole = 0;
  long double number = 0;
  if (EvaluateWhole(whole)) {
    number = static_cast<long double>(whole);
  } else if (!RunNumbers<TExtendedNumbers>(number)) {
    return false;
  }
  value = TStrNum::FromNumber(number);
  return true;
}

bool TCompiledExpression::Step(const TStep& step, std::vector<TStrNum>& stack, TRun* run) {
  switch (step.kind) {
    case TKind::kNumber:
      stack.push_back(TStrNum::FromNumber(step.number));
      return true;
    case TKind::kText:
      stack.push_back(TStrNum::FromText(step.text));
      return true;
    case TKind::kLiteral:
      return RunLiteral(step, stack.emplace_back(), run);
    case TKind::kVariable:
      if (step.node->kind != kWordVariable || (run && run->WordsMoved())) return false;
      stack.push_back(VariableValue(*step.node));
      return true;
    case TKind::kElement: {
      const THashNode& owner = *step.node;
      const std::string& key = stack.back().Text();
      if (owner.kind != kWordHash || !owner.Hash() || key.empty() || (run && run->WordsMoved())) return false;
      const THashNode* element = owner.Hash()->Find(key, false);
      if (!element) return false;  // the reading tries the key expanded
      stack.back() = VariableValue(*element);
      return true;
    }
    case TKind::kCall:
      return run && RunCall(step, stack.emplace_back(), *run);
    case TKind::kCell:
      return !(run && run->WordsMoved()) && RunCell(step, stack.emplace_back());
    case TKind::kBinary:
      ApplyBinaryInPlace(step.op, stack[stack.size() - 2], stack.back());
      stack.pop_back();
      return true;
    case TKind::kNegate:
      stack.back() = ApplyNegation(stack.back());
      return true;
    case TKind::kFirst: {
      TStrNum& first = stack.back();
      if (!first.is_number) return true;
      if (!RoundThroughGeneral(first.number)) return false;
      first = TStrNum::FromNumber(first.number == 0 ? 0 : first.number);
      return true;
    }
  }
  return false;
}

bool TCompiledExpression::AppendTo(THashNode& target) const {
  if (steps_.size() < 3 || steps_[0].kind != TKind::kVariable || steps_[0].node.get() != &target) return false;
  // The steps behind X run on a stack above it: a "&" whose left side is
  // X adds its right side to what X gets; X anywhere else declines. The
  // steps run no code, so X stays as it is until the end.
  std::vector<TStrNum>& stack = stack_;
  stack.clear();
  std::string tail;
  try {
    for (size_t i = 1; i < steps_.size(); ++i) {
      const TStep& step = steps_[i];
      if (stack.size() == 1 && step.kind == TKind::kBinary) {
        if (step.op != TOperator::kConcat) return false;
        tail += stack.back().Text();
        stack.pop_back();
        continue;
      }
      if (stack.empty() && step.kind != TKind::kNumber && step.kind != TKind::kText && step.kind != TKind::kVariable)
        return false;
      if (!Step(step, stack, nullptr)) return false;
    }
  } catch (const EExpression&) {
    return false;
  }
  if (!stack.empty()) return false;
  target.MutableValue() += tail;
  return true;
}

bool TCompiledExpression::Evaluate(TStrNum& value, TOperandHost* host, bool* ranCode) const {
  // The reading would pass the bound of expression levels on the way.
  if (NestingLevel() + nesting_ > kMaxNestingLevel) return false;
  if (!calls_) {
    if (numeric_ && EvaluateNumbers(value)) return true;
    return RunValues(value, nullptr);
  }
  if (!host) return false;
  TRun run{*host, *words_, {}, words_->ShapeGeneration()};
  run.leaves.reserve(steps_.size());
  run.recording = recordAll_;
  const bool done = RunValues(value, &run);
  if (ranCode) *ranCode = run.ranCode;
  if (done) return true;
  if (!run.ranCode) return false;
  value = host->Replay(*this, std::move(run.leaves));
  return true;
}

void TCompiledExpression::TRun::Record(const TStep& step, const TStrNum& value) {
  // A leaf inside another one is given to the reading only if a call ran
  // before the evaluation stopped inside that one: one read before any
  // call ran, where no call can follow it there, is never given.
  const uint32_t at = depth + step.depth;
  if (at > 0 && !ranCode && !recording) return;
  // The leaves read inside this one are its own: the reading reads them
  // again only if it reads this one.
  while (!leaves.empty() && leaves.back().depth > at) leaves.pop_back();
  leaves.push_back({at, step.length, value, nullptr});
}

bool TCompiledExpression::RunNested(const TCompiledExpression& nested, const TStep& step, TStrNum& value,
                                    TRun* run) {
  if (!run) return nested.Evaluate(value);
  const uint32_t outer = run->depth;
  run->depth = outer + step.depth + 1;
  const bool done = nested.RunValues(value, run);
  run->depth = outer;
  return done;
}

bool TCompiledExpression::RunCall(const TStep& step, TStrNum& value, TRun& run) {
  if (run.WordsMoved()) return false;
  // As the call form: inside its levels, every argument expanded, then the
  // call with their values.
  const TNestingLevels levels(step.nesting);
  std::vector<std::string> arguments;
  arguments.reserve(step.arguments.size());
  const bool recording = run.recording;
  run.recording = recording || step.nestedCalls;
  for (const CompiledExpressionRef& argument : step.arguments) {
    TStrNum result;
    if (!RunNested(*argument, step, result, &run)) return false;
    arguments.push_back(result.TakeText());
  }
  run.recording = recording;
  run.ranCode = true;
  try {
    value = run.host.Call(*step.node, std::move(arguments));
  } catch (...) {
    // The reading raises it where it reads the call, through what it read
    // around it.
    const uint32_t at = run.depth + step.depth;
    while (!run.leaves.empty() && run.leaves.back().depth > at) run.leaves.pop_back();
    run.leaves.push_back({at, step.length, TStrNum(), std::current_exception()});
    return false;
  }
  return true;
}

bool TCompiledExpression::RunLiteral(const TStep& step, TStrNum& value, TRun* run) {
  const bool recording = run && run->recording;
  if (run) run->recording = recording || step.nestedCalls;
  const bool done = RunPieces(step, value, run);
  if (run) run->recording = recording;
  return done;
}

bool TCompiledExpression::RunPieces(const TStep& step, TStrNum& value, TRun* run) {
  std::string text;
  for (const TStep::TPiece& piece : step.pieces) {
    if (!piece.expression) {
      text += piece.text;
      continue;
    }
    TStrNum embedded;
    if (!RunNested(*piece.expression, step, embedded, run)) return false;
    text += EmbeddedValueText(piece.text, embedded);
  }
  value = TStrNum::FromText(std::move(text));
  return true;
}

bool TCompiledExpression::RunCell(const TStep& step, TStrNum& value) {
  const THashNode& node = *step.node;
  if (node.kind != kWordVariable) return false;
  int index[2] = {-1, -1};
  for (size_t key = 0; key < step.arguments.size(); ++key) {
    const TCompiledExpression* compiled = step.arguments[key].get();
    TStrNum text;
    if (compiled && !compiled->Evaluate(text)) return false;
    // A group's value is expanded as an argument text: a number reads as itself.
    if (compiled && (step.nesting & (1 << key)) && !text.is_number) return false;
    // A whole number in range is its digits' index.
    const bool whole = text.is_number && text.number >= 0 && text.number <= 2147483647.0L &&
                       text.number == static_cast<long double>(static_cast<int64_t>(text.number));
    index[key] = !compiled ? -1 : whole ? static_cast<int>(text.number) : TableIndex(text.Text());
  }
  value = TStrNum::FromText(TableCell(node, index[0], index[1], true));
  return true;
}

bool TCompiledExpression::RunValues(TStrNum& value, TRun* run) const {
  // Evaluations that run no code never nest: they share one stack.
  std::vector<TStrNum> own;
  if (run) own.reserve(steps_.size());
  std::vector<TStrNum>& stack = run ? own : stack_;
  stack.clear();
  try {
    for (const TStep& step : steps_) {
      if (!Step(step, stack, run)) return false;
      if (run && step.leaf) run->Record(step, stack.back());
    }
  } catch (const EExpression&) {
    return false;
  }
  if (stack.size() != 1) return false;
  value = std::move(stack.back());
  stack.clear();
  return true;
}

}  // namespace nura
