// Rounds of loop bodies replayed as they were decided: a body that ran at
// once (a whole-number assignment, or a chain of "もし" ending in one) is
// recorded round by round as the conditions it evaluated, the branches
// they chose and the assignment it ended with. A later round evaluates the
// same compiled conditions and, where it comes to a branch seen before
// that started at the same line, does what that round did, without
// reading its text or its caches. Conditions run no code, so a round that
// cannot be replayed has done nothing and runs the usual way.
#include "engine/engine.h"

namespace nura {

bool TNuraEngine::KeptRoundsHold(const TKeptBody& body) const {
  const TNuraBase& b = *base_;
  // The debugger's line stops and pending arguments take the usual way.
  return body.rounds && body.roundsShape == b.words.ShapeGeneration() && !b.lineStop && b.args.Empty();
}

bool TNuraEngine::RunKeptRound(const TKeptBody& body, const char* end) {
  return KeptRoundsHold(body) && ReplayRound(*body.rounds, end);
}

bool TNuraEngine::ReplayRound(const TRoundStep& first, const char* end) {
  TNuraBase& b = *base_;
  const TRoundStep* step = &first;
  while (step->IsDecision()) {
    int64_t whole = 0;
    if (!IsPlainIfCommand(*step->ifWord) || !step->condition->EvaluateWhole(whole)) return false;
    step = step->branch[whole == 1 ? 1 : 0].get();
    if (!step) return false;
  }
  if (step->lineBefore != b.line) return false;
  if (THashNode* node = step->target.get()) {
    int64_t whole = 0;
    if (node->kind != kWordVariable || node->isProtected || !step->value->EvaluateWhole(whole)) return false;
    node->SetWhole(whole);
    node->SetAnnotation("e");
  }
  SetResultKind("e");
  if (step->passesIf) {
    b.implicitSubject = false;
    b.conditionResult = -1;
  }
  b.cursor.p = end;
  b.line = step->lineAfter;
  if (step->passesLineEnd) statementStart_ = nullptr;
  return true;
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
    if (!KeptRoundsHold(*body)) return true;
    // Replayed rounds run no code: what they depend on stays as it is
    // until one of them declines.
    const TRoundStep& first = *body->rounds;
    THashNode* count = CountNode(*frame);
    bool replayed = false;
    do {
      ++frame->counter;
      if (count) count->SetWhole(frame->counter);
      replayed = ReplayRound(first, end);
    } while (replayed && frame->counter < frame->limit && !b.stopFlag && !b.stopRequest);
    if (replayed) return true;
    // This round, counted already, the usual way.
    b.cursor.p = start;
    if (!RunLoopBodyAtOnce()) return false;
    frame = b.runControl.Top();
  }
  return true;
}

}  // namespace nura
