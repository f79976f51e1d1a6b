// The property reader and writer, and object values.
#include "gui/objects/object_site.h"

#include "engine/command_api.h"
#include "engine/errors.h"
#include "engine/sjis_text.h"
#include "gui/main_window.h"
#include "gui/objects/form_object.h"
#include "platform/sjis.h"

namespace nura {

namespace {

bool IsQuotedName(const std::string& name) {
  // A name is treated as quoted when it starts with a double quote or a backtick; this decides
  // whether it is expanded.
  return !name.empty() && (name.front() == '"' || name.front() == '`');
}

}  // namespace

int EventSlotOfProperty(TProperty p) {
  switch (p) {
    case TProperty::Click: case TProperty::DblClick: case TProperty::MouseDown:
    case TProperty::MouseUp: case TProperty::KeyDown: case TProperty::KeyUp:
    case TProperty::Change:
      // This relies on Click through Change being consecutive in TProperty, in slot order. Click
      // maps to kSlotClick and Change to kSlotClick + 6.
      return static_cast<int>(p) - static_cast<int>(TProperty::Click) + kSlotClick;
    case TProperty::MouseMove: return kSlotMouseMove;
    case TProperty::FileDropEvent: return kSlotFileDrop;
    // 0 means the property is not an event.
    default: return 0;
  }
}

TObjectHandle TObjectSite::CreateMainWindowObject() {
  auto object = std::make_unique<TMainWindowObject>(window_);
  // The main window object always has id 0. It is attached here, not added to the list.
  object->Attach(*this, 0);
  return object;
}

TObjNode* TObjectSite::NodeOf(int id) { return ObjectList(engine_).GetItem(id); }

TGuiObject* TObjectSite::ObjectOf(int id) {
  TObjNode* node = NodeOf(id);
  return node ? GuiObjectOf(node->Control()) : nullptr;
}

int TObjectSite::PlacementGap() {
  // The gap comes from the script word "部品配置間隔" and is clamped like a coordinate.
  return ClampCoordinate(StrictInteger(WordValue(engine_, SJ("部品配置間隔")), 8));
}

bool TObjectSite::Centring() { return IsCentring(engine_); }

void TObjectSite::CentreInParent(QWidget& frame) {
  const QWidget* parent = frame.parentWidget();
  // Only horizontal centring is done. Windows and parentless frames are left alone.
  if (!parent || frame.isWindow()) return;
  const int free = parent->width() - frame.width();
  // std::nearbyint rounds halves to even in the default mode. A free space of 101 gives x 50, and
  // 103 gives 52.
  frame.move(static_cast<int>(std::nearbyint(free / 2.0)), frame.y());
}

void TObjectSite::RaiseNotCreated(const std::string& name) {
  throw ENura(FormatErrorMessage(engine_, SJ("オブジェクト\"") + name + SJ("\"は、作成されていません。")));
}

void TObjectSite::RaiseUnknownProperty(const TObjNode& node, const std::string& property) {
  throw ENura(FormatErrorMessage(engine_, SJ("オブジェクト\"") + node.name + "\"(\"" +
                                         ObjectKindName(node.kind) + SJ("\")の設定項目\"") +
                                         property + SJ("\"は未定義です。")));
}

void TObjectSite::RaiseReadOnly(const std::string& name) {
  throw ENura(FormatErrorMessage(engine_, "\"" + name + SJ("\"は、読取専用です。")));
}

// ---- reader ----

// The read text goes out; its kind letter, when it has one, becomes the
// result kind.
bool TObjectSite::Deliver(const TPropertyValue& out, std::string& value) {
  // Deliver always returns true, so readers can return its result directly.
  if (!out.kind.empty()) SetResultKind(engine_, out.kind);
  value = out.text;
  return true;
}

bool TObjectSite::GetObjectProperty(TNuraEngine&, const std::string& objectName,
                                    const std::string& property, std::string& value) {
  const std::string name = IsQuotedName(objectName) ? ExpandString(engine_, objectName) : objectName;
  NodePtr word = FindWord(engine_, name);
  // False means the name is not an object word, and the caller treats the text as something other
  // than a property reference.
  if (!word || word->kind != kWordObject) return false;  // not a property reference
  TObjNode* node = NodeOf(word->id);
  TGuiObject* object = node ? GuiObjectOf(node->Control()) : nullptr;
  if (!object) RaiseNotCreated(name);
  const std::optional<TProperty> p = PropertyOfName(property);
  if (!p) RaiseUnknownProperty(*node, property);
  TPropertyValue out;
  // The kind-independent rows are tried first. Only then is the object's own Read asked.
  if (!ReadCommon(*node, *object, *p, property, out)) {
    switch (object->Read(*p, out)) {
      case TReadResult::Unknown:
        RaiseUnknownProperty(*node, property);
      case TReadResult::WordValue:
        // WordValue yields the word's stored value, untrimmed, with kind "s".
        out.Set(word->Value(), "s");
        break;
      case TReadResult::Done:
        break;
    }
  }
  return Deliver(out, value);
}

// The rows that do not depend on the kind: names, events and the slots
// that cannot be read.
bool TObjectSite::ReadCommon(TObjNode& node, TGuiObject&, TProperty p, const std::string& property,
                             TPropertyValue& out) {
  // Event properties and Sort cannot be read. Reading any of them raises "undefined".
  if (EventSlotOfProperty(p) || p == TProperty::Sort) {
    throw ENura(FormatErrorMessage(engine_, "\"" + node.name + "," + StrippedPropertyName(property) +
                                           SJ("\"は、未定義です。")));
  }
  switch (p) {
    case TProperty::Name:
      out.text = node.name;
      return true;
    case TProperty::Kind:
      out.text = ObjectKindName(node.kind);
      return true;
    case TProperty::Event:
      // Reading Event runs the slot 0 code and yields empty text.
      RunEventCode(node.objectId);
      out.text.clear();
      return true;
    default:
      return false;
  }
}

// ---- writer ----

TPropertyTarget TObjectSite::NodeForWrite(THashNode& given) {
  TPropertyTarget target;
  const std::string name = IsQuotedName(given.name) ? ExpandString(engine_, given.name) : given.name;
  NodePtr word = FindWord(engine_, name);
  const NodePtr& last = LastObjectWord(engine_);
  // The last-object word is repointed before the object checks, so it moves even when the write
  // then fails.
  if (word && last && last != word) AssignWord(engine_, *last, *word);
  if (!word || word->kind != kWordObject) RaiseNotCreated(name);
  target.word = word.get();
  target.node = NodeOf(word->id);
  target.object = target.node ? target.node->Control() : nullptr;
  // The word must lead to a node whose control is a GUI object.
  if (!GuiObjectOf(target.object)) RaiseNotCreated(name);
  return target;
}

bool TObjectSite::PrepareObjectWrite(TNuraEngine&, THashNode& given, const std::string& property,
                                     std::optional<TProperty> p, TPropertyTarget& target) {
  target = NodeForWrite(given);
  // Kind cannot be written, and Name, Handle, Right and Bottom are read-only. Everything else is
  // left to the object's Write.
  if (!p || *p == TProperty::Kind) RaiseUnknownProperty(*target.node, property);
  switch (*p) {
    case TProperty::Name:
    case TProperty::Handle:
    case TProperty::Right:
    case TProperty::Bottom:
      RaiseReadOnly(property);
    default:
      return true;
  }
}

// `value` comes evaluated as its property takes it: the event bindings get
// the text as written.
void TObjectSite::WriteObjectProperty(TNuraEngine&, const TPropertyTarget& target,
                                      const std::string& property, TProperty p,
                                      const std::string& value) {
  // Event bindings never reach the object's Write. Event also fills the default slot.
  if (p == TProperty::Event) {
    BindCurrentEvent(*target.node, value);
    return;
  }
  if (const int slot = EventSlotOfProperty(p)) {
    BindEventSlot(*target.node, slot, value);
    return;
  }
  TPropertyInput in(engine_, *target.word, value);
  // Unknown and Refused give different messages. Unknown names the property, while Refused names
  // only the object.
  switch (GuiObjectOf(target.object)->Write(p, in)) {
    case TWriteResult::Unknown:
      RaiseUnknownProperty(*target.node, property);
    case TWriteResult::Refused:
      throw ENura(FormatErrorMessage(engine_, SJ("オブジェクト\"") + target.node->name +
                                             SJ("\"の設定は、未定義です。")));
    case TWriteResult::Done:
      break;
  }
}

// ---- values ----

void TObjectSite::AssignObjectValue(TNuraEngine&, THashNode& word, const std::string& value) {
  TGuiObject* object = ObjectOf(word.id);
  if (!object) RaiseNotCreated(word.name);
  // Assignment is passed to the object, with the engine and the word in the input.
  TPropertyInput in(engine_, word, value);
  object->AssignValue(in);
}

bool TObjectSite::ReadObjectValue(TNuraEngine&, THashNode& word, std::string& value) {
  // The result kind is preset to "s", so it holds when the read value carries no kind letter.
  SetResultKind(engine_, "s");
  TGuiObject* object = ObjectOf(word.id);
  if (!object) RaiseNotCreated(word.name);
  TPropertyValue out;
  switch (object->ReadValue(out)) {
    case TReadResult::Unknown:
      throw ENura(FormatErrorMessage(engine_, SJ("オブジェクト\"") + word.name +
                                             SJ("\"から、直接値を得ることは出来ません。")));
    case TReadResult::WordValue:
      // Unlike the property read, the word's value is trimmed here.
      out.Set(TrimText(word.Value()), "s");
      break;
    case TReadResult::Done:
      break;
  }
  return Deliver(out, value);
}

}  // namespace nura
