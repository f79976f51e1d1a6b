// Expressions read once from their program text and computed many times:
// numbers and literals read in advance, variables resolved to their nodes,
// operators as steps. What an expression reads is compiled when reading it
// depends on nothing but the word table: plain variables, literals (their
// embedded expressions compiled too), numbers, groups, elements of a hash
// by a computed key, cells of a variable read as a table, and calls of
// labels and of the commands that compute a value from their arguments
// (TCommandUse::kValue), their arguments compiled; anything else stays
// with the reading evaluator. A compiled expression is true while the word
// table keeps its shape (the caller keeps it under THash::ShapeGeneration).
//
// An evaluation that meets a case it cannot answer exactly as the reading
// would (a variable that became a hash, a missing element, an error)
// declines. Before any call ran nothing has happened then, and the reading
// evaluator computes the expression with its own errors. Once a call ran,
// the reading evaluator finishes it instead (TOperandHost::Replay): the
// operands computed so far, each a "leaf" the reading reads with one
// ReadOperand, are handed to it as they came, so no call runs twice.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/evaluate.h"
#include "engine/number_format.h"
#include "engine/nura_base.h"

namespace nura {

// True when the kind letter (the last letter of an annotation) says number.
inline bool IsNumberKind(const std::string& kind) { return !kind.empty() && kind.back() == 'e'; }

// The value of a variable as an operand: its text, and its number when its
// kind says number.
TStrNum VariableValue(const std::string& value, const std::string& kind);
// The same of a word's value; a whole number waiting for its text is given
// as its number, the text left unwritten.
TStrNum VariableValue(const THashNode& node);

class TCompiledExpression;

// An operand the reading evaluator reads with one ReadOperand (a literal,
// a number, a word with what it takes: a call's arguments, an element's
// key), as an evaluation that ran code computed it: how deep it stood
// inside other such operands (0: in the expression itself), how many
// bytes of the text it takes from its start (blanks before it aside), and
// its value or what it threw.
struct TLeafRecord {
  uint32_t depth = 0;
  uint32_t length = 0;
  TStrNum value;
  std::exception_ptr error;
};

// What a compiled expression asks of the engine for its calls.
class TOperandHost {
 public:
  virtual ~TOperandHost() = default;
  // The call form's value of calling `node` (a label or a value command)
  // with the values of its arguments.
  virtual TStrNum Call(THashNode& node, std::vector<std::string>&& arguments) = 0;
  // The reading evaluator's value of `expression`'s text, the leaves
  // `done` taken as they came; its errors as the reading raises them.
  virtual TStrNum Replay(const TCompiledExpression& expression, std::vector<TLeafRecord>&& done) = 0;
};

class TCompiledExpression {
 public:
  // How the text is read: as an argument text (ExpandString: operands
  // joined by "&", then the rest as an expression behind the value so
  // far) or as an expression (EvaluateExpression).
  enum class TForm { kArgument, kExpression };

  // Nil when the text holds anything that is not compiled.
  static std::shared_ptr<const TCompiledExpression> Compile(const std::string& text, TForm form,
                                                            const THash& words);

  // Computes the value; false when the reading evaluator must compute it
  // (nothing happened then). An expression with calls needs `host`; when
  // a call ran (`ranCode`, when given, is set then) the value is the
  // host's to the end, and an error the reading would raise is raised.
  bool Evaluate(TStrNum& value, TOperandHost* host = nullptr, bool* ranCode = nullptr) const;
  // The value when it is a whole number of at most 15 digits computed from
  // whole numbers alone (its general format is its plain digits); false
  // when Evaluate must compute it.
  bool EvaluateWhole(int64_t& whole) const {
    if (NestingLevel() + nesting_ > kMaxNestingLevel) return false;
    if (addsWhole_) {
      // "variable + number" (or "-"), the commonest: as the chain computes it.
      int64_t value = 0;
      if (chainVariable_->kind != kWordVariable || !chainVariable_->ReadWhole(value)) return false;
      whole = value + addend_;
      return whole > -kPlainWholeLimit && whole < kPlainWholeLimit;
    }
    return EvaluateWholeSteps(whole);
  }
  // "X & operand & ..." with X the variable `target` itself and X nowhere
  // else but the first operand: appends the operands' texts to X's text;
  // false (nothing done) for any other expression.
  bool AppendTo(THashNode& target) const;

  // The text compiled and how it is read.
  const std::string& Text() const { return text_; }
  TForm Form() const { return form_; }
  // Whether evaluating it may run code (it holds a call).
  bool Calls() const { return calls_; }

  struct TStep {
    enum class TKind : uint8_t {
      kNumber, kText, kVariable, kElement, kBinary, kNegate, kFirst, kCall, kLiteral, kCell
    };
    TKind kind = TKind::kNumber;
    TOperator op = TOperator::kNone;
    // A step that ends a leaf (TLeafRecord): its depth and the bytes it
    // took; `leaf` false for the other steps.
    bool leaf = false;
    uint32_t depth = 0;
    uint32_t length = 0;
    long double number = 0;
    int64_t whole = 0;  // kNumber: the number when it is whole
    std::string text;   // kText: the text; kNumber: its general format
    NodePtr node;  // kVariable: the variable; kElement: the hash; kCall: the callee
    // kCall: the arguments, each read as an argument text; the expression
    // levels the reading has entered when it calls (TNestingLevels).
    // kCell: the keys (nil: an empty one), and in `nesting` a bit for each
    // that is a group. kLiteral: the pieces of a literal with embedded
    // expressions.
    std::vector<std::shared_ptr<const TCompiledExpression>> arguments;
    int nesting = 0;
    // kCall, kLiteral: an argument or a piece holds a call.
    bool nestedCalls = false;
    struct TPiece {
      std::string text;  // as written, or the embedded expression's text
      std::shared_ptr<const TCompiledExpression> expression;  // nil: a plain piece
    };
    std::vector<TPiece> pieces;
  };

 private:
  friend class TExpressionCompiler;
  static constexpr int kMaxNumberDepth = 16;
  // One evaluation of an expression with calls: the host, the leaves
  // computed so far and whether a call ran.
  struct TRun {
    TOperandHost& host;
    const THash& words;
    std::vector<TLeafRecord> leaves;
    uint64_t shape = 0;
    uint32_t depth = 0;  // of the leaves of the expression being run
    bool ranCode = false;
    // The leaves inside others are recorded too: a call may run after
    // them inside the same one.
    bool recording = false;
    // Whether the words the steps hold may no longer be what their names
    // read: a call ran and the table changed its shape.
    bool WordsMoved() const { return ranCode && words.ShapeGeneration() != shape; }
    void Record(const TStep& step, const TStrNum& value);
  };
  // The steps over values, for expressions of texts and for those with
  // calls (`run` non-nil: leaves are recorded, calls made).
  bool RunValues(TStrNum& value, TRun* run) const;
  static bool RunCall(const TStep& step, TStrNum& value, TRun& run);
  static bool RunLiteral(const TStep& step, TStrNum& value, TRun* run);
  static bool RunPieces(const TStep& step, TStrNum& value, TRun* run);
  static bool RunCell(const TStep& step, TStrNum& value);
  // Evaluates a nested expression (an argument, an embedded expression)
  // of the leaf `step` within `run`, or alone without one.
  static bool RunNested(const TCompiledExpression& nested, const TStep& step, TStrNum& value, TRun* run);
  // The pass over numbers alone, for expressions of numbers and variables
  // whose texts matter only as numbers; false when a text is needed.
  // TNumbers gives the kind of number and its arithmetic (whole numbers
  // or extended precision).
  template <class TNumbers>
  bool RunNumbers(typename TNumbers::TNumber& result) const;
  // Its pass over a stack of operands, apart so that a chain needs no room
  // for the stack.
  template <class TNumbers>
  [[gnu::noinline]] bool RunStack(typename TNumbers::TNumber& result) const;
  // The numeric pass of a chain "variable op operand op operand ..." (each
  // operand a number or a variable), which needs no stack.
  template <class TNumbers>
  bool RunChain(typename TNumbers::TNumber& result) const;
  bool EvaluateWholeSteps(int64_t& whole) const;
  // One step of Evaluate on its stack, within `run` when it has calls;
  // false when the reading evaluator must compute the expression.
  static bool Step(const TStep& step, std::vector<TStrNum>& stack, TRun* run);
  // The numeric pass, in whole numbers first.
  bool EvaluateNumbers(TStrNum& value) const;
  std::vector<TStep> steps_;
  std::string text_;
  TForm form_ = TForm::kArgument;
  const THash* words_ = nullptr;
  bool calls_ = false;
  // A call in an element's key: every leaf is recorded (TRun::recording).
  bool recordAll_ = false;
  // The expression levels reading the text enters at most (TNestingGuard).
  int nesting_ = 0;
  bool numeric_ = false;
  bool whole_ = false;  // numeric, with whole numbers and no "^" alone
  // Numeric, a variable then pairs of an operand and an operator, from step
  // chain_ on (0: no chain; 2 when the variable is the first operand of an
  // argument text).
  uint8_t chain_ = 0;
  const THashNode* chainVariable_ = nullptr;  // a chain's variable (held by its step), one load nearer
  // The chain is the variable with a whole number added (subtracted: its
  // negative), in whole numbers.
  bool addsWhole_ = false;
  int64_t addend_ = 0;
  mutable std::vector<TStrNum> stack_;  // reused by evaluations that run no code, which never nest
};

using CompiledExpressionRef = std::shared_ptr<const TCompiledExpression>;

}  // namespace nura
