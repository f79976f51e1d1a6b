/*
 * Implements the form kind and the main-window object on top of TGuiObject. A form's geometry is
 * its client area: ContentSize reads it, and SetContentSize resizes the whole window by the
 * difference between the requested and the current client size, so the frame is kept. Resize
 * events of the client reach Resized, which refits the inner picture for ordinary forms (not the
 * main window) and then fires the change slot. The main window object differs in its client (the
 * central widget when there is one), in watching that client too, and in also setting the
 * application title with its caption. MakeForm builds a white window with a picture of the same
 * size, applies the recipe's font and shows it centred.
 */
#include "gui/objects/form_object.h"

#include <QApplication>
#include <algorithm>
#include <QScreen>

#include "engine/command_api.h"
#include "gui/dialog_forms.h"
#include "gui/main_window.h"
#include "gui/objects/object_kinds.h"
#include "gui/objects/object_registry.h"
#include "gui/objects/object_site.h"
#include "gui/picture_box.h"
#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"
#include "platform/widgets/widget_placement.h"

namespace nura {

namespace {
// Upper bound for a form's client width and height; SetContentSize clamps each requested side to
// 1..4096 pixels.
constexpr int kMaxClient = 4096;
}  // namespace

TFormObject::TFormObject(QWidget* window, TPictureBox* picture, bool owned)
    : TGuiObject(TObjectKind::Form, window, owned), picture_(picture) {}

// The window and its inner picture both deliver the form's mouse and key events; the picture is
// skipped once it has been freed.
QList<QWidget*> TFormObject::EventWidgets() const {
  QList<QWidget*> widgets;
  if (Widget()) widgets << Widget();
  if (picture_) widgets << picture_.data();
  return widgets;
}

QWidget* TFormObject::ChildArea() const { return Client(); }

// The client area as the window's size gives it (a main window without its
// menu bar), also before a hidden window has laid out its parts.
QSize TFormObject::ContentSize() const { return ClientSizeOf(Widget()); }

// The window grows or shrinks by what its client area must change.
void TFormObject::SetContentSize(const QSize& size) {
  QWidget* window = Widget();
  // The inner picture follows the client area: a window larger than a big
  // screen would only cost memory.
  const QSize client(std::clamp(size.width(), 1, kMaxClient), std::clamp(size.height(), 1, kMaxClient));
  // Worked: a 416x339 window with a 400x300 client asked for 500x400 becomes 516x439.
  window->resize(client + window->size() - ContentSize());
}

void TFormObject::Resized(QObject* widget) {
  // Resize events of other event widgets, such as the picture itself, are ignored here.
  if (widget != Client()) return;
  // The picture is refitted only while it exists, the kind lets it follow and the object has a
  // site.
  if (picture_ && PictureFollows() && Site()) Site()->Window().FitFormImage(Widget());
  Fire(kSlotChange);
}

bool TFormObject::TakesKeysFrom(QObject* watched) const {
  auto* widget = qobject_cast<QWidget*>(watched);
  // Keys from widgets in another top-level window are not this form's.
  if (!widget || widget->window() != Widget()) return false;
  QWidget* focus = QApplication::focusWidget();
  // With a focused widget only that widget's own event counts, so a key travelling up through its
  // parents is reported once; with no focus only the window's own.
  return focus ? widget == focus : widget == Widget();
}

void TFormObject::SetCaption(const std::string& text) { Widget()->setWindowTitle(SjisToQString(text)); }

void TFormObject::Empty() { Widget()->close(); }

std::optional<std::string> TFormObject::Caption() const { return QStringToSjis(Widget()->windowTitle()); }

TReadResult TFormObject::Read(TProperty p, TPropertyValue& out) {
  TPictureBox* picture = picture_.data();
  switch (p) {
    case TProperty::Title:
      // A form's Caption always holds a value, so it is read without a check.
      out.Set(*Caption(), "s");
      return TReadResult::Done;
    case TProperty::Stretch:
      out.Flag(picture && picture->Stretch());
      return TReadResult::Done;
    case TProperty::Transparent:
      out.Flag(picture && picture->Transparent());
      return TReadResult::Done;
    case TProperty::Resizable:
      // Reads true unless minimum and maximum size are equal, as the fixed size written below
      // makes them.
      out.Flag(Widget()->minimumSize() != Widget()->maximumSize());
      return TReadResult::Done;
    case TProperty::Style:
      // The border style last written by Resizable or Style; a window never given one reads 2.
      out.Number(Widget()->property("nuraBorderStyle").isValid()
                     ? Widget()->property("nuraBorderStyle").toInt()
                     : 2);
      return TReadResult::Done;
    default:
      return TGuiObject::Read(p, out);
  }
}

TWriteResult TFormObject::Write(TProperty p, TPropertyInput& in) {
  TPictureBox* picture = picture_.data();
  QWidget* window = Widget();
  switch (p) {
    case TProperty::Picture:
      in.StoreValue();
      // The value is stored even when the picture is gone; nothing more happens then.
      if (!picture) return TWriteResult::Done;
      picture->ClearPicture();
      // An empty text only clears the picture; any other text loads a picture through the main
      // window.
      if (!in.Text().empty()) picture->ShowPicture(Site()->Window().LoadPicture(in.Text()));
      return TWriteResult::Done;
    case TProperty::Stretch:
      if (picture) picture->SetStretch(in.Integer(0) > 0);
      return TWriteResult::Done;
    case TProperty::Transparent:
      in.StoreValue();
      if (picture) picture->SetTransparent(in.Number() > 0);
      return TWriteResult::Done;
    case TProperty::Colour: {
      // The colour goes to the window background and, resized to the client, to a 24-bit bitmap of
      // the picture, so the drawing surface shows it too.
      const int32_t colour = in.Colour(-1);
      QPalette pal = window->palette();
      pal.setColor(QPalette::Window, ColourOf(colour));
      window->setPalette(pal);
      if (picture) {
        picture->resize(Client()->size());
        picture->Bitmap().SetSize(picture->width(), picture->height(), 24);
        picture->FillBitmap(colour);
      }
      return TWriteResult::Done;
    }
    case TProperty::Resizable:
      // A sizeable frame is border style 2, a fixed single frame style 1.
      if (in.Number() >= 1) {
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->setProperty("nuraBorderStyle", 2);
      } else {
        // Fixing the current size makes minimum equal maximum, which Read reports as not
        // resizable.
        window->setFixedSize(window->size());
        window->setProperty("nuraBorderStyle", 1);
      }
      return TWriteResult::Done;
    case TProperty::Style: {
      const int style = in.Number();
      window->setProperty("nuraBorderStyle", style);
      // The main window applies the border style itself; other forms change their window flags.
      if (auto* main = qobject_cast<TfrmNura*>(window)) {
        main->SetMainWindowBorderStyle(style);
        return TWriteResult::Done;
      }
      ChangeWindowFlags(*window, BorderStyleFlags(style));
      return TWriteResult::Done;
    }
    // A window's own size never moves where the next object goes.
    case TProperty::Height:
    case TProperty::H:
      // Keeps the client width; the height is clamped to 0..32767 and then to 1..kMaxClient by
      // SetContentSize.
      SetContentSize(QSize(ContentSize().width(), ClampExtent(in.Number())));
      return TWriteResult::Done;
    case TProperty::Size: {
      const TRect r = ParseRectangle(in.Engine(), in.Text());
      const int left = ClampCoordinate(r.left), top = ClampCoordinate(r.top);
      // Waits for the window frame before moving, as the base class does for every placing
      // property.
      AwaitWindowFrame(*window);
      window->move(left, top);
      // Right and bottom become the client size: "(10,20,410,320)" gives a 400x300 client at
      // (10,20).
      SetContentSize(QSize(ClampCoordinate(r.right) - left, ClampCoordinate(r.bottom) - top));
      return TWriteResult::Done;
    }
    default:
      return TGuiObject::Write(p, in);
  }
}

// ---- the main window ----

TMainWindowObject::TMainWindowObject(TfrmNura& window) : TFormObject(&window, window.img, false) {}

QWidget* TMainWindowObject::Client() const {
  auto* window = qobject_cast<QMainWindow*>(Widget());
  // Without a central widget the window itself is the client.
  return window && window->centralWidget() ? window->centralWidget() : Widget();
}

QList<QWidget*> TMainWindowObject::EventWidgets() const {
  QList<QWidget*> widgets = TFormObject::EventWidgets();
  // The central widget is watched too, so its clicks and its resizes, which drive Resized, reach
  // the object.
  if (Client() != Widget()) widgets << Client();
  return widgets;
}

void TMainWindowObject::SetCaption(const std::string& text) {
  TFormObject::SetCaption(text);
  SetApplicationTitle(SjisToQString(text));
}

// ---- creation ----

namespace {

constexpr int kFormWidth = 400, kFormHeight = 300;

std::unique_ptr<TGuiObject> MakeForm(const TObjectRecipe& recipe) {
  // Qt::Window makes it a top-level window of its own, although it is parented to the recipe's
  // window.
  auto* window = new QWidget(&recipe.window, Qt::Window);
  window->setWindowIcon(recipe.window.windowIcon());
  QPalette pal = window->palette();
  pal.setColor(QPalette::Window, Qt::white);
  window->setPalette(pal);
  window->setAutoFillBackground(true);
  window->setWindowTitle(SjisToQString(recipe.caption));
  window->resize(kFormWidth, kFormHeight);
  // The picture starts at the window's initial size and is filled white (0xFFFFFF in 0x00BBGGRR).
  auto* picture = new TPictureBox(window, kFormWidth, kFormHeight);
  picture->setObjectName("img");
  picture->FillBitmap(0xFFFFFF);
  // Owned: freeing the object deletes the window and, as its child, the picture.
  auto object = std::make_unique<TFormObject>(window, picture, true);
  object->ApplyFont(recipe.fontName, recipe.fontSize, recipe.fontStyle);
  object->ApplyTextColour(recipe.fontColour);
  // Centred once before showing, by the unframed size.
  CenterOnScreen(window);
  window->show();
  TakeFocusWithoutWindowManager(*window);
  // Once the window manager has framed it, centred again by its own frame.
  AwaitWindowFrame(*window);
  CenterOnScreen(window);
  return object;
}

}  // namespace

void RegisterFormKind() { RegisterObjectKind(TObjectKind::Form, MakeForm); }

}  // namespace nura
