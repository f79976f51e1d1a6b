// Blocks run at once. A block's text (a loop's body, the block a もし
// chose, a label's statements) is read once into its form (TBlockForm):
// the line ends and the kept statements the statement loop would meet from
// its start. While its statements run where they stand (compiled
// assignments, もし chains, 引数取得, 戻る, calls of labels that run so),
// the block runs from its form, statement after statement, without the
// statement loop. The frame a block inside would open is opened only if
// the statement loop has to take over inside it (TLazyFrame): at the first
// statement that does not run at once, the frames of the blocks around it
// are opened as the statement loop would have opened them, the cursor is
// put on it, and the statement loop goes on from there. A loop's rounds
// run so one after another; a label called, by a statement or in an
// expression, runs so from its frame to its 戻る.
//
// Each statement leaves the line, "それ"'s kind, the statement reported in
// errors and the flags of もし as the statement loop leaves them. What
// runs code (a call in an assignment) runs where no lazy frame waits, the
// cursor where the statement loop has it, so that its errors and the code
// it runs see the frames and positions the statement loop would show.
#include "engine/engine.h"
#include "engine/scanners.h"
#include "engine/sjis_text.h"

namespace nura {
namespace {

using TStep = TBlockForm::TStep;
using TKind = TStep::TKind;

// Blocks inside blocks run at once this deep; deeper ones open their
// frames (a C++ stack of text nesting).
constexpr size_t kMaxLazyFrames = 64;
// A form that stopped at a statement not kept yet is read again, after 1,
// 2, 4 ... stops, this many times: its statements are kept over their
// first runs, and calls of a label run many of them at once.
constexpr uint8_t kMaxRereads = 16;

}  // namespace

const TBlockForm* TNuraEngine::BlockFormAt(const TextRef& text, const char* start, TPositionLink<TBlockForm>* link) {
  TNuraBase& b = *base_;
  // The debugger's line stops see every line; pending arguments belong to
  // a statement being read.
  if (!keptForms_ || b.lineStop || !b.args.Empty() || !text) return nullptr;
  const uint64_t shape = b.words.ShapeGeneration();
  const TBlockForm* form = link ? blockForms_.Follow(*link, shape) : nullptr;
  if (!form) {
    form = blockForms_.Find(text, start, shape);
    if (!form) form = &ReadBlockForm(text, start, 0);
    if (link) *link = blockForms_.LinkTo(form, shape);
  }
  if (form->steps.back().kind == TKind::kStop && form->reads < kMaxRereads &&
      form->stops >= uint32_t{1} << form->reads) {
    // The statement it stopped at may be kept by now.
    form = &ReadBlockForm(text, start, static_cast<uint8_t>(form->reads + 1));
    if (link) *link = blockForms_.LinkTo(form, shape);
  }
  return form;
}

const TBlockForm& TNuraEngine::ReadBlockForm(const TextRef& text, const char* start, uint8_t reads) {
  const uint64_t shape = base_->words.ShapeGeneration();
  const char* const whole = text->c_str();
  TBlockForm form;
  form.reads = reads;
  const char* p = start;
  for (;;) {
    SkipSeparators(p);
    TStep step;
    step.at = p;
    if (*p == '\0') {
      form.steps.push_back(step);
      break;
    }
    if (*p == '\r' || *p == '\n') {
      step.kind = TKind::kLineEnd;
      step.lineEnd = ReadLineEnd(whole, p);
      p = step.end = p + step.lineEnd.markerLength;
      form.steps.push_back(step);
      continue;
    }
    if (*p == ';') {  // a statement of nothing
      ++p;
      continue;
    }
    if (*p == '*') {  // a label's line, passed over whole (literals too)
      while (*p && *p != '\r' && *p != '\n') p = *p == '"' || *p == '`' ? SkipLiteral(p) : p + SjisCharLength(p);
      continue;
    }
    const TKeptStatement* kept = keptStatements_.Find(text, p, shape);
    const char* end = kept ? AtOnceEnd(*kept, text, p) : nullptr;
    if (!end) {
      step.kind = TKind::kStop;
      form.steps.push_back(step);
      break;
    }
    step.kind = TKind::kStatement;
    step.statement = keptStatements_.LinkTo(kept, shape);
    p = step.end = end;
    form.steps.push_back(step);
    if (kept->kind == TKeptStatement::TKind::kCommand && IsPlainKeptCommand(kept->command, CommandId::Return)) {
      // Nothing behind it runs: where it does not return, the statement
      // loop takes over at it.
      step.kind = TKind::kStop;
      form.steps.push_back(step);
      break;
    }
  }
  return *blockForms_.Store(text, start, std::move(form), shape);
}

const char* TNuraEngine::AtOnceEnd(const TKeptStatement& kept, const TextRef& text, const char* at) {
  using TStatement = TKeptStatement::TKind;
  // Assignments and words are compiled on their second run.
  if (!kept.compileTried && kept.kind != TStatement::kCommand) return nullptr;
  switch (kept.kind) {
    case TStatement::kAssignment:
      return AssignableNode(kept) ? at + kept.length : nullptr;
    case TStatement::kElementAssignment:
      return kept.compiled && kept.compiledKey && !kept.compiled->Calls() && !kept.compiledKey->Calls()
                 ? at + kept.length
                 : nullptr;
    case TStatement::kWord: {
      const char* condition = nullptr;
      const TCachedCondition* kept_if = KeptIfCondition(kept, text, at, condition);
      return kept_if ? condition + kept_if->length + kept_if->ifTail->length : nullptr;
    }
    case TStatement::kCommand: {
      const TKeptCommand& command = kept.command;
      const bool atOnce = IsPlainKeptCommand(command, CommandId::TakeArguments) ||
                          IsPlainKeptCommand(command, CommandId::Return) ||
                          (command.endLength && command.callsLabel);
      return atOnce ? at + command.endLength : nullptr;
    }
    case TStatement::kRead:
      return nullptr;
  }
  return nullptr;
}

const TNuraEngine::TCachedCondition* TNuraEngine::KeptIfCondition(const TKeptStatement& kept, const TextRef& text,
                                                                  const char* at, const char*& condition) {
  // As the statement loop reads it: the kept "もし" (RunKeptBlockWord), its
  // condition behind (RunIfStatementWith) with its blocks.
  if (!kept.node || !IsPlainIfCommand(*kept.node)) return nullptr;
  const char* p = at + kept.wordLength;
  SkipBlanks(p);
  if (*p == '=' || *p == '&') return nullptr;
  SkipSeparators(p);
  const uint64_t shape = base_->words.ShapeGeneration();
  const TCachedCondition* cached = conditionCache_.Follow(kept.condition, shape);
  if (!cached) {
    cached = conditionCache_.Find(text, p, shape);
    if (cached) kept.condition = conditionCache_.LinkTo(cached, shape);
  }
  if (!cached || !cached->compiled || !cached->ifTail || cached->compiled->Calls()) return nullptr;
  condition = p;
  return cached;
}

TNuraEngine::TBlockRun TNuraEngine::RunBlockForm(const TBlockForm& form, const TextRef& text, bool heldByBlock) {
  TNuraBase& b = *base_;
  for (const TStep& step : form.steps) {
    switch (step.kind) {
      case TKind::kLineEnd:
        // As EndOfLine passes it with nothing pending.
        b.line = step.lineEnd.markerLine;
        if (!step.lineEnd.continues) statementStart_ = nullptr;
        continue;
      case TKind::kStatement: {
        statementText_ = text.get();
        statementStart_ = step.at;
        const TKeptStatement* kept = keptStatements_.Follow(step.statement, b.words.ShapeGeneration());
        if (!kept) break;
        // The commonest first: a whole number into a variable.
        if (kept->kind == TKeptStatement::TKind::kAssignment && !kept->appendForm) {
          THashNode* node = AssignableNode(*kept);
          if (node && AssignWholeNumber(*kept->compiled, *node)) continue;
        }
        TBlockRun run = TBlockRun::kDone;
        if (!RunStatementAtOnce(*kept, text, step.at, heldByBlock, run)) break;
        if (run != TBlockRun::kDone) return run;
        continue;
      }
      case TKind::kEnd:
        return TBlockRun::kDone;
      case TKind::kStop:
        ++form.stops;
        break;
    }
    OpenLazyFrames(text, step.at);
    return TBlockRun::kStopped;
  }
  return TBlockRun::kDone;
}

bool TNuraEngine::RunStatementAtOnce(const TKeptStatement& kept, const TextRef& text, const char* at,
                                     bool heldByBlock, TBlockRun& blockRun) {
  using TStatement = TKeptStatement::TKind;
  switch (kept.kind) {
    case TStatement::kAssignment:
      // (A whole number was tried first, as RunCompiledAssignment tries it.)
      if (kept.compiled && kept.compiled->Calls()) return RunCalledAssignmentAtOnce(kept, text, at, blockRun);
      return RunCompiledAssignment(kept) == TAssigned::kAtOnce;
    case TStatement::kElementAssignment:
      return RunCompiledElementAssignment(kept);
    case TStatement::kWord:
      return RunIfAtOnce(kept, text, at, heldByBlock, blockRun);
    case TStatement::kCommand:
      return RunCommandAtOnce(kept.command, text, at, blockRun);
    case TStatement::kRead:
      return false;
  }
  return false;
}

bool TNuraEngine::RunIfAtOnce(const TKeptStatement& kept, const TextRef& text, const char* at, bool heldByBlock,
                              TBlockRun& blockRun) {
  TNuraBase& b = *base_;
  const char* condition = nullptr;
  const TCachedCondition* cached = KeptIfCondition(kept, text, at, condition);
  if (!cached) return false;
  // As EvaluateCondition: a whole number is "1" only when it is 1.
  int result = 0;
  int64_t whole = 0;
  if (cached->compiled->EvaluateWhole(whole)) {
    SetResultKind("e");
    result = whole == 1 ? 1 : 0;
  } else {
    TStrNum value;
    if (!cached->compiled->Evaluate(value)) return false;
    SetResultKind(value.is_number ? "e" : "s");
    const bool one = value.is_number && (value.number == 0 || value.number == 1) ? value.number == 1
                                                                                 : TrimText(value.Text()) == "1";
    result = one ? 1 : 0;
  }
  b.implicitSubject = false;
  const TIfTail& tail = *cached->ifTail;
  b.line = tail.lines.Apply(b.line, heldByBlock);
  blockRun = RunIfBlockAtOnce(tail, result, text, condition + cached->length + tail.length);
  return true;
}

TNuraEngine::TBlockRun TNuraEngine::RunIfBlockAtOnce(const TIfTail& tail, int result, const TextRef& text,
                                                     const char* end) {
  base_->conditionResult = -1;
  const TextRef& block = result == 1 ? tail.thenBlock : tail.elseBlock;
  if (!block) return TBlockRun::kDone;
  lazyFrames_.push_back({result == 1 ? kRunIfThen : kRunIfElse, &block, &text, end});
  const TBlockForm* form = lazyFrames_.size() <= kMaxLazyFrames
                               ? BlockFormAt(block, block->c_str(), result == 1 ? &tail.thenForm : &tail.elseForm)
                               : nullptr;
  if (!form) {
    OpenLazyFrames(block, block->c_str());
    return TBlockRun::kStopped;
  }
  const TBlockRun run = RunBlockForm(*form, block, true);
  if (run == TBlockRun::kDone) lazyFrames_.pop_back();
  return run;
}

bool TNuraEngine::RunCalledAssignmentAtOnce(const TKeptStatement& kept, const TextRef& text, const char* at,
                                            TBlockRun& blockRun) {
  TNuraBase& b = *base_;
  // Code runs: the frames and the cursor are the statement loop's.
  if (!AtLevelTop() || b.cursor.text != text) return false;
  const char* end = at + kept.length;
  b.cursor.p = end;
  if (RunCompiledAssignment(kept) == TAssigned::kNot) return false;
  // The code may have stopped the run or the statement loop may have to
  // stop at each line: the statement loop goes on from here.
  if (b.stopFlag || b.stopRequest || b.lineStop || b.cursor.text != text || b.cursor.p != end) {
    if (b.cursor.text == text && b.cursor.p == end) OpenLazyFrames(text, end);
    blockRun = TBlockRun::kStopped;
  }
  return true;
}

bool TNuraEngine::RunCommandAtOnce(const TKeptCommand& command, const TextRef& text, const char* at,
                                   TBlockRun& blockRun) {
  TNuraBase& b = *base_;
  if (IsPlainKeptCommand(command, CommandId::TakeArguments)) {
    // As RunKeptCommandWord runs it: nothing bound, its handler.
    b.implicitSubject = false;
    command.handler(*this, CommandId::TakeArguments);
    return true;
  }
  if (IsPlainKeptCommand(command, CommandId::Return)) return RunReturnAtOnce(command, blockRun);
  // A call of a label with its bound values, as RunKeptCommandWord makes
  // it: where it does not run at once, the statement loop goes on in it.
  const THashNode* node = command.node.get();
  if (!AtLevelTop() || !node || node->kind != kWordLabel || !command.callsLabel || !command.hasBound ||
      b.lenientBinding || b.cursor.text != text) {
    return false;
  }
  b.cursor.p = at + command.endLength;
  b.implicitSubject = command.boundSubject;
  CallKeptLabel(command);
  // Back behind the call, or in the label.
  if (b.cursor.text != text || b.cursor.p != at + command.endLength || b.stopFlag || b.stopRequest || b.lineStop) {
    blockRun = TBlockRun::kStopped;
  }
  return true;
}

bool TNuraEngine::RunReturnAtOnce(const TKeptCommand& command, TBlockRun& blockRun) {
  TNuraBase& b = *base_;
  // As 戻る: the blocks above the call's frame left, the call's frame too.
  TRunControl* top = b.runControl.Top();
  if (!top || (top->kind != kRunCall && top->kind != kRunEvent)) return false;
  b.implicitSubject = command.boundSubject;
  b.inErrorLabel = false;
  lazyFrames_.resize(lazyBase_);
  b.ReturnFrom(*top);
  b.runControl.RemoveTop();
  blockRun = TBlockRun::kReturned;
  return true;
}

bool TNuraEngine::RunLabelAtOnce(const THashNode& label, TBlockRun& run) {
  // Calls nest in C++ here: deep ones go through the statement loop, which
  // also reports frames nesting too deep.
  constexpr int kMaxCallsAtOnce = 48;
  TNuraBase& b = *base_;
  if (callsAtOnce_ >= kMaxCallsAtOnce || b.runControl.Count() > kMaxFrames || !b.cursor.p) return false;
  // The label's text, which its word holds while its statements run.
  const TextRef& text = label.Position().text;
  if (b.cursor.text != text) return false;
  TLabelForm& kept = labelForms_[(reinterpret_cast<uintptr_t>(b.cursor.p) >> 3) % labelForms_.size()];
  if (kept.at != b.cursor.p) kept = {b.cursor.p, {}};
  const TBlockForm* form = BlockFormAt(text, b.cursor.p, &kept.form);
  if (!form) return false;
  const TKeptPin pin(*this);
  ++callsAtOnce_;
  try {
    run = RunBlockForm(*form, text, false);
  } catch (...) {
    --callsAtOnce_;
    throw;
  }
  --callsAtOnce_;
  return true;
}

TNuraEngine::TKeptPin::TKeptPin(TNuraEngine& e) : engine(e) {
  engine.keptStatements_.Pin();
  engine.conditionCache_.Pin();
  engine.blockForms_.Pin();
  engine.blockCache_.Pin();
}

TNuraEngine::TKeptPin::~TKeptPin() {
  engine.keptStatements_.Unpin();
  engine.conditionCache_.Unpin();
  engine.blockForms_.Unpin();
  engine.blockCache_.Unpin();
}

void TNuraEngine::OpenLazyFrames(const TextRef& text, const char* at) {
  TNuraBase& b = *base_;
  // The texts may lie in frames of the stack, which move as frames are
  // pushed: everything is taken out first.
  struct TOpened {
    uint8_t kind;
    TextRef block;
    TextPos end;
  };
  std::vector<TOpened> opened;
  opened.reserve(lazyFrames_.size());
  for (const TLazyFrame& lazy : lazyFrames_) opened.push_back({lazy.kind, *lazy.block, TextPos(*lazy.text, lazy.end)});
  TextRef cursorText = text;
  lazyFrames_.clear();
  for (TOpened& lazy : opened) {
    TRunControl& frame = b.runControl.PushNew();
    frame.kind = lazy.kind;
    frame.block = std::move(lazy.block);
    frame.endPos = std::move(lazy.end);
  }
  b.cursor.text = std::move(cursorText);
  b.cursor.p = at;
}

bool TNuraEngine::RunRoundsAtOnce() {
  TNuraBase& b = *base_;
  // A stop asked for is seen by the statement loop.
  if (b.stopFlag || b.stopRequest) return false;
  TRunControl* frame = b.runControl.Top();
  const TBlockForm* form = BlockFormAt(frame->block, frame->block->c_str(), &frame->body);
  if (!form) return false;
  const TKeptPin pin(*this);
  // The body's text, held apart: a call run at once pushes frames.
  const TextRef body = frame->block;
  // A loop that counts counts its next rounds here, as RestartLoop would
  // (the cursor, which no round run at once reads, is put back at the
  // body's start by the round that stops); its last round's end goes back
  // to RestartLoop, which ends the loop.
  const bool counts = frame->kind == kRunCounted || frame->kind == kRunCountedVar;
  try {
    for (;;) {
      if (RunBlockForm(*form, body, true) != TBlockRun::kDone) return false;
      frame = b.runControl.Top();
      if (!counts || frame->counter >= frame->limit) return true;
      if (b.stopFlag || b.stopRequest) return false;
      CountRound(*frame);
      ++b.roundsBegun;
    }
  } catch (const std::exception& e) {
    // A statement's error, as the statement loop recovers from it.
    RecoverFromStatementError(e, statementStart_);
    return false;
  }
}

}  // namespace nura
