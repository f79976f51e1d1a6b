// Rounds of loop bodies replayed as they were decided: a body that ran at
// once (a whole-number assignment, a chain of "もし" ending in one, or a
// call run at once) is recorded round by round as the conditions it
// evaluated, the branches they chose and the assignment or call it ended
// with. A later round evaluates the same compiled conditions and, where it
// comes to a branch seen before that started at the same line, does what
// that round did, without reading its text or its caches. Conditions run
// no code, so a round that cannot be replayed has done nothing and runs
// the usual way.
#include "engine/engine.h"

namespace nura {

bool TNuraEngine::KeptRoundsHold(const TKeptBody& body) const {
  const TNuraBase& b = *base_;
  // The debugger's line stops and pending arguments take the usual way.
  return body.rounds && body.roundsShape == b.words.ShapeGeneration() && !b.lineStop && b.args.Empty();
}

bool TNuraEngine::RoundWordsHold(const TRoundStep& step) {
  if (!step.IsDecision()) {
    const THashNode* node = step.target.get();
    return !node || (node->kind == kWordVariable && !node->isProtected);
  }
  if (!IsPlainIfCommand(*step.ifWord)) return false;
  for (const std::unique_ptr<TRoundStep>& branch : step.branch) {
    if (branch && !RoundWordsHold(*branch)) return false;
  }
  return true;
}

template <bool kWordsHold>
TNuraEngine::TCallRun TNuraEngine::ReplayRound(const TRoundStep& first, const char* end) {
  constexpr TCallRun kDeclined = TCallRun::kDeclined;
  TNuraBase& b = *base_;
  const TRoundStep* step = &first;
  while (step->IsDecision()) {
    int64_t whole = 0;
    if ((!kWordsHold && !IsPlainIfCommand(*step->ifWord)) || !step->condition->EvaluateWhole(whole)) return kDeclined;
    step = step->branch[whole == 1 ? 1 : 0].get();
    if (!step) return kDeclined;
  }
  if (step->lineBefore != b.line) return kDeclined;
  if (const TCallAtOnce* call = step->call.call.get()) {
    // The body is the call alone: no decision came before it.
    const char* from = b.cursor.p;
    b.cursor.p = step->call.returnAt;
    const TCallRun run = RunCallAtOnce(*call, *step->call.argument);
    if (run != TCallRun::kDone) {
      if (run == kDeclined) b.cursor.p = from;
      return run;
    }
  } else if (THashNode* node = step->target.get()) {
    if ((!kWordsHold && (node->kind != kWordVariable || node->isProtected)) || !AssignWholeNumber(*step->value, *node)) {
      return kDeclined;
    }
  } else {
    SetResultKind("e");
  }
  if (step->passesIf) {
    b.implicitSubject = false;
    b.conditionResult = -1;
  }
  b.cursor.p = end;
  b.line = step->lineAfter;
  if (step->passesLineEnd) statementStart_ = nullptr;
  return TCallRun::kDone;
}

TNuraEngine::TCallRun TNuraEngine::RunKeptRound(const TKeptBody& body, const char* end) {
  return KeptRoundsHold(body) ? ReplayRound<false>(*body.rounds, end) : TCallRun::kDeclined;
}

void TNuraEngine::KeepRound(const TKeptBody& body, const TRoundRecord& record, int lineBefore) {
  TNuraBase& b = *base_;
  if (!record.ended || record.spoiled) return;
  const uint64_t shape = b.words.ShapeGeneration();
  if (body.roundsShape != shape) {
    body.rounds.reset();
    body.roundsShape = shape;
  }
  std::unique_ptr<TRoundStep>* slot = &body.rounds;
  for (const TRoundRecord::TDecision& decision : record.decisions) {
    if (!*slot) {
      *slot = std::make_unique<TRoundStep>();
      (*slot)->condition = decision.condition;
      (*slot)->ifWord = decision.ifWord;
    } else if ((*slot)->condition != decision.condition || (*slot)->ifWord != decision.ifWord) {
      body.rounds.reset();  // decided otherwise than before: kept afresh
      return;
    }
    slot = &(*slot)->branch[decision.result];
  }
  if (*slot && (*slot)->IsDecision()) {
    body.rounds.reset();
    return;
  }
  if (!*slot) *slot = std::make_unique<TRoundStep>();
  TRoundStep& end = **slot;
  end.target = record.target;
  end.value = record.value;
  end.call = record.call;
  end.passesIf = !record.decisions.empty();
  end.lineBefore = lineBefore;
  end.lineAfter = b.line;
  end.passesLineEnd = statementStart_ == nullptr;
}

bool TNuraEngine::RunCountedRounds() {
  TNuraBase& b = *base_;
  TRunControl* frame = b.runControl.Top();
  if (!frame || (frame->kind != kRunCounted && frame->kind != kRunCountedVar)) return true;
  const TKeptBody* body = keptBodies_.Follow(frame->keptBody, 0);
  if (!body) return true;
  const char* start = frame->block->c_str();
  const char* end = start + frame->block->size();
  // As RestartLoop and RunLoopBodyAtOnce would run each round.
  while (frame->counter < frame->limit && !b.stopFlag && !b.stopRequest && b.cursor.p == end) {
    // Replayed rounds run no code: what they depend on stays as it is
    // until one of them declines.
    if (!KeptRoundsHold(*body) || !RoundWordsHold(*body->rounds)) return true;
    const TRoundStep& first = *body->rounds;
    THashNode* count = CountNode(*frame);
    TCallRun run = TCallRun::kDeclined;
    do {
      ++frame->counter;
      if (count) count->SetWhole(frame->counter);
      run = ReplayRound<true>(first, end);
    } while (run == TCallRun::kDone && frame->counter < frame->limit && !b.stopFlag && !b.stopRequest);
    if (run == TCallRun::kDone) return true;
    if (run == TCallRun::kEntered) return false;  // the statement loop goes on in the label
    // This round, counted already, the usual way.
    b.cursor.p = start;
    if (!RunLoopBodyAtOnce()) return false;
    frame = b.runControl.Top();
  }
  return true;
}

}  // namespace nura
