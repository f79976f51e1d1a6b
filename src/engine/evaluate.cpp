/*
 * Evaluates expressions into TStrNum values, which hold a number or a text and make a number's
 * text only when it is asked for. ReadExpressionToken splits operators by the spelling table.
 * TExpressionParser drives TEvaluatingBackend, which reads operands through the caller's reader
 * and applies each operator at once through ApplyBinaryInPlace and ApplyNegation. Every evaluation
 * and nested group counts against a per-thread nesting level. Any exception raised while parsing
 * is rethrown as EExpression carrying the cause and the expression's line.
 */
#include "engine/evaluate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/expression_parser.h"
#include "engine/number_format.h"
#include "engine/sjis_text.h"
#include "platform/sjis.h"

namespace nura {

// No text yet: Text() makes it from the number on first request.
TStrNum TStrNum::FromNumber(long double value) {
  TStrNum v;
  v.number = value;
  v.is_number = true;
  v.has_text_ = false;
  return v;
}

// The value stays a text with number 0, so AsNumber reads the text each time it is asked.
TStrNum TStrNum::FromText(std::string text) {
  TStrNum v;
  v.text_ = std::move(text);
  return v;
}

// The text is cached in mutable members, so a const value formats its number only once.
const std::string& TStrNum::Text() const {
  if (!has_text_) {
    text_ = FormatGeneral(number);
    has_text_ = true;
  }
  return text_;
}

// Unlike Text(), nothing is cached here: a number is formatted straight into the caller's buffer.
void TStrNum::WriteText(std::string& out) const {
  if (has_text_) {
    out = text_;
  } else {
    FormatGeneralTo(number, out);
  }
}

// Text() runs first so a number has text to move. Afterwards text_ is moved-from while still
// marked present, so this is only for values that are about to be replaced.
std::string TStrNum::TakeText() {
  Text();
  return std::move(text_);
}

long double TStrNum::AsNumber() const {
  return is_number ? number : TextNumberValue(text_);
}

namespace {
}  // namespace

// Each thread counts its own levels, so evaluations on different threads do not share the limit.
__thread int nestingLevel = 0;

// The counter is raised before the check and lowered again before throwing, because no destructor
// runs for a constructor that throws. For example, at 200 a new guard reaches 201, drops back to
// 200 and throws.
TNestingGuard::TNestingGuard() {
  if (++nestingLevel > kMaxNestingLevel) {
    --nestingLevel;
    throw EExpression(SJ("計算式の入れ子が深すぎます。"));
  }
}

TNestingGuard::~TNestingGuard() { --nestingLevel; }

// Unlike TNestingGuard, no limit is checked here.
TNestingLevels::TNestingLevels(int levels) : levels_(levels) { nestingLevel += levels; }

TNestingLevels::~TNestingLevels() { nestingLevel -= levels_; }

namespace {

using Op = TOperator;

// strchr would match the string's terminating NUL, so NUL is excluded first.
bool IsOperatorChar(char c) { return c != '\0' && std::strchr("%&*+-/<=>^|()!", c) != nullptr; }

struct TOperatorSpelling {
  char text[3];
  Op op;
};

// Two-character operators first: the longest spelling wins.
constexpr TOperatorSpelling kSpellings[] = {
    {"&&", Op::kAnd},          {"||", Op::kOr},           {"==", Op::kEqualEqual},
    {"!=", Op::kNotEqual},     {"<>", Op::kLessGreater},  {"><", Op::kGreaterLess},
    {">=", Op::kGreaterEqual}, {"=>", Op::kEqualGreater}, {"<=", Op::kLessEqual},
    {"=<", Op::kEqualLess},    {"=", Op::kEqual},         {"<", Op::kLess},
    {">", Op::kGreater},       {"+", Op::kPlus},          {"-", Op::kMinus},
    {"&", Op::kConcat},        {"*", Op::kTimes},         {"/", Op::kDivide},
    {"%", Op::kRemainder},     {"^", Op::kPower},         {"(", Op::kOpen},
    {")", Op::kClose},         {"!", Op::kBang},          {"|", Op::kBar},
};

// A finite result or the error: no infinity or NaN leaves the evaluator.
TStrNum CheckedNumber(long double value) {
  if (!std::isfinite(value)) throw EExpression(SJ("プログラムで不正な操作がありました。"));
  return TStrNum::FromNumber(value);
}

long double Arithmetic(Op op, long double l, long double r) {
  // Testing before the switch means neither / nor fmod ever sees a zero divisor, and a negative
  // zero counts as zero too.
  if ((op == Op::kDivide || op == Op::kRemainder) && r == 0) {
    throw EExpression(SJ("0で割ることはできません。"));
  }
  switch (op) {
    case Op::kPlus: return l + r;
    case Op::kMinus: return l - r;
    case Op::kTimes: return l * r;
    case Op::kDivide: return l / r;
    case Op::kRemainder: return std::fmod(l, r);
    // Power is the fallback for any other operator. A result such as pow(-8, 0.5) is NaN, which
    // CheckedNumber then rejects.
    default: return std::pow(l, r);  // "^"
  }
}

// The right operand picks the mode. A numeric right operand compares the left as a number, so 10
// against 9 gives 1. A text on the right compares both texts, so "10" against "9" gives -1.
int CompareValues(const TStrNum& l, const TStrNum& r) {
  if (r.is_number) {
    const long double a = l.AsNumber();
    return a < r.number ? -1 : (a > r.number ? 1 : 0);
  }
  const int c = l.Text().compare(r.Text());  // std::string compares bytes unsigned
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The evaluator's backend of the parser: operands come from the reader and
// every operator computes at once.
struct TEvaluatingBackend {
  using Value = TStrNum;
  // The backend holds only a reference, so it must not outlive the reader it was given; each
  // evaluation creates it within the call.
  const OperandReader& reader;
  Value Operand(const char*& cursor) { return reader(cursor); }
  // The left value arrives by value and is changed in place, so a concatenation extends the left
  // operand's own text buffer.
  Value Binary(Op op, Value left, Value right) {
    ApplyBinaryInPlace(op, left, right);
    return left;
  }
  Value Sign(bool negate, Value value) { return negate ? ApplyNegation(value) : value; }
};

std::string LineFrom(const char* start) {
  const char* end = start;
  while (*end != '\0' && *end != '\r' && *end != '\n') ++end;
  return std::string(start, end);
}

}  // namespace

void ApplyBinaryInPlace(TOperator op, TStrNum& left, const TStrNum& right) {
  switch (op) {
    // Both operands are already evaluated, so && and || do not short-circuit here; the result is
    // always 1 or 0.
    case Op::kAnd: left = TStrNum::FromNumber(left.IsTrue() && right.IsTrue() ? 1 : 0); return;
    case Op::kOr: left = TStrNum::FromNumber(left.IsTrue() || right.IsTrue() ? 1 : 0); return;
    case Op::kConcat: {
      // The left text is moved out rather than copied, so "ab" & 3 becomes "ab3" by appending to
      // "ab".
      std::string text = left.TakeText();
      text += right.Text();
      left = TStrNum::FromText(std::move(text));
      return;
    }
    case Op::kPlus:
    case Op::kMinus:
    case Op::kTimes:
    case Op::kDivide:
    case Op::kRemainder:
    case Op::kPower: left = CheckedNumber(Arithmetic(op, left.AsNumber(), right.AsNumber())); return;
    // Every remaining operator is a comparison, decided from the -1, 0 or 1 that CompareValues
    // gives.
    default: left = TStrNum::FromNumber(ComparisonHolds(op, CompareValues(left, right)) ? 1 : 0); return;
  }
}

long double ApplyArithmetic(TOperator op, long double left, long double right) {
  return CheckedNumber(Arithmetic(op, left, right)).number;
}

// This reports failure instead of throwing: 1/0 returns false and leaves `result` untouched, while
// an infinite or NaN result returns false after being stored.
bool ComputeArithmetic(TOperator op, long double left, long double right, long double& result) {
  if ((op == Op::kDivide || op == Op::kRemainder) && right == 0) return false;
  result = Arithmetic(op, left, right);
  return std::isfinite(result);
}

// A text is negated by prefixing "-", so "abc" gives "-abc", not a number.
TStrNum ApplyNegation(const TStrNum& value) {
  if (value.is_number) return TStrNum::FromNumber(-value.number);
  return TStrNum::FromText("-" + value.Text());
}

const char* OperatorText(TOperator op) {
  for (const auto& spelling : kSpellings) {
    if (spelling.op == op) return spelling.text;
  }
  // Reached for kNone, which has no spelling.
  return "";
}

TExpressionToken ReadExpressionToken(const char*& cursor) {
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  TExpressionToken token;
  const char c = *cursor;
  if (c == '\0' || c == '\r' || c == '\n') return token;  // kEnd
  if (!IsOperatorChar(c)) {
    token.kind = TTokenClass::kOperand;
    return token;
  }
  token.kind = TTokenClass::kOperator;
  // Because the table lists the two-character spellings first, "<>" matches as one operator and is
  // not read as "<" followed by ">".
  for (const auto& spelling : kSpellings) {
    if (cursor[0] != spelling.text[0]) continue;
    if (spelling.text[1] != '\0' && cursor[1] != spelling.text[1]) continue;
    token.op = spelling.op;
    cursor += spelling.text[1] != '\0' ? 2 : 1;
    return token;
  }
  return token;  // not reached: every operator character has a spelling
}

TStrNum EvaluateExpression(const char*& cursor, const OperandReader& read_operand) {
  const char* start = cursor;
  try {
    // The guard sits inside the try, so hitting the nesting limit is also wrapped, together with
    // any error from nested evaluations.
    const TNestingGuard guard;
    TEvaluatingBackend backend{read_operand};
    TExpressionParser<TEvaluatingBackend> parser(cursor, backend);
    return parser.Run();
  } catch (const std::exception& e) {
    // On error the cursor may already have moved, so the message quotes the line from the saved
    // start.
    throw EExpression(SJ("計算式に誤りがあります。") + e.what() + LineFrom(start));
  }
}

// The local cursor is dropped, so the caller learns nothing about unread text after the
// expression.
TStrNum EvaluateExpression(const std::string& text, const OperandReader& read_operand) {
  const char* cursor = text.c_str();
  return EvaluateExpression(cursor, read_operand);
}

TStrNum EvaluateExpressionAfter(TStrNum first, const char*& cursor, const OperandReader& read_operand,
                                const std::function<std::string()>& firstText) {
  const char* start = cursor;
  try {
    const TNestingGuard guard;
    TEvaluatingBackend backend{read_operand};
    TExpressionParser<TEvaluatingBackend> parser(cursor, backend, std::move(first));
    return parser.Run();
  } catch (const std::exception& e) {
    // firstText is called only on failure, so the first operand's text is built only when a
    // message needs it.
    throw EExpression(SJ("計算式に誤りがあります。") + e.what() + firstText() + LineFrom(start));
  }
}

}  // namespace nura
