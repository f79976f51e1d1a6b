// The reference of the window objects, docs/objects.md, is made from what
// the program registers and what its objects answer: the kinds (their
// words, whether "作成" makes them), the property words, and for an object
// of every kind the properties it takes (each written back as it reads,
// or as read-only properties are, read) and the events it fires; with the
// one-line texts of src/gui/objects/objects_reference.tsv. The test fails
// when a kind, property or event has no line, a line names none, or the
// committed page differs from what is made.
// With NURA_WRITE_REFERENCE=1 the page is written anew:
//   NURA_WRITE_REFERENCE=1 build-asan/bin/test_gui --gtest_filter='ObjectReference.*'
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

#include "common/reference_page.h"
#include "gui/object_fixture.h"
#include "gui/objects/object_registry.h"

namespace nura {
namespace {

// What an object of one kind answers.
struct TKindFacts {
  std::string word;       // UTF-8
  bool byCreate = false;  // "作成" makes it (else "メニュー作成")
  unsigned events = 0;    // TEventMask
  int defaultSlot = 0;
  std::set<TProperty> takes;
};

constexpr TProperty kReadOnly[] = {TProperty::Name, TProperty::Handle, TProperty::Right, TProperty::Bottom,
                                   TProperty::Kind};

bool IsReadOnly(TProperty p) { return std::find(std::begin(kReadOnly), std::end(kReadOnly), p) != std::end(kReadOnly); }

bool IsEventProperty(TProperty p) { return p == TProperty::Event || EventSlotOfProperty(p) != 0; }

std::string U(const std::string& sjis) { return SjisToUtf8(sjis); }

class ObjectReference : public test::ObjectFixture {
 protected:
  void SetUp() override {
    // Chromium's sandbox cannot run as root.
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    test::ObjectFixture::SetUp();
  }

  // Makes an object of `kind` and asks it every property.
  TKindFacts Probe(TObjectKind kind) {
    TKindFacts facts;
    facts.word = U(ObjectKindName(kind));
    facts.byCreate = FindObjectKind(kind) != nullptr;
    const std::string name = "P" + std::to_string(static_cast<int>(kind));
    // Objects go onto a page control's page: it gets one, as scripts give it.
    Run((facts.byCreate ? name + "を" + facts.word + "として作成\n" : name + "をメニュー作成\n") +
        (kind == TObjectKind::PageControl ? name + "のテキストは「一」\n" : ""));
    EXPECT_EQ(Errors(), "") << facts.word;
    TGuiObject* object = ObjectNamed(name.c_str());
    THashNode* word = form->Engine().Base().words.Find(name, false);
    if (!object || !word) {
      ADD_FAILURE() << "no object of kind " << facts.word;
      return facts;
    }
    facts.events = object->Events();
    facts.defaultSlot = DefaultEventSlot(kind);
    for (int i = 0; i < kPropertyCount; ++i) {
      const auto p = static_cast<TProperty>(i);
      if (IsEventProperty(p)) continue;
      TPropertyValue out;
      const TReadResult read = p == TProperty::Name || p == TProperty::Kind || p == TProperty::Sort
                                   ? TReadResult::Done
                                   : object->Read(p, out);
      if (IsReadOnly(p)) {
        if (read != TReadResult::Unknown) facts.takes.insert(p);
        continue;
      }
      TPropertyInput in(form->Engine(), *word, read == TReadResult::WordValue ? word->Value() : out.text);
      try {
        if (object->Write(p, in) == TWriteResult::Done) facts.takes.insert(p);
      } catch (const ENura&) {
        facts.takes.insert(p);  // it takes the property, not the value read
      }
    }
    return facts;
  }

  std::vector<TKindFacts> ProbeAll() {
    std::vector<TKindFacts> all;
    for (int k = 0; k < kObjectKindCount; ++k) all.push_back(Probe(static_cast<TObjectKind>(k)));
    return all;
  }
};

// The kinds in a cell: "every kind", "every kind but X", or the list.
std::string KindsCell(const std::vector<TKindFacts>& all, const std::function<bool(const TKindFacts&)>& has) {
  std::vector<std::string> with, without;
  for (const TKindFacts& k : all) (has(k) ? with : without).push_back(k.word);
  const auto join = [](const std::vector<std::string>& words) {
    std::string cell;
    for (const std::string& w : words) cell += (cell.empty() ? "" : ", ") + w;
    return cell;
  };
  if (without.empty()) return "every kind";
  if (with.empty()) return "none";
  if (without.size() <= 3) return "every kind but " + join(without);
  return join(with);
}

const char kPreface[] =
    "# Window objects\n"
    "\n"
    "A script places objects on its main window (`母艦`) with `作成`:\n"
    "`(10,10)にOKボタンをボタンとして作成` makes a button named OKボタン at\n"
    "x 10, y 10 (without a position, below the last object); its caption is\n"
    "its name without the kind word, OK. The name is then a word of the\n"
    "script: `OKボタンのテキスト` reads a property, `OKボタンのテキストは「決定」`\n"
    "sets one, and the name alone is the object's value (its text, its\n"
    "selected row, its position ...). An event property names the label (or\n"
    "the code) that runs when the event happens: `OKボタンのクリックした時は押した`\n"
    "runs `*押した` on each click, from `待機` on. While it runs,\n"
    "`イベントオブジェクト` is the object that fired.\n"
    "\n"
    "Property words may be written without their hiragana endings: `高` is\n"
    "`高さ`, `クリック時` is `クリックした時`. A property that an object's kind\n"
    "does not have is an error. The commands that work on objects (`移動`,\n"
    "`オブジェクト破壊`, `メニュー追加` ...) are in [commands.md](commands.md).\n";

std::string MakePage(const std::vector<TKindFacts>& all, const test::TReferenceTable& table) {
  std::map<std::string, std::string> text;
  for (const test::TReferenceLine& line : table.lines) text[line.group + "/" + line.name] = line.text;
  std::ostringstream page;
  page << kPreface << "\n## Kinds\n\n| kind | what it is | made with | `イベント` binds |\n|---|---|---|---|\n";
  for (const TKindFacts& k : all) {
    std::string bound = "nothing more";
    for (int i = 0; i < kPropertyCount; ++i) {
      const auto p = static_cast<TProperty>(i);
      if (k.defaultSlot && EventSlotOfProperty(p) == k.defaultSlot) bound = "`" + U(WrittenPropertyWord(p)) + "`";
    }
    page << "| `" << k.word << "` | " << text["kinds/" + k.word] << " | "
         << (k.byCreate ? "`作成`" : "`メニュー作成`, `メニュー追加`") << " | " << bound << " |\n";
  }
  page << "\n## Properties\n\n| property | kinds | what it is |\n|---|---|---|\n";
  for (int i = 0; i < kPropertyCount; ++i) {
    const auto p = static_cast<TProperty>(i);
    if (IsEventProperty(p)) continue;
    const std::string word = U(WrittenPropertyWord(p));
    const std::string kinds = KindsCell(all, [p](const TKindFacts& k) { return k.takes.count(p) > 0; });
    page << "| `" << word << "` | " << (IsReadOnly(p) ? "read-only; " : "") << kinds << " | "
         << text["properties/" + word] << " |\n";
  }
  page << "\n## Events\n\nAn event property takes a label's name or code; reading it is an error\n"
          "(but for `イベント`).\n\n| property | runs on | kinds that fire it |\n|---|---|---|\n";
  for (int i = 0; i < kPropertyCount; ++i) {
    const auto p = static_cast<TProperty>(i);
    if (!IsEventProperty(p)) continue;
    const std::string word = U(WrittenPropertyWord(p));
    const int slot = EventSlotOfProperty(p);
    std::string kinds;
    if (p == TProperty::Event) {
      kinds = "every kind";
    } else if (slot == kSlotFileDrop) {
      kinds = KindsCell(all, [](const TKindFacts& k) { return k.takes.count(TProperty::FileDrop) > 0; });
    } else {
      kinds = KindsCell(all, [slot](const TKindFacts& k) { return (k.events & (1u << slot)) != 0; });
    }
    page << "| `" << word << "` | " << text["events/" + word] << " | " << kinds << " |\n";
  }
  return page.str();
}

TEST_F(ObjectReference, EveryKindPropertyAndEventHasItsLineAndThePageIsWhatTheyMake) {
  const test::TReferenceTable table = test::ReadReferenceTable(
      std::filesystem::path(NURA_SOURCE_DIR) / "src/gui/objects/objects_reference.tsv");
  std::set<std::string> wanted, lines;
  for (int k = 0; k < kObjectKindCount; ++k) wanted.insert("kinds/" + U(ObjectKindName(static_cast<TObjectKind>(k))));
  for (int i = 0; i < kPropertyCount; ++i) {
    const auto p = static_cast<TProperty>(i);
    wanted.insert((IsEventProperty(p) ? "events/" : "properties/") + U(WrittenPropertyWord(p)));
  }
  for (const test::TReferenceLine& line : table.lines) lines.insert(line.group + "/" + line.name);
  std::string missing, stale;
  for (const std::string& w : wanted)
    if (!lines.count(w)) missing += w + "\n";
  for (const std::string& l : lines)
    if (!wanted.count(l)) stale += l + "\n";
  EXPECT_EQ(missing, "") << "kinds, properties and events without a line";
  EXPECT_EQ(stale, "") << "lines that name no kind, property or event";
  EXPECT_EQ(test::BadReferenceLines(table), "") << "lines without a text, or with a \"|\" in it";

  const std::vector<TKindFacts> all = ProbeAll();
  // What the page says holds for the kinds the object tests know.
  EXPECT_TRUE(all[static_cast<int>(TObjectKind::Button)].takes.count(TProperty::Text));
  EXPECT_FALSE(all[static_cast<int>(TObjectKind::Button)].takes.count(TProperty::Maximum));
  EXPECT_TRUE(all[static_cast<int>(TObjectKind::ScrollBar)].takes.count(TProperty::Maximum));
  EXPECT_TRUE(all[static_cast<int>(TObjectKind::Form)].events & kOnChange);
  EXPECT_FALSE(all[static_cast<int>(TObjectKind::Menu)].byCreate);
  EXPECT_TRUE(test::ReferencePageIsCurrent("objects.md", MakePage(all, table)))
      << "docs/objects.md is not what the objects and the table make; write it anew with "
         "NURA_WRITE_REFERENCE=1 (see the top of this file)";
}

}  // namespace
}  // namespace nura
