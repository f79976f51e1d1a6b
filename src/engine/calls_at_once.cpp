// Calls of a label run at once. A kept call ("回数を加算") of a label that
// begins with a plain 引数取得 of the one value the call gives runs the
// statements behind it that run no code and raise no error (whole-number
// assignments, each ending its line) where it stands; when they come to a
// plain 戻る the call is over without its frame ever opened. Nothing those
// statements do reads the frame, and "それ", the lines, the statement
// reported in errors and the cursor end as the statement steps would leave
// them. Anything else enters the label where the statements stopped, as
// the call would have come there.
#include "engine/command_ids.h"
#include "engine/engine.h"
#include "engine/scanners.h"
#include "engine/sjis_text.h"

namespace nura {

bool TNuraEngine::IsPlainKeptCommand(const TKeptCommand& command, CommandId id) {
  const THashNode* node = command.node.get();
  return node && node->kind == kWordCommand && node->id == IdNumber(id) && command.endLength &&
         command.items.size() == 1 && command.hasBound && command.handler && command.bound.empty();
}

const TNuraEngine::TKeptCommand* TNuraEngine::KeptTakingStatement(const TKeptCommand& call, const char*& at) const {
  const TNuraBase& b = *base_;
  const TextPos& label = call.node->Position();
  if (!call.labelLineEnd || !label.text) return nullptr;
  // Where the statement step would look for the first statement.
  at = label.p + call.labelLineEnd->markerLength;
  SkipSeparators(at);
  const TKeptStatement* first = keptStatements_.Find(label.text, at, b.words.ShapeGeneration());
  if (!first || first->kind != TKeptStatement::TKind::kCommand) return nullptr;
  const TKeptCommand& taking = first->command;
  return IsPlainKeptCommand(taking, CommandId::TakeArguments) ? &taking : nullptr;
}

const TCallAtOnce* TNuraEngine::CallAtOnceOf(const TKeptCommand& kept) {
  // The label's statements are kept as they first run: a call that does
  // not come to 戻る yet is looked at again on its next few calls.
  constexpr uint8_t kMaxTries = 4;
  const uint64_t shape = base_->words.ShapeGeneration();
  const TCallAtOnce* call = kept.atOnce.get();
  const bool current = call && call->shape == shape;
  if (!current || (!call->returns && call->tries < kMaxTries)) {
    kept.atOnce = KeepCallAtOnce(kept, current ? call->tries + 1 : 1);
    call = kept.atOnce.get();
  }
  return call->label ? call : nullptr;
}

std::shared_ptr<const TCallAtOnce> TNuraEngine::KeepCallAtOnce(const TKeptCommand& kept, uint8_t tries) {
  using TKind = TKeptStatement::TKind;
  auto call = std::make_shared<TCallAtOnce>();
  call->shape = base_->words.ShapeGeneration();
  call->tries = tries;
  const char* at = nullptr;
  const TKeptCommand* taking = KeptTakingStatement(kept, at);
  if (!taking || !at[taking->endLength]) return call;
  const TextRef& text = kept.node->Position().text;
  call->label = kept.node;
  call->takingSubject = taking->boundSubject;
  call->takingLine = taking->lineEnd.markerLine;
  // Each statement where the statement step finds it, behind the line end
  // of the one before.
  const char* p = at + taking->endLength + taking->lineEnd.markerLength;
  for (;;) {
    call->next = p;
    const char* q = p;
    SkipSeparators(q);
    const TKeptStatement* statement = keptStatements_.Find(text, q, call->shape);
    if (!statement) break;
    if (statement->kind == TKind::kCommand) {
      const TKeptCommand& command = statement->command;
      call->returns = IsPlainKeptCommand(command, CommandId::Return);
      call->returnSubject = command.boundSubject;
      call->returnAt = p;
      break;
    }
    // A whole-number assignment that ends its line (RunCompiledAssignment).
    if (statement->kind != TKind::kAssignment || !statement->compileTried || !AssignableNode(*statement) ||
        statement->appendForm || !statement->lineEnd) {
      break;
    }
    const TKeptLineEnd& lineEnd = *statement->lineEnd;
    call->steps.push_back({statement->node, statement->compiled, p, lineEnd.end.markerLine});
    p = q + lineEnd.offset + lineEnd.end.markerLength;
  }
  return call;
}

TNuraEngine::TCallRun TNuraEngine::RunCallAtOnce(const TCallAtOnce& call, const THashNode& argument,
                                                  const char*& enterAt, int& callerLine) {
  // Anything that could make the steps differ (values left by an earlier
  // call, the debugger stepping lines, lenient binding, nesting too deep, a
  // stop asked for, another table) takes the usual road.
  TNuraBase& b = *base_;
  if (!b.secondStack.Empty() || b.lineStop || b.lenientBinding || b.stopFlag || b.stopRequest ||
      b.runControl.Count() >= kMaxFrames || call.shape != b.words.ShapeGeneration() ||
      argument.kind != kWordVariable) {
    return TCallRun::kDeclined;
  }
  // A whole number (a count, mostly) goes over as its number, its digits
  // made only when they are read; another value must have nothing to trim.
  int64_t whole = 0;
  const bool isWhole = argument.ReadWhole(whole) && TKeptNumber::FitsPending(whole);
  if (!isWhole && HasOuterBlank(argument.Value())) return TCallRun::kDeclined;
  // 引数取得, as it binds and puts the value into "それ".
  if (isWhole) {
    THashNode& result = *ResultNode();
    result.SetWhole(whole);
    result.SetAnnotation("s");
    SetResultKind("s");
  } else {
    const TKeptNumber number = argument.KeptNumber();
    SetResult(argument.Value(), "s");
    ResultNode()->KeepNumber(number);
  }
  b.implicitSubject = call.takingSubject;
  callerLine = b.line;  // where the call goes back to
  b.line = call.takingLine;
  statementStart_ = nullptr;
  for (const TCallAtOnce::TStep& step : call.steps) {
    THashNode& node = *step.target;
    if (node.kind != kWordVariable || node.isProtected || !AssignWholeNumber(*step.value, node)) {
      enterAt = step.at;
      return TCallRun::kEntered;
    }
    b.line = step.lineAfter;
  }
  if (!call.returns) {
    enterAt = call.next;
    return TCallRun::kEntered;
  }
  // 戻る, run as its statement: the last statement the label ran.
  b.implicitSubject = call.returnSubject;
  b.inErrorLabel = false;
  statementText_ = call.label->Position().text.get();
  statementStart_ = call.returnAt;
  b.line = callerLine;
  return TCallRun::kDone;
}

bool TNuraEngine::RunCallAtOnceIn(const TKeptCommand& command, const TextRef& text, const char* at,
                                  TBlockRun& blockRun) {
  // As RunKeptCommandWord calls a label with one plain variable.
  const THashNode* node = command.node.get();
  if (!node || node->kind != kWordLabel || !command.callsLabel || !command.hasBound || base_->lenientBinding ||
      node->Pattern().empty() || command.boundVariables.size() != 1 || !command.boundVariables[0] ||
      !command.endLength) {
    return false;
  }
  const TCallAtOnce* call = CallAtOnceOf(command);
  if (!call) return false;
  const char* enterAt = nullptr;
  int callerLine = 0;
  switch (RunCallAtOnce(*call, *command.boundVariables[0], enterAt, callerLine)) {
    case TCallRun::kDeclined:
      return false;
    case TCallRun::kDone:
      blockRun = TBlockRun::kDone;
      return true;
    case TCallRun::kEntered:
      // The label goes on where the statements stopped: its frame returns
      // behind the call.
      OpenLazyFrames(text, at + command.endLength);
      EnterCallAt(*call, enterAt, callerLine);
      blockRun = TBlockRun::kStopped;
      return true;
  }
  return false;
}

void TNuraEngine::EnterCallAt(const TCallAtOnce& call, const char* at, int callerLine) {
  EnterLabel(*call.label);
  base_->runControl.Top()->savedLine = callerLine;
  base_->cursor.p = at;
}

}  // namespace nura
