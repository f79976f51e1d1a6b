// コンボ (kind 4): an editable combo box without a length limit.
#include <QComboBox>
#include <QLineEdit>

#include "engine/sjis_text.h"
#include "gui/objects/object_kinds.h"
#include "gui/objects/object_registry.h"
#include "gui/objects/text_selection.h"
#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"

namespace nura {
namespace {

class TComboObject : public TGuiObject {
 public:
  explicit TComboObject(QComboBox* combo) : TGuiObject(TObjectKind::Combo, combo, true) {}
  QComboBox* Combo() const { return static_cast<QComboBox*>(Widget()); }

  // clear() also empties the edit text, so the typed text is saved first and put back only in an
  // editable combo. Items come one per line, sorted when Sort is on.
  void SetItems(const std::string& text) {
    const QString edit = Combo()->currentText();
    Combo()->clear();
    for (const std::string& line : SplitLines(text)) Combo()->addItem(SjisToQString(line));
    if (sorted_) Combo()->model()->sort(0);
    if (Combo()->isEditable()) Combo()->setEditText(edit);
  }

  TReadResult Read(TProperty p, TPropertyValue& out) override {
    switch (p) {
      case TProperty::Items: {
        std::vector<std::string> lines;
        for (int i = 0; i < Combo()->count(); ++i) lines.push_back(QStringToSjis(Combo()->itemText(i)));
        out.Set(JoinLines(lines), "s");
        return TReadResult::Done;
      }
      // The current index is -1 when no item is selected.
      case TProperty::Value: out.Number(Combo()->currentIndex()); return TReadResult::Done;
      case TProperty::Editable: out.Flag(Combo()->isEditable()); return TReadResult::Done;
      default:
        // A combo that is not editable has no line edit, so selection properties fall through to
        // the IME check and the base class.
        if (QLineEdit* edit = Combo()->lineEdit()) {
          if (auto done = ReadLineSelection(*edit, p, out)) return *done;
        }
        if (p == TProperty::Ime) {
          out.Number(ImeMode(*Combo()));
          return TReadResult::Done;
        }
        return TGuiObject::Read(p, out);
    }
  }

  TWriteResult Write(TProperty p, TPropertyInput& in) override {
    switch (p) {
      case TProperty::Items:
        SetItems(in.Text());
        return TWriteResult::Done;
      case TProperty::Value: {
        in.StoreValue();
        // Indices outside 0..count-1 are ignored. With 3 items, 3 or -1 leave the selection as it
        // is.
        const int n = in.Integer(-1);
        if (n >= 0 && n < Combo()->count()) Combo()->setCurrentIndex(n);
        return TWriteResult::Done;
      }
      case TProperty::Editable:
        in.StoreValue();
        SetEditable(in.Number() != 0);
        return TWriteResult::Done;
      case TProperty::Sort:
        // Turning Sort off keeps the current order; only later SetItems calls stay unsorted.
        sorted_ = in.Integer(0) != 0;
        if (sorted_) Combo()->model()->sort(0);
        return TWriteResult::Done;
      case TProperty::Ime:
        SetImeMode(*Combo(), in.Number());
        // The IME mode goes to both the combo and its line edit, if there is one.
        if (QLineEdit* edit = Combo()->lineEdit()) SetImeMode(*edit, in.Number());
        return TWriteResult::Done;
      default:
        if (QLineEdit* edit = Combo()->lineEdit()) {
          if (auto done = WriteLineSelection(*edit, p, in)) return *done;
        }
        return TGuiObject::Write(p, in);
    }
  }

  std::optional<std::string> Caption() const override { return QStringToSjis(Combo()->currentText()); }
  void SetCaption(const std::string& caption) override {
    const QString text = SjisToQString(caption);
    if (Combo()->isEditable()) {
      Combo()->setEditText(text);
      Combo()->lineEdit()->setCursorPosition(0);  // its start shows, as in an edit
    } else {
      // findText gives -1 for a text that is not an item, which clears the selection.
      Combo()->setCurrentIndex(Combo()->findText(text));
    }
  }
  void Empty() override { Combo()->clear(); }

 protected:
  unsigned Events() const override { return kOnChange | kOnClick | kOnDblClick | kOnKeys; }
  bool ClicksBySignal() const override { return true; }
  // The line edit is added so that key and mouse events typed into it reach this object too.
  QList<QWidget*> EventWidgets() const override {
    QList<QWidget*> widgets = TGuiObject::EventWidgets();
    if (Combo() && Combo()->lineEdit()) widgets << Combo()->lineEdit();
    return widgets;
  }
  void ConnectSignals() override {
    // activated comes from a choice in the list, and editTextChanged from changes to the edit
    // text.
    QObject::connect(Combo(), &QComboBox::activated, Context(), [this] { Fire(kSlotClick); });
    QObject::connect(Combo(), &QComboBox::editTextChanged, Context(), [this] { Fire(kSlotChange); });
  }
  bool HasFont() const override { return true; }
  bool HasColour() const override { return true; }
  QPalette::ColorRole ColourRole() const override { return QPalette::Base; }
  // As high as its font needs, like the platform's combo box, never below
  // the designed 21 pixels.
  void FitToFont() override { Combo()->resize(Combo()->width(), FontFittedHeight(*Combo(), kHeight, 4)); }

 public:
  static constexpr int kHeight = 21;

 private:
  // Does nothing when unchanged. Turning editing on makes a new line edit, so it gets the 32767
  // limit and is watched again.
  void SetEditable(bool on) {
    if (on == Combo()->isEditable()) return;
    Combo()->setEditable(on);
    if (QLineEdit* edit = Combo()->lineEdit()) {
      edit->setMaxLength(32767);
      Watch(edit);
    }
  }

  bool sorted_ = false;
};

std::unique_ptr<TGuiObject> MakeCombo(const TObjectRecipe& recipe) {
  auto* combo = new QComboBox(ObjectParent(recipe));
  combo->setEditable(true);
  // NoInsert keeps Enter from adding the typed text as a new item.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->lineEdit()->setMaxLength(32767);
  // The default size is 145 by kHeight.
  combo->resize(145, TComboObject::kHeight);
  auto object = std::make_unique<TComboObject>(combo);
  ApplyRecipeFont(*object, recipe);
  return object;
}

}  // namespace

void RegisterComboKind() { RegisterObjectKind(TObjectKind::Combo, MakeCombo); }

}  // namespace nura
