// Creation and destruction of script objects, and the object commands
// "作成", "設定", "得る", "オブジェクト破壊", "オブジェクト全破壊", "注目",
// "その単語に特定", "センタリング" and "センタリング解除".
#include <QApplication>

#include "engine/command_api.h"
#include "engine/errors.h"
#include "engine/sjis_text.h"
#include "gui/main_window.h"
#include "gui/objects/object_kinds.h"
#include "gui/objects/object_registry.h"
#include "gui/objects/object_site.h"
#include "platform/sjis.h"

namespace nura {

namespace {

// Builds the quoted-name messages used below: the fixed parts go through SJ, and the name is
// placed between double quotes exactly as given, so it must already be in the script's text form.
std::string ObjectText(const std::string& name, const char* utf8Tail) {
  return SJ("オブジェクト\"") + name + "\"" + SJ(utf8Tail);
}

// A position argument as the script wrote it: a literal as its text.
std::string PositionAsWritten(const std::string& position) {
  // Only a trimmed text of at least two characters that opens and closes with a backtick counts as
  // a literal. For example, "`10,20`" goes through RawLiteralToText, while " 10,20 " comes back as
  // "10,20". The size check keeps a lone "`" from being both ends.
  const std::string text = TrimText(position);
  return text.size() >= 2 && text.front() == '`' && text.back() == '`' ? RawLiteralToText(text) : text;
}

}  // namespace

// ---- creation ----

void TObjectSite::CreateObject(const std::string& position, bool positionGiven, std::string name,
                               const std::string& kindWord) {
  // A double-quoted or backtick name is expanded first, so the existence check and the registered
  // word both use the evaluated text.
  if (!name.empty() && (name.front() == '"' || name.front() == '`')) name = ExpandString(engine_, name);
  // Any existing word of that name blocks creation, whether or not it is an object.
  if (FindWord(engine_, name)) {
    throw ENura(FormatErrorMessage(engine_, ObjectText(name, "は、既に存在するので、作成できません。")));
  }
  // These defaults are the engine's next placement position. They are kept when no position
  // argument was given.
  int x = NextObjectX(engine_), y = NextObjectY(engine_);
  if (positionGiven) {
    // ParseCoordinates may log its own error. The log is cut back to this length so that only the
    // object-specific message below is reported.
    const size_t logged = ErrorLog().size();
    try {
      ParseCoordinates(engine_, position, x, y);
    } catch (const ENura&) {
      ErrorLog().resize(logged);  // the failure is reported once, as the object's
      throw ENura(FormatErrorMessage(engine_, ObjectText(name, "は、未定義なので、作成できません。座標指定に誤りがあります。") +
                                                  "\"" + PositionAsWritten(position) + "\""));
    }
  }
  // Given coordinates and default coordinates are clamped alike.
  x = ClampCoordinate(x);
  y = ClampCoordinate(y);
  TObjectRecipe recipe{window_, "", 0, 0, "", 0};
  // Font colour, size, name and style come from the engine's current font settings at the moment
  // of creation.
  GetFontSettings(engine_, recipe.fontColour, recipe.fontSize, recipe.fontName, recipe.fontStyle);
  const std::optional<TObjectKind> kind = ObjectKindOfName(kindWord);
  // Menu is refused here even when a factory for it is registered. It gets the same "undefined"
  // message as an unknown kind word.
  const TObjectFactory factory = kind && *kind != TObjectKind::Menu ? FindObjectKind(*kind) : nullptr;
  if (!factory) {
    throw ENura(FormatErrorMessage(engine_, ObjectText(kindWord, "は、未定義なので、作成できません。")));
  }
  // A trailing kind word is cut from the caption. For example, name "送信ボタン" with kind "ボタン" gives
  // caption "送信", while a name without that ending is used whole.
  recipe.caption = EndsWithText(name, kindWord) ? RemoveSuffix(name, kindWord) : name;
  std::unique_ptr<TGuiObject> object = factory(recipe);
  QWidget* widget = object->Widget();
  // Forms are neither placed nor shown here, and they do not advance the placement position.
  if (*kind != TObjectKind::Form) {
    // Centring replaces only x, using the main window's client width. A client 640 wide and a
    // widget 100 wide give x = 270, which is not clamped again.
    if (IsCentring(engine_)) x = (window_.Client()->width() - widget->width()) / 2;
    widget->move(x, y);
    widget->show();
    // The next object goes below this one, at the same next X. For example, y 10, height 25 and
    // gap 8 give a next y of 43.
    SetNextObjectPosition(engine_, NextObjectX(engine_), y + widget->height() + PlacementGap());
  }
  // Registration comes last, so every failure above leaves neither a list entry nor a word.
  AddObject(name, std::move(object));
}

void TObjectSite::AddObject(const std::string& name, std::unique_ptr<TGuiObject> object) {
  TObjList& objects = ObjectList(engine_);
  // The new id is the list count before adding, so ids follow creation order.
  const int id = objects.Count();
  const TObjectKind kind = object->Kind();
  // The object learns its site and id before it is stored in the list.
  object->Attach(*this, id);
  objects.Add(std::make_unique<TObjNode>(name, std::move(object), id, kind));
  // The script word carries the same id as the node. Lookups by name reach the node through this
  // id.
  auto word = std::make_unique<THashNode>(name, false, kWordObject, id, ObjectKindName(kind), "", "");
  word->SetPosition(CursorPosition(engine_));
  NodePtr added = AddWord(engine_, std::move(word));
  // The last-object word is pointed at the new object.
  if (const NodePtr& last = LastObjectWord(engine_)) AssignWord(engine_, *last, *added);
}

// ---- destruction ----

void TObjectSite::DestroyObjectEntry(int index) {
  TObjList& objects = ObjectList(engine_);
  TObjNode* node = objects.GetItem(index);
  // An index with no node is ignored.
  if (!node) return;
  if (!node->component) {
    throw ENura(FormatErrorMessage(engine_, SJ("オブジェクトの破壊で、") +
                                           ObjectText(node->name, "が特定できません。")));
  }
  // A control already freed with its container is only released.
  if (TGuiObject* object = GuiObjectOf(node->Control())) {
    // The object is emptied and hidden while it is still in the list. Only then is its node taken
    // out.
    object->Empty();
    object->Widget()->hide();
  }
  std::unique_ptr<TObjNode> taken = objects.Take(index);
  // The name is cleared so lookups by name no longer find the node while the window holds it for
  // deferred destruction.
  taken->name.clear();
  window_.QueueForDestruction(std::move(taken));
}

// Objects whose widgets lie on `area`.
std::string TObjectSite::NamesOn(QWidget& area) {
  // The loop starts at 1, skipping the main window entry. Only direct children of `area` count.
  // Each name is followed by CRLF, the last one included, and the result is empty when none match.
  std::string names;
  TObjList& objects = ObjectList(engine_);
  for (int i = 1; i < objects.Count(); ++i) {
    TObjNode* node = objects.GetItem(i);
    TGuiObject* object = node ? GuiObjectOf(node->Control()) : nullptr;
    if (object && object->Widget()->parentWidget() == &area) names += node->name + "\r\n";
  }
  return names;
}

void TObjectSite::MoveOnto(TGuiObject& parent, const std::string& childName) {
  // An empty child name does nothing.
  if (childName.empty()) return;
  NodePtr word = FindWord(engine_, childName);
  // Only a word of object kind leads to a node. Any other word, or a node without a GUI object, is
  // reported as not an object.
  TObjNode* node = word && word->kind == kWordObject ? NodeOf(word->id) : nullptr;
  TGuiObject* child = node ? GuiObjectOf(node->Control()) : nullptr;
  if (!child) throw ENura(FormatErrorMessage(engine_, "\"" + childName + SJ("\"は、オブジェクトではありません。")));
  QWidget* area = parent.ChildArea();
  QWidget* widget = child->Widget();
  // Qt cannot hold a container inside itself; a form or the main window
  // never becomes a child either.
  if (!area || widget == area || widget->isAncestorOf(area) || widget->isWindow()) {
    // The message names the container by the node of the parent's id. The name is empty when that
    // node is gone.
    const TObjNode* container = NodeOf(parent.Id());
    throw ENura(FormatErrorMessage(engine_, childName + SJ("を、") + (container ? container->name : "") +
                                           SJ("へ、親変更に失敗。")));
  }
  // The widget keeps the same coordinates, now relative to its new parent.
  const QPoint at = widget->pos();
  widget->setParent(area);
  widget->move(at);
  widget->show();
  // When the area sits two levels inside a QWidget and already has a minimum size, that minimum
  // grows to cover every child. A childrenRect ending at (199,99) gives a minimum of 200x100.
  if (area->parentWidget() && qobject_cast<QWidget*>(area->parentWidget()->parent()) &&
      area->minimumSize() != QSize(0, 0)) {
    area->setMinimumSize(area->childrenRect().bottomRight().x() + 1, area->childrenRect().bottomRight().y() + 1);
  }
}

TObjectSite* ObjectSiteOf(TNuraEngine& engine) {
  // The result is null when the engine's host is not a TfrmNura. The commands below then consume
  // their arguments and skip the object work.
  auto* window = dynamic_cast<TfrmNura*>(&EngineHost(engine));
  return window ? &window->Objects() : nullptr;
}

std::string PopObjectName(TNuraEngine& engine) {
  const std::string name = PopRawWord(engine);
  // Only double-quoted names are expanded here. Backtick names are left as written, unlike in
  // CreateObject.
  return !name.empty() && name.front() == '"' ? ExpandString(engine, name) : name;
}

void RaiseNotObject(TNuraEngine& engine, const std::string& name) {
  RaiseScriptError(engine, "\"" + name + SJ("\"は、オブジェクトではありません。"));
}

namespace {

TObjectSite* SiteOf(TNuraEngine& engine) { return ObjectSiteOf(engine); }
std::string PopName(TNuraEngine& engine) { return PopObjectName(engine); }

// "作成" ("?に,?を,?として"): position, name, kind.
void Create(TNuraEngine& engine, CommandId) {
  // Arguments are popped in reverse of the pattern: kind, then name, then position.
  const std::string kind = PopText(engine);
  const std::string name = PopRawArgument(engine);
  // This must be asked before the position is popped, since it concerns that remaining argument.
  const bool given = !SubjectLeftOut(engine);
  const std::string position = PopRawArgument(engine);
  if (TObjectSite* site = SiteOf(engine)) site->CreateObject(position, given, name, kind);
}

// "設定" ("?の,?を,?に"): object, property, value (as written: the property
// reads it).
void SetProperty(TNuraEngine& engine, CommandId) {
  const std::string value = PopRawArgument(engine);
  const std::string property = PopName(engine);
  // Only the name is filled in. NodeForWrite resolves the rest from it.
  THashNode named;
  named.name = PopName(engine);
  if (TObjectSite* site = SiteOf(engine)) site->SetObjectProperty(engine, named, property, value);
}

// "得る" ("?の,?を,?に"): object, property, variable.
void GetProperty(TNuraEngine& engine, CommandId) {
  const std::string variable = PopName(engine);
  const std::string property = PopName(engine);
  const std::string object = PopName(engine);
  NodePtr word = FindWord(engine, object);
  if (!word) RaiseScriptError(engine, SJ("単語\"") + object + SJ("\"は、定義されていません。"));
  if (word->kind != kWordObject) RaiseNotObject(engine, object);
  NodePtr target = FindWord(engine, variable);
  // A missing variable is created empty, so it exists even when no value is read into it.
  if (!target) target = AddVariable(engine, variable, "", "");
  if (target->isProtected) RaiseScriptError(engine, "\"" + variable + SJ("\"は、読取専用です。"));
  std::string value;
  TObjectSite* site = SiteOf(engine);
  // With no site, or when the read declines, the variable keeps its current value.
  if (!site || !site->GetObjectProperty(engine, object, property, value)) return;
  target->SetValue(value);
  // The annotation takes the result kind that Deliver set from the property's kind letter.
  target->SetAnnotation(ResultKind(engine));
}

// "オブジェクト破壊" ("?の"): the object named. Its own word goes; words
// that only refer to it ("その", "イベントオブジェクト") stay.
void DestroyObject(TNuraEngine& engine, CommandId) {
  const std::string name = PopName(engine);
  NodePtr word = FindWord(engine, name);
  if (!word) RaiseScriptError(engine, ObjectText(name, "が特定できません。"));
  if (word->kind != kWordObject) RaiseNotObject(engine, name);
  TObjNode* node = ObjectList(engine).GetItem(word->id);
  if (!node) {
    // A word of object kind whose node is gone is removed, unless it is the last-object word or
    // the event-object word.
    if (word != LastObjectWord(engine) && word->name != SJ("イベントオブジェクト")) DeleteWord(engine, name, false);
    return;
  }
  // Id 0, the main window, is never destroyed.
  if (word->id == 0) return;
  // The name is copied first, because DestroyObjectEntry clears the node's name.
  const std::string own = node->name;
  if (TObjectSite* site = SiteOf(engine)) site->DestroyObjectEntry(word->id);
  DeleteWord(engine, own, false);
}

// "オブジェクト全破壊": every object but the main window.
void DestroyAllObjects(TNuraEngine& engine, CommandId) {
  TObjList& objects = ObjectList(engine);
  TObjectSite* site = SiteOf(engine);
  for (int id = 1; id < objects.Count(); ++id) {
    TObjNode* node = objects.GetItem(id);
    if (!node) continue;
    // The name is copied before DestroyObjectEntry clears it. The word is deleted even when there
    // is no site or no component.
    const std::string name = node->name;
    if (site && node->component) site->DestroyObjectEntry(id);
    DeleteWord(engine, name, false);
  }
}

// "注目" ("?に"): the object gets the focus.
void Focus(TNuraEngine& engine, CommandId) {
  TObjList& objects = ObjectList(engine);
  std::string name = PopName(engine);
  // The object list is searched by name, first as given and then expanded. Words such as "その" are
  // not consulted here.
  TObjNode* node = objects.FindByName(name);
  if (!node) {
    name = ExpandString(engine, name);
    node = objects.FindByName(name);
  }
  TGuiObject* object = node ? GuiObjectOf(node->Control()) : nullptr;
  if (!object) RaiseScriptError(engine, ObjectText(name, "は、作成されていません。"));
  QWidget* widget = object->Widget();
  // Forms are raised and activated without the visibility checks below.
  if (node->kind == TObjectKind::Form) {
    widget->raise();
    widget->activateWindow();
    widget->setFocus();
    return;
  }
  // Any other object must be visible, enabled and able to take focus, or an error is raised.
  if (!widget->isVisible() || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
    RaiseScriptError(engine, "\"" + name + SJ("\"には、注目できません。"));
  widget->setFocus();
}

// "その単語に特定" ("?を"): "その" refers to the word.
void IdentifyWord(TNuraEngine& engine, CommandId) {
  const std::string name = PopName(engine);
  // Any word qualifies, not only objects.
  NodePtr word = FindWord(engine, name);
  if (!word) RaiseScriptError(engine, ObjectText(name, "は、作成されていません。"));
  const NodePtr& last = LastObjectWord(engine);
  // Nothing is reassigned when the last-object word is already that word.
  if (last && last != word) AssignWord(engine, *last, *word);
}

// The centring flag is only read at creation, in CreateObject, so objects already placed do not
// move.
void Center(TNuraEngine& engine, CommandId) { SetCentring(engine, true); }
void Uncenter(TNuraEngine& engine, CommandId) { SetCentring(engine, false); }

}  // namespace

constexpr CommandEntry kObjectCommands[] = {
    {CommandId::Create, Create},
    {CommandId::SetProperty, SetProperty},
    {CommandId::GetProperty, GetProperty},
    {CommandId::DestroyObject, DestroyObject},
    {CommandId::Focus, Focus},
    {CommandId::DestroyAllObjects, DestroyAllObjects},
    {CommandId::Center, Center},
    {CommandId::Uncenter, Uncenter},
    {CommandId::IdentifyWord, IdentifyWord},
};

void RegisterObjectCommands() {
  RegisterObjectKinds();
  RegisterArrangeCommands();
  // The kinds and the arrangement commands are registered along with this table.
  RegisterCommandTable(kObjectCommands);
}

}  // namespace nura
