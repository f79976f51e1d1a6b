/*
 * Keeps the interpreter's words, each holding its value as text plus an optional kept form beside
 * it (a whole number, a fraction or a text form), so numeric reads and writes can skip reparsing
 * or rewriting the digits. Words come from a slab pool and live in a table that offers exact
 * look-ups and loose ones that drop okurigana, with caches for the loose look-ups. The table bumps
 * pattern, removal and shape generation counters on every change that could stale those caches or
 * the state's cached system words. The string stacks, the run-control stack with its nested levels
 * and the object list are small containers over vectors. The interpreter state seeds the random
 * generator when made and, when destroyed, removes its temporary files and unloads the foreign
 * libraries.
 */
#include "engine/nura_base.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <stdexcept>
#include <utility>

#include "engine/evaluate.h"
#include "engine/number_format.h"
#include "engine/sjis_text.h"
#include "platform/foreign_call.h"
#include "platform/native_path.h"
#include "platform/sjis.h"

namespace nura {

const char* const kNoSwitchValue = "\\~\x96\xa2\x92\xe8\x8b\x60";  // "\~未定義"

TextRef MakeText(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

// A null owner gives a position whose pointer is null too.
TextPos TextPos::StartOf(TextRef owner) {
  const char* p = owner ? owner->c_str() : nullptr;
  return TextPos(std::move(owner), p);
}

// ---- THashNode ----

THashNode::THashNode(std::string name, bool isProtected, uint8_t kind, int32_t id,
                     std::string annotation, std::string value, std::string pattern)
    : name(std::move(name)), value_(std::move(value)), id(id), kind(kind), isProtected(isProtected) {
  SetAnnotation(annotation);
  SetPattern(std::move(pattern));
}

std::unique_ptr<THashNode> THashNode::CreateVariable(std::string name, bool isProtected,
                                                     int32_t id, std::string value) {
  return std::make_unique<THashNode>(std::move(name), isProtected, kWordVariable, id, "",
                                     std::move(value), "");
}

// Turns a pending kept number into the value text; afterwards the kept form is marked as matching
// that text. Any kind other than kWholePending is written as a fraction.
void THashNode::WritePendingText() const {
  if (keptKind_ == TKept::kWholePending) {
    WholeDigits(static_cast<int64_t>(kept_)).WriteTo(value_);
    keptKind_ = TKept::kWhole;
  } else {
    TKeptFraction::FromBits(kept_).WriteText(value_);
    keptKind_ = TKept::kFraction;
  }
}

namespace {

// Words of one size cut from slabs: freed words are taken again first, and
// the slabs stay for the life of the program. One thread makes and frees
// words.
class TNodePool {
 public:
  // Freed blocks are reused first, then the slab is cut in order. A new slab's end is rounded down
  // to whole words, so the last slot never runs past the slab: with 200-byte words, 98304 / 200 =
  // 491 slots and the end sits at 98200.
  void* Take() {
    if (free_) return std::exchange(free_, free_->next);
    if (next_ == end_) {
      next_ = static_cast<char*>(::operator new(kSlabBytes));
      end_ = next_ + kSlabBytes / sizeof(THashNode) * sizeof(THashNode);
    }
    return std::exchange(next_, next_ + sizeof(THashNode));
  }
  // The freed block's own storage holds the list link, so a block must come from Take and must not
  // be touched after this.
  void Give(void* block) { free_ = new (block) TFree{free_}; }

 private:
  static constexpr size_t kSlabBytes = 96 * 1024;
  struct TFree {
    TFree* next;
  };
  TFree* free_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

// Under the address sanitizer every word is a heap block of its own, so
// that a word used after it was freed is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooledWords = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooledWords = false;
#else
constexpr bool kPooledWords = true;
#endif
#else
constexpr bool kPooledWords = true;
#endif

TNodePool& NodePool() {
  static TNodePool* const pool = new TNodePool;  // never freed: words may outlive statics
  return *pool;
}

}  // namespace

// Only requests of exactly a word's size are pooled; a larger derived type goes to the global
// heap.
void* THashNode::operator new(size_t size) {
  if (!kPooledWords || size != sizeof(THashNode)) return ::operator new(size);
  return NodePool().Take();
}

// The size routes the block back to where operator new took it from, so the two size tests must
// stay the same.
void THashNode::operator delete(void* block, size_t size) noexcept {
  if (!kPooledWords || size != sizeof(THashNode)) {
    ::operator delete(block);
    return;
  }
  NodePool().Give(block);
}

// Walks the chain of open watches; only watches on this word that have seen no change yet record
// the value, so the first value before a change is kept across later changes.
void THashNode::SaveForWatches() const {
  for (TChangeWatch* watch = watches_; watch; watch = watch->outer_) {
    if (&watch->node_ != this || watch->changed_) continue;
    watch->before_ = Value();
    watch->changed_ = true;
  }
}

// Only a text form owns heap memory; its pointer lives in the bits of kept_.
void THashNode::DropKeptForm() const {
  if (keptKind_ == TKept::kTextForm) delete reinterpret_cast<TTextForm*>(kept_);
  keptKind_ = TKept::kNone;
}

void THashNode::MoveFrom(THashNode& other) noexcept {
  name = std::move(other.name);
  value_ = std::move(other.value_);
  kept_ = other.kept_;
  // The source loses its kept kind, so a text form pointer has one owner and is deleted once.
  keptKind_ = std::exchange(other.keptKind_, TKept::kNone);
  id = other.id;
  kind = other.kind;
  isProtected = other.isProtected;
  letter_ = other.letter_;
  extras_ = std::move(other.extras_);
}

bool THashNode::ReadWholeText(int64_t& whole) const {
  if (!ReadGeneralInteger(value_, whole)) return false;
  // A parsed form of the text stays: the digits are read again next time.
  if (keptKind_ == TKept::kNone) {
    kept_ = static_cast<uint64_t>(whole);
    keptKind_ = TKept::kWhole;
  }
  return true;
}

// Three paths: a value ReadWholeNumber takes as whole goes to SetWhole; a value TKeptFraction can
// round is kept as a pending fraction whose text is written later; anything else is formatted to
// text at once.
void THashNode::SetNumber(long double value) {
  int64_t whole = 0;
  if (ReadWholeNumber(value, whole)) {
    SetWhole(whole);
    return;
  }
  TKeptFraction fraction;
  if (!TKeptFraction::Round(value, fraction)) {
    FormatGeneralTo(value, ValueToReplace());
    return;
  }
  BeforeTextChange();
  DropKept();
  kept_ = fraction.Bits();
  keptKind_ = TKept::kFractionPending;
}

bool THashNode::ReadGeneralNumber(long double& number) const {
  switch (keptKind_) {
    case TKept::kWhole:
    case TKept::kWholePending: {
      const int64_t whole = static_cast<int64_t>(kept_);
      // A whole number at or beyond kPlainWholeLimit either way is refused, and the caller falls
      // back to reading the text.
      if (whole <= -kPlainWholeLimit || whole >= kPlainWholeLimit) return false;
      number = static_cast<long double>(whole);
      return true;
    }
    case TKept::kFraction:
    case TKept::kFractionPending:
      number = TKeptFraction::FromBits(kept_).Number();
      return true;
    default: {
      int64_t whole = 0;
      if (!ReadWhole(whole)) return false;
      number = static_cast<long double>(whole);
      return true;
    }
  }
}

// `general` reports whether a kept form or the fraction test served the read; the text is parsed
// only when no kept form answers.
long double THashNode::ReadNumber(bool& general) const {
  long double number = 0;
  general = ReadGeneralNumber(number);
  if (general) return number;
  number = TextNumberValue(Value());
  general = KeepFractionRead(number);
  return number;
}

// The fraction is kept only when its written text equals the value text byte for byte, so a kept
// fraction and the text never disagree. The thread_local buffer spares an allocation per call.
bool THashNode::KeepFractionRead(long double number) const {
  TKeptFraction fraction;
  if (keptKind_ != TKept::kNone || !TKeptFraction::Round(number, fraction)) return false;
  thread_local std::string text;
  fraction.WriteText(text);
  if (text != value_) return false;
  kept_ = fraction.Bits();
  keptKind_ = TKept::kFraction;
  return true;
}

// The snapshot is empty for a text form or for text that ReadWhole refuses.
TKeptNumber THashNode::KeptNumber() const {
  TKeptNumber kept;
  int64_t whole = 0;
  if (keptKind_ != TKept::kTextForm && ReadWhole(whole)) kept.Keep(Value(), whole);
  return kept;
}

void THashNode::KeepNumber(const TKeptNumber& kept) {
  int64_t whole = 0;
  // The snapshot is restored only when it belongs to the current text.
  if (!kept.Read(Value(), whole)) return;
  DropKept();
  kept_ = static_cast<uint64_t>(whole);
  keptKind_ = TKept::kWhole;
}

void THashNode::KeepTextForm(std::unique_ptr<TTextForm> form) const {
  // A pending number exists only as kept_, so it is written to text before DropKept would lose it;
  // a null form leaves nothing kept.
  if (KeptBeforeText()) WritePendingText();
  DropKept();
  if (!form) return;
  kept_ = reinterpret_cast<uint64_t>(form.release());
  keptKind_ = TKept::kTextForm;
}

void THashNode::Assign(const THashNode& other) {
  // Self-assignment is skipped.
  if (&other == this) return;
  SetValue(other.Value());
  // A number kept for the text is kept for its copy.
  if (other.keptKind_ == TKept::kWhole || other.keptKind_ == TKept::kFraction) {
    kept_ = other.kept_;
    keptKind_ = other.keptKind_;
  }
  letter_ = other.letter_;
  id = other.id;
  kind = other.kind;
  isProtected = other.isProtected;
  // Extras once made stay, so that references to their fields hold.
  if (other.extras_)
    MutableExtras() = *other.extras_;
  else if (extras_)
    *extras_ = TWordExtras();
}

// One one-byte string per byte value; entry 0 stays empty.
const std::string* THashNode::MakeLetterTexts() {
  static std::string texts[256];
  for (int c = 1; c < 256; ++c) texts[c] = std::string(1, static_cast<char>(c));
  return texts;
}

void THashNode::SetLongAnnotation(std::string_view text) {
  MutableExtras().annotation = text;
  // kLetterInExtras marks that the annotation is held in the extras.
  letter_ = kLetterInExtras;
}

// Example: kept 41 with text "41" set to 42; the last byte '1' becomes '2', giving "42" with no
// rewrite. The fast path needs a non-negative kept number, because a negative one like -41 + 1 =
// -40 would need a different digit change.
void THashNode::SetWholeOverText(int64_t whole) {
  if (keptKind_ == TKept::kWhole) {
    const int64_t kept = static_cast<int64_t>(kept_);
    // Counting up by one from a number whose last digit is below 9: that
    // digit alone changes.
    if (kept >= 0 && kept + 1 == whole && !value_.empty() && value_.back() < '9') {
      ++value_.back();
      kept_ = static_cast<uint64_t>(whole);
      return;
    }
  }
  // Any other value is kept pending; its text is written when it is next read.
  DropKept();
  kept_ = static_cast<uint64_t>(whole);
  keptKind_ = TKept::kWholePending;
}

// Extras are made only for a non-empty pattern, so plain words stay small; a word that already has
// extras takes even an empty value, which clears that field. The three setters below follow the
// same rule.
void THashNode::SetPattern(std::string pattern) {
  if (extras_ || !pattern.empty()) MutableExtras().pattern = std::move(pattern);
}

void THashNode::SetPosition(TextPos position) {
  if (extras_ || position.text || position.p) MutableExtras().position = std::move(position);
}

void THashNode::SetHash(std::shared_ptr<THash> hash) {
  if (extras_ || hash) MutableExtras().hash = std::move(hash);
}

void THashNode::SetAddress(void* address) {
  if (extras_ || address) MutableExtras().address = address;
}

TWordExtras& THashNode::MutableExtras() {
  if (!extras_) extras_ = std::make_unique<TWordExtras>();
  return *extras_;
}

// A shared empty set of extras for readers of words that have none.
const TWordExtras& THashNode::NoExtras() {
  static const TWordExtras none;
  return none;
}

// ---- StripOkurigana ----

namespace {

bool IsHiraganaCode(unsigned code) { return code >= 0x82A0 && code <= 0x833E; }

}  // namespace

namespace {

// Writes the bytes of `word` that its loose key keeps to `out` (room for
// the word, or for limit + 2 bytes) and gives their count; stops once more
// than `limit` are kept.
size_t KeepLooseBytes(std::string_view word, char* out, size_t limit) {
  // A double-byte character that is not hiragana sets afterKanji, so only hiragana after such a
  // character is dropped; a word's leading hiragana is kept.
  size_t o = 0;
  bool afterKanji = false;
  size_t i = 0;
  const size_t n = word.size();
  auto hiraganaAt = [&](size_t at) {
    return at + 1 < n && IsSjisLead(static_cast<unsigned char>(word[at])) &&
           IsHiraganaCode((static_cast<unsigned char>(word[at]) << 8) |
                          static_cast<unsigned char>(word[at + 1]));
  };
  // Output stops once more than `limit` bytes are kept; a double-byte character written at o ==
  // limit reaches limit + 2, hence the room the caller gives.
  while (i < n && o <= limit) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    // A single byte, or a lead byte at the very end, is copied alone and leaves afterKanji as it
    // was.
    if (!IsSjisLead(c) || i + 1 >= n) {
      out[o++] = word[i++];
    } else if (!hiraganaAt(i) || !afterKanji) {
      afterKanji = !hiraganaAt(i);
      out[o++] = word[i++];
      out[o++] = word[i++];
    } else {
      // Drop the whole run of hiragana after kanji or katakana.
      while (hiraganaAt(i)) i += 2;
      afterKanji = false;
    }
  }
  return o;
}

}  // namespace

std::string StripOkurigana(const std::string& word) {
  // Written in place: what is kept is never longer than the word.
  std::string out(word.size(), '\0');
  // A limit of npos - 2 never stops the copy.
  const size_t o = KeepLooseBytes(word, out.data(), std::string::npos - 2);
  // Dropping needs a kept character before it, so nothing is kept only for an empty word, which
  // comes back unchanged.
  if (o == 0) return word;
  out.resize(o);
  return out;
}

// ---- THash ----

int THash::HashOf(const std::string& name) {
  // The byte sum puts anagrams in one bucket; this bucket only orders GetNodes' listing, while the
  // index uses its own hash.
  unsigned sum = 0;
  for (unsigned char c : name) sum += c;
  return static_cast<int>(sum % kBuckets);
}

NodePtr THash::AddNode(std::unique_ptr<THashNode> node) {
  return node ? AddNode(std::move(*node)) : nullptr;
}

NodePtr THash::AddNode(THashNode&& node) {
  // A new or replaced word with a pattern stales pattern users, so the generation moves.
  if (!node.Pattern().empty()) ++patternGeneration_;
  const uint64_t hash = index_.Hash(node.name);
  if (const NodePtr* found = index_.Find(node.name, hash)) {
    const NodePtr& old = *found;
    // A protected word cannot be replaced; the error names the word.
    if (old->isProtected) {
      throw std::runtime_error("\"" + node.name + "\"" +
                               SJ("は予約語なので、登録できません。"));
    }
    if (!old->Pattern().empty()) ++patternGeneration_;
    ++shapeGeneration_;
    // An existing word is updated in place, so holders of its NodePtr see the new value.
    old->Assign(node);
    return old;
  }
  return Enter(MakeNode(std::move(node)), hash);
}

THashNode& THash::FindOrAddVariable(const std::string& name, int32_t id) {
  const uint64_t hash = index_.Hash(name);
  if (const NodePtr* found = index_.Find(name, hash)) return **found;
  // A default node is an empty open variable: only the name and level are set.
  NodePtr node = MakeNode();
  node->name = name;
  node->id = id;
  return *Enter(std::move(node), hash);
}

const NodePtr& THash::Enter(NodePtr node, uint64_t hash) {
  // The count is capped because Add reports it as an int.
  if (count_ == INT32_MAX) throw std::overflow_error("word table overflow");
  // The longest name only grows until Clear, so MayHold stays on the side of true after removals.
  longestName_ = std::max(longestName_, node->name.size());
  const NodePtr& entered = index_.Insert(std::move(node), hash);
  ++count_;
  ++shapeGeneration_;
  return entered;
}

void THash::AssignNode(THashNode& target, const THashNode& source) {
  const bool reshaped = target.kind != source.kind || target.Pattern() != source.Pattern();
  target.Assign(source);
  // Pattern users are touched only when the kind or pattern differs.
  if (reshaped) TouchPatterns();
}

int THash::Add(std::unique_ptr<THashNode> node) {
  // -1 for a null node; otherwise the count after the add.
  if (!node) return -1;
  AddNode(std::move(node));
  return count_;
}

namespace {

// Spellings kept for loose look-ups; texts run once may bring new ones
// without end, so the cache starts again beyond this.
constexpr size_t kMaxLooseSpellings = 8192;

}  // namespace

THash::TLooseEntry& THash::LooseEntry(const std::string& name) const {
  auto found = loose_.find(name);
  if (found == loose_.end()) {
    // The whole cache is dropped at the limit, so a reference this returns holds only until a
    // later call clears it.
    if (loose_.size() >= kMaxLooseSpellings) loose_.clear();
    found = loose_.emplace(name, TLooseEntry{StripOkurigana(name), nullptr, 0}).first;
  }
  return found->second;
}

const std::string& THash::LooseKey(const std::string& name) const { return LooseEntry(name).key; }

const NodePtr& THash::FindLoose(const std::string& name) const {
  TLooseEntry& entry = LooseEntry(name);
  // A cached result is reused until the table's shape changes; it then tries the stripped key
  // first, then the spelling itself.
  if (entry.shape != shapeGeneration_) {
    const NodePtr* found = index_.Find(entry.key);
    if (!found) found = index_.Find(name);
    entry.node = found ? *found : nullptr;
    entry.shape = shapeGeneration_;
  }
  return entry.node;
}

bool THash::MayHold(std::string_view name, bool loose) const {
  if (name.size() <= longestName_) return true;
  if (!loose) return false;
  // A loose look-up also finds the word by its key, which may be far
  // shorter than the spelling; only as many bytes of it as the longest
  // name (and one) are made.
  std::string key(longestName_ + 2, '\0');
  // The key buffer gives KeepLooseBytes its limit + 2 bytes of room; a count above the longest
  // name means no word can match.
  return KeepLooseBytes(name, key.data(), longestName_) <= longestName_;
}

const NodePtr* THash::Lookup(const std::string& name, bool loose) const {
  // An empty name never matches.
  if (name.empty()) return nullptr;
  if (loose) {
    const NodePtr& node = FindLoose(name);
    return node ? &node : nullptr;
  }
  return index_.Find(name);
}

NodePtr THash::FindNode(const std::string& name, bool loose) const {
  const NodePtr* node = Lookup(name, loose);
  return node ? *node : nullptr;
}

THashNode* THash::Find(const std::string& name, bool loose) const {
  const NodePtr* node = Lookup(name, loose);
  return node ? node->get() : nullptr;
}

std::string THash::FindValue(const std::string& name, bool loose) const {
  const THashNode* n = Find(name, loose);
  return n ? n->Value() : std::string();
}

bool THash::RemoveFirst(const std::string& name, bool keepProtected) {
  const NodePtr* found = index_.Find(name);
  if (!found) return false;
  // The copy keeps the word alive while its entry is erased.
  const NodePtr node = *found;
  if (keepProtected && node->isProtected) return false;
  if (!node->Pattern().empty()) ++patternGeneration_;
  // The removal generation makes the state look its cached system words up again.
  ++removalGeneration_;
  ++shapeGeneration_;
  index_.Erase(name);
  --count_;
  return true;
}

int THash::Delete(const std::string& name, bool loose) {
  bool removed = false;
  // A loose delete removes the stripped spelling too, but never a protected word; the exact
  // spelling is protected only when loose.
  if (loose) removed = RemoveFirst(StripOkurigana(name), true);
  if (RemoveFirst(name, loose)) removed = true;
  return removed ? count_ : -1;
}

void THash::Clear() {
  index_.Clear();
  loose_.clear();
  count_ = 0;
  longestName_ = 0;
  // Every generation moves, so every cache built on the table is stale.
  ++patternGeneration_;
  ++removalGeneration_;
  ++shapeGeneration_;
}

namespace {

// Any byte up to space, control bytes included, counts as blank.
std::string TrimBlank(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

// Each line is name=value; a line without '=' gives an empty value. Only the name is trimmed, and
// a repeated name overwrites the earlier one through AddNode.
void THash::LoadFromText(const std::string& text) {
  for (const std::string& line : SplitLines(text)) {
    size_t eq = line.find('=');
    std::string name = TrimBlank(eq == std::string::npos ? line : line.substr(0, eq));
    std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    AddNode(THashNode(std::move(name), false, kWordVariable, 0, "", std::move(value), ""));
  }
}

std::vector<NodePtr> THash::GetNodes() const {
  // A counting sort by bucket keeps the order of arrival within each.
  std::vector<uint8_t> bucketOf;
  bucketOf.reserve(index_.Size());
  std::array<size_t, kBuckets + 1> start{};
  // Both passes rely on ForEach visiting words in the same order. Example: buckets 2, 0, 2 give
  // start [0,1,1,3] after the prefix sums, so the listing is the second word, then the first, then
  // the third.
  index_.ForEach([&](const NodePtr& node) {
    const int bucket = HashOf(node->name);
    bucketOf.push_back(static_cast<uint8_t>(bucket));
    ++start[bucket + 1];
  });
  for (int b = 0; b < kBuckets; ++b) start[b + 1] += start[b];
  std::vector<NodePtr> out(bucketOf.size());
  size_t i = 0;
  index_.ForEach([&](const NodePtr& node) { out[start[bucketOf[i++]]++] = node; });
  return out;
}

std::string THash::GetNamesText() const {
  std::string out;
  for (const auto& n : GetNodes()) out += n->name + "\r\n";
  // The trim drops the last CRLF, and also blanks at the start of the first name.
  return TrimBlank(out);
}

std::string THash::GetNameValueText() const {
  std::string out;
  for (const auto& n : GetNodes()) out += n->name + "=" + n->Value() + "\r\n";
  return TrimBlank(out);
}

// ---- TStack ----

std::string TStack::Pop() {
  // An empty stack gives an empty string, which cannot be told apart from an empty item.
  if (items_.empty()) return {};
  std::string s = std::move(items_.back());
  items_.pop_back();
  return s;
}

std::string TStack::Shift() {
  if (items_.empty()) return {};
  std::string s = std::move(items_.front());
  // Taking the bottom moves every other item down.
  items_.erase(items_.begin());
  return s;
}

std::string TStack::GetItem(int i) const {
  if (i < 0 || i >= Count()) return {};
  return items_[i];
}

// ---- TRunControlStack ----

bool TRunControlStack::Pop(TRunControl& record) {
  if (current_.empty()) return false;
  record = std::move(current_.back());
  current_.pop_back();
  return true;
}

bool TRunControlStack::Peek(int i, TRunControl& record) const {
  if (i < 0 || i >= Count()) return false;
  record = current_[i];
  return true;
}

TRunControl* TRunControlStack::RaiseToTop(int i) {
  // i is not checked and must be below Count(); rotate keeps the order of the others, and the
  // pointer holds until the next push.
  const auto at = current_.begin() + i;
  std::rotate(at, at + 1, current_.end());
  return &current_.back();
}

void TRunControlStack::BeginNested() {
  // The current level is saved whole; the spare's room is reused for the new one.
  saved_.push_back(std::move(current_));
  current_ = std::move(spare_);
  current_.clear();
  spare_ = {};
}

void TRunControlStack::EndNested() {
  if (saved_.empty()) return;
  current_.clear();
  // A small level's room serves the next nested run (calls in expressions
  // nest one level each).
  if (current_.capacity() <= kSpareFrames) spare_ = std::move(current_);
  current_ = std::move(saved_.back());
  saved_.pop_back();
}

void TRunControlStack::ClearAll() {
  // The spare's room is kept.
  current_.clear();
  saved_.clear();
}

// ---- TObjList ----

TObjNode* TObjList::FindByName(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? nullptr : items_[i].get();
}

int TObjList::IndexOfName(const std::string& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] && items_[i]->name == name) return static_cast<int>(i);
  return -1;
}

TObjNode* TObjList::GetItem(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return items_[i].get();
}

std::unique_ptr<TObjNode> TObjList::Take(int i) {
  if (i < 0 || i >= Count()) return nullptr;
  // The slot stays in place, holding null, so indexes and the count do not change.
  return std::move(items_[static_cast<size_t>(i)]);
}

void TObjList::SetItem(int i, std::unique_ptr<TObjNode> node) {
  if (i < 0 || i >= Count()) return;
  items_[i] = std::move(node);
}

// ---- TNuraBase ----

TNuraBase::TNuraBase() : switchValue(kNoSwitchValue) {
  // The C random generator is seeded from the clock once per state.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

TNuraBase::~TNuraBase() {
  words.Clear();
  args.Clear();
  objects.Clear();
  runControl.ClearAll();
  secondStack.Clear();
  // The container reader goes before its temporary copy is removed.
  containerReader.reset();
  if (!containerTempFile.empty()) std::remove(containerTempFile.c_str());
  // Extracted files are named in script form and removed by their native path.
  for (const auto& f : extractedFiles) std::remove(ScriptPathToNative(f).c_str());
  for (void* library : libraries) UnloadForeignLibrary(library);
}

void TNuraBase::CacheSystemNodes() {
  nodeCount = words.FindNode(SJ("回数"), false);
  nodeResult = words.FindNode(SJ("それ"), false);
  nodeLastObject = words.FindNode(SJ("そ"), false);
  nodeErrorMessage = words.FindNode(SJ("エラーメッセージ"), false);
  nodeNoExit = words.FindNode(SJ("終了不可能"), false);
  nodeAndThen = words.FindNode(SJ("そして"), false);
  // The removal generation at this moment tells SystemNode whether a removal may have staled these
  // pointers.
  cachedAt_ = words.RemovalGeneration();
}

NodePtr TNuraBase::AddVariable(const std::string& name, const std::string& value,
                               const std::string& annotation) {
  // The word's id is the current run-control depth.
  return words.AddNode(THashNode(name, false, kWordVariable, runControl.Count(), annotation, value, ""));
}

}  // namespace nura
