/*
 * Implements what every GUI script object shares: the event bridge that turns Qt events into site
 * events, the common property reads and writes, fonts, colours and file-drop reception. After
 * construction Attach records the site and id, creates a TEventBridge as a child of the widget,
 * installs it on each event widget (or application-wide for key-preview kinds) and lets the kind
 * connect its signals with the bridge as context. The bridge then filters mouse, key and resize
 * events, asks the object whether they are its own (Watches, TakesKeysFrom) and passes them to the
 * site with the object's id and a slot number. Kinds override Read and Write and fall back to the
 * versions here, which return Unknown for properties none of them handles.
 */
#include "gui/objects/gui_object.h"

#include <QAbstractScrollArea>
#include <algorithm>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

#include "engine/command_api.h"
#include "engine/errors.h"
#include "engine/sjis_text.h"
#include "gui/file_drop.h"
#include "gui/fonts.h"
#include "gui/objects/object_site.h"
#include "gui/objects/virtual_key.h"
#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"
#include "platform/widgets/widget_placement.h"

namespace nura {

// ---- event bridge ----

// Carries the platform events of an object's widgets to the site. Click
// for kinds without a click signal is a button going up over the widget
// that it went down on.
class TEventBridge : public QObject {
 public:
  // `events` is the kind's TEventMask; `synthClick` turns on the click by press and release, for
  // kinds without a click signal.
  TEventBridge(TGuiObject& object, unsigned events, bool synthClick)
      : object_(object), events_(events), synthClick_(synthClick) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Without a site the event passes on untouched.
    TObjectSite* site = object_.Site();
    if (!site) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Resize:
        // Mouse and resize events count only on the object's event widgets, since an
        // application-wide filter sees every widget's events; keys are decided later by
        // TakesKeysFrom.
        if (!object_.Watches(watched)) return false;
        break;
      default:
        break;
    }
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        // Only the widget under the pointer takes it: an event that a child
        // left unhandled and that travels up to its parent is not the
        // parent's.
        if (Deepest(watched, static_cast<QMouseEvent&>(*event))) {
          auto& mouse = static_cast<QMouseEvent&>(*event);
          const bool handled = object_.HandleMouseFirst(watched, mouse);
          Mouse(*site, watched, mouse);
          // The event is consumed only when the kind's HandleMouseFirst answers true; the script's
          // mouse event is reported in either case.
          return handled;
        }
        return false;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (object_.TakesKeysFrom(watched)) Key(*site, static_cast<QKeyEvent&>(*event));
        // Keys are never consumed, so the widget still receives them.
        return false;
      case QEvent::Resize:
        object_.Resized(watched);
        return false;
      default:
        return false;
    }
  }

 private:
  static bool Deepest(QObject* watched, const QMouseEvent& e) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // No child under the point means this widget is the deepest one there.
    return widget && widget->childAt(e.position().toPoint()) == nullptr;
  }

  void Mouse(TObjectSite& site, QObject* watched, QMouseEvent& e) {
    const int id = object_.Id();
    const QPoint at = e.position().toPoint();
    const bool dbl = e.type() == QEvent::MouseButtonDblClick;
    const unsigned shift = ShiftFlags(e.modifiers(), e.buttons(), dbl);
    switch (e.type()) {
      case QEvent::MouseButtonPress:
        // Remembers the widget of the press for the click on release.
        pressedOn_ = watched;
        if (events_ & kOnMouseDown) site.MouseEvent(id, kSlotMouseDown, at, shift);
        return;
      case QEvent::MouseButtonRelease: {
        // Press, drag off the widget and release gives mouse up but no click; mouse up is reported
        // before the click.
        const bool click = synthClick_ && pressedOn_ == watched;
        pressedOn_ = nullptr;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (events_ & kOnMouseUp) site.MouseEvent(id, kSlotMouseUp, at, shift);
        if (click && (events_ & kOnClick) && widget && widget->rect().contains(at))
          site.PlainEvent(id, kSlotClick);
        return;
      }
      case QEvent::MouseButtonDblClick:
        if (events_ & kOnDblClick) site.MouseEvent(id, kSlotDblClick, at, shift);
        return;
      default:
        // Only MouseMove reaches this branch.
        if (events_ & kOnMouseMove) site.MouseEvent(id, kSlotMouseMove, at, shift);
        return;
    }
  }

  void Key(TObjectSite& site, QKeyEvent& e) {
    const bool press = e.type() == QEvent::KeyPress;
    if (!press && e.isAutoRepeat()) return;  // held keys repeat their press only
    if (!(events_ & (press ? kOnKeyDown : kOnKeyUp))) return;
    site.KeyEvent(object_.Id(), press ? kSlotKeyDown : kSlotKeyUp, VirtualKeyOf(e),
                  ShiftFlags(e.modifiers(), Qt::NoButton, false));
  }

  TGuiObject& object_;
  unsigned events_;
  bool synthClick_;
  // Only compared with watched objects, never dereferenced.
  QObject* pressedOn_ = nullptr;
};

// ---- object ----

TGuiObject::TGuiObject(TObjectKind kind, QWidget* widget, bool owned)
    : kind_(kind), widget_(widget), owned_(owned) {}

// The bridge goes first: no event or signal reaches a freed object.
TGuiObject::~TGuiObject() {
  // The file-drop receiver goes before the widget it was given by SetControl.
  fileDrop_.reset();
  delete bridge_.data();
  // Only owned widgets are freed, and only while still alive; the main window's widget is left.
  if (owned_ && widget_) delete widget_.data();
}

void TGuiObject::Attach(TObjectSite& site, int id) {
  site_ = &site;
  id_ = id;
  // With its widget already gone the object gets a site and id but no bridge or signals.
  if (!widget_) return;
  bridge_ = new TEventBridge(*this, Events(), !ClicksBySignal());
  // As the widget's child the bridge dies with it; bridge_ is a QPointer, so the destructor then
  // deletes null.
  bridge_->setParent(widget_.data());
  // Key-preview kinds filter every application event, and Watch then installs no per-widget
  // filter, so no event reaches the bridge twice.
  if (PreviewsKeys()) qApp->installEventFilter(bridge_);
  for (QWidget* w : EventWidgets()) Watch(w);
  ConnectSignals();
}

void TGuiObject::Watch(QWidget* widget) {
  if (!bridge_ || !widget) return;
  if (!PreviewsKeys()) widget->installEventFilter(bridge_);
  // Mouse tracking makes moves arrive without a pressed button.
  if (Events() & kOnMouseMove) widget->setMouseTracking(true);
}

bool TGuiObject::Watches(QObject* watched) const {
  auto* widget = qobject_cast<QWidget*>(watched);
  // The list is rebuilt on each call, so a widget such as a main window's current central widget
  // is judged as it is now.
  return widget && EventWidgets().contains(widget);
}

QList<QWidget*> TGuiObject::EventWidgets() const {
  QList<QWidget*> widgets;
  if (!widget_) return widgets;
  widgets << widget_.data();
  // A scroll area receives its mouse events on the viewport, so that is watched as well.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget_.data())) widgets << area->viewport();
  return widgets;
}

void TGuiObject::Fire(int slot) {
  // Before Attach no slot fires.
  if (site_) site_->PlainEvent(id_, slot);
}

// A key that the focused child left unhandled travels up to its parents;
// it is the child's event, not theirs.
bool TGuiObject::TakesKeysFrom(QObject* watched) const {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  QWidget* focus = QApplication::focusWidget();
  // A parent receiving a key from a focused descendant counts only when that descendant is one of
  // its own event widgets, such as a scroll area's viewport.
  if (!focus || focus == widget || !widget->isAncestorOf(focus)) return true;
  return EventWidgets().contains(focus);
}

// One receiver per control, however often reception is switched on; off
// turns acceptance off, detaches and frees it.
void TGuiObject::AcceptFileDrops(bool on) {
  if (!on) {
    if (fileDrop_) fileDrop_->SetAccept(false);
    fileDrop_.reset();
    return;
  }
  // Already on, or widget gone: nothing changes, so a second call makes no second receiver.
  if (fileDrop_ || !widget_) return;
  fileDrop_ = std::make_unique<TFileDrop>();
  // Only the file list goes on to the site; the other arguments are ignored.
  fileDrop_->OnFileDrop = [this](int, const QStringList& files, int, int) {
    if (site_) site_->FilesDropped(id_, files);
  };
  fileDrop_->SetControl(widget_.data());
}

QSize TGuiObject::ContentSize() const { return Widget()->size(); }

void TGuiObject::SetContentSize(const QSize& size) {
  // Negative sizes become 0.
  Widget()->resize(ClampExtent(size.width()), ClampExtent(size.height()));
}

// Worked: 40000 becomes 32767 and -40000 becomes -32768; extents never go below 0.
int ClampCoordinate(int value) { return std::clamp(value, -32768, 32767); }
int ClampExtent(int value) { return std::clamp(value, 0, 32767); }

void TGuiObject::ApplyFont(const std::string& name, int size, int style) {
  QFont font = FontWidget()->font();
  // An empty name keeps the family and a size of 0 or less keeps the size; the style is always
  // applied.
  if (!name.empty()) font.setFamily(SjisToQString(name));
  if (size > 0) font.setPointSize(ClampFontSize(size));
  SetFontStyle(font, style);
  SetFont(font);
}

void TGuiObject::SetFont(const QFont& font) {
  FontWidget()->setFont(font);
  FitToFont();
}

int FontFittedHeight(const QWidget& control, int designed, int extra) {
  // Worked: designed 21 and extra 2 give 21 for a 17-pixel line height and 26 for 24 pixels.
  return std::max(designed, QFontMetrics(control.font()).height() + extra);
}

void TGuiObject::ApplyTextColour(int32_t colour) {
  QWidget* w = FontWidget();
  QPalette pal = w->palette();
  const QColor c = ColourOf(colour);
  // The text colour goes to the plain, text-entry and button text roles, so labels, edits and
  // buttons all take it.
  pal.setColor(QPalette::WindowText, c);
  pal.setColor(QPalette::Text, c);
  pal.setColor(QPalette::ButtonText, c);
  w->setPalette(pal);
}

namespace {

std::string Pair(int a, int b) { return "(" + std::to_string(a) + "," + std::to_string(b) + ")"; }

// The properties that place an object: those of a window are its frame's.
bool Places(TProperty p) {
  switch (p) {
    case TProperty::X:
    case TProperty::Y:
    case TProperty::Size:
    case TProperty::Position:
    case TProperty::Right:
    case TProperty::Bottom:
      return true;
    default:
      return false;
  }
}

}  // namespace

TReadResult TGuiObject::Read(TProperty p, TPropertyValue& out) {
  QWidget* frame = Widget();
  // Placing reads wait for the window frame so the position is that of the framed window.
  if (Places(p)) AwaitWindowFrame(*frame);
  const QSize size = ContentSize();
  // Without a site the gap is 8 pixels.
  const int gap = site_ ? site_->PlacementGap() : 8;
  switch (p) {
    case TProperty::X: out.Number(frame->x()); break;
    case TProperty::Y: out.Number(frame->y()); break;
    case TProperty::Width:
    case TProperty::W: out.Number(size.width()); break;
    case TProperty::Height:
    case TProperty::H: out.Number(size.height()); break;
    case TProperty::Size:
      // Left, top, right, bottom: a frame at (10,20) with 100x30 content reads "(10,20,110,50)".
      out.Set("(" + std::to_string(frame->x()) + "," + std::to_string(frame->y()) + "," +
                  std::to_string(frame->x() + size.width()) + "," +
                  std::to_string(frame->y() + size.height()) + ")",
              "s");
      break;
    case TProperty::Position: out.Set(Pair(frame->x(), frame->y()), "s"); break;
    // Worked: at (10,20), width 100, gap 8 reads "(118,20)", where an object to the right would
    // go.
    case TProperty::Right: out.Set(Pair(frame->x() + size.width() + gap, frame->y()), "s"); break;
    case TProperty::Bottom: out.Set(Pair(frame->x(), frame->y() + size.height() + gap), "s"); break;
    case TProperty::Text:
      if (const std::optional<std::string> caption = Caption()) {
        out.Set(*caption, "s");
        break;
      }
      return TReadResult::WordValue;
    case TProperty::Title:
    case TProperty::Picture:
    case TProperty::AddPicture:
      return TReadResult::WordValue;
    case TProperty::Items:
      // The names the site finds on the child area; a non-container reads an empty text.
      out.Set(ChildArea() && site_ ? site_->NamesOn(*ChildArea()) : "", "s");
      break;
    case TProperty::ShortCut:
    case TProperty::Sound:
    case TProperty::SelText:
    case TProperty::Url:
      out.Set("", "s");
      break;
    case TProperty::Value:
    case TProperty::Maximum:
    case TProperty::Minimum:
    case TProperty::Transparent:
    case TProperty::Resizable:
    case TProperty::RepeatCount:
    case TProperty::SelStart:
    case TProperty::SelLength:
    case TProperty::Style:
    case TProperty::Ime:
      out.Number(0);
      break;
    case TProperty::Visible: out.Flag(!frame->isHidden()); break;
    case TProperty::Enabled: out.Flag(frame->isEnabled()); break;
    case TProperty::Colour:
      // Kinds without a background colour, or whose colour does not read, give 0.
      if (HasColour() && ReadsColour()) out.Number(ColourValue(Widget()->palette().color(ColourRole())));
      else out.Number(0);
      break;
    case TProperty::FontName:
      out.Set(HasFont() ? QStringToSjis(FontWidget()->font().family()) : "", "s");
      break;
    case TProperty::FontSize: out.Number(HasFont() ? FontWidget()->font().pointSize() : 0); break;
    case TProperty::FontColour:
      out.Number(HasFont() ? ColourValue(FontWidget()->palette().color(QPalette::WindowText)) : 0);
      break;
    case TProperty::FileDrop: out.text.clear(); break;
    case TProperty::Handle:
      // The control's native window, made on first request.
      out.Number(static_cast<long long>(frame->winId()));
      break;
    default:
      // Neither the kind nor the base knows this property.
      return TReadResult::Unknown;
  }
  return TReadResult::Done;
}

TWriteResult TGuiObject::Write(TProperty p, TPropertyInput& in) {
  QWidget* frame = Widget();
  if (Places(p)) AwaitWindowFrame(*frame);
  const int gap = site_ ? site_->PlacementGap() : 8;
  switch (p) {
    case TProperty::X: frame->move(ClampCoordinate(in.Number()), frame->y()); break;
    case TProperty::Y: frame->move(frame->x(), ClampCoordinate(in.Number())); break;
    case TProperty::Width:
    case TProperty::W:
      SetContentSize(QSize(in.Number(), ContentSize().height()));
      // With centring on, a new width centres the control in its parent again.
      if (site_ && site_->Centring()) site_->CentreInParent(*frame);
      break;
    case TProperty::Height:
    case TProperty::H: {
      const int h = ClampExtent(in.Number());
      SetContentSize(QSize(ContentSize().width(), h));
      // Worked: y 20, height 30, gap 8 puts the next object at y 58, below this one.
      SetNextObjectPosition(in.Engine(), frame->x(), frame->y() + h + gap);
      break;
    }
    case TProperty::Size: {
      const TRect r = ParseRectangle(in.Engine(), in.Text());
      const int left = ClampCoordinate(r.left), top = ClampCoordinate(r.top);
      const int bottom = ClampCoordinate(r.bottom);
      frame->move(left, top);
      // A right edge left of `left` gives a negative width, which SetContentSize clamps to 0.
      SetContentSize(QSize(ClampCoordinate(r.right) - left, bottom - top));
      if (site_ && site_->Centring()) site_->CentreInParent(*frame);
      // The next object goes below the bottom edge plus the gap, at the same left.
      SetNextObjectPosition(in.Engine(), left, bottom + gap);
      break;
    }
    case TProperty::Position: {
      int x = 0, y = 0;
      ParseCoordinates(in.Engine(), in.Text(), x, y);
      frame->move(ClampCoordinate(x), ClampCoordinate(y));
      break;
    }
    case TProperty::Text:
    case TProperty::Title:
      in.StoreValue();
      // The value is stored first, so the word keeps the text even when a caption-less kind
      // refuses.
      if (!Caption()) return TWriteResult::Refused;
      SetCaption(in.Text());
      break;
    case TProperty::Value:
    case TProperty::Picture:
      // The word's value is stored before the kind refuses.
      in.StoreValue();
      return TWriteResult::Refused;
    case TProperty::Visible: frame->setVisible(in.Integer(0) != 0); break;
    case TProperty::Enabled: frame->setEnabled(in.Integer(0) != 0); break;
    case TProperty::Colour: {
      // Kinds without a background colour leave the property unknown.
      if (!HasColour()) return TWriteResult::Unknown;
      QPalette pal = Widget()->palette();
      pal.setColor(ColourRole(), ColourOf(in.Colour(-1)));
      Widget()->setPalette(pal);
      // Background fill makes the widget paint the palette colour just set.
      Widget()->setAutoFillBackground(true);
      break;
    }
    case TProperty::FontName: {
      if (!HasFont()) return TWriteResult::Unknown;
      int style = 0, size = 0;
      const std::string name = ParseFontText(in.Engine(), in.Text(), style, size);
      // A font text without a size takes the "文字サイズ" system variable, or 9 when that is no
      // integer.
      if (size <= 0) size = StrictInteger(WordValue(in.Engine(), SJ("文字サイズ")), 9);
      ApplyFont(name, size, style);
      break;
    }
    case TProperty::FontSize: {
      if (!HasFont()) return TWriteResult::Unknown;
      QFont font = FontWidget()->font();
      const int size = in.Integer(9);
      // A size of 0 or less keeps the current size, yet SetFont still refits the control.
      if (size > 0) font.setPointSize(ClampFontSize(size));
      SetFont(font);
      break;
    }
    case TProperty::FontColour:
      if (!HasFont()) return TWriteResult::Unknown;
      ApplyTextColour(in.Colour(0));
      break;
    // Any text other than "0", once trimmed, turns reception on.
    case TProperty::FileDrop: AcceptFileDrops(TrimText(in.Text()) != "0"); break;
    case TProperty::Items:
      if (!ChildArea() || !site_) return TWriteResult::Unknown;
      // Each trimmed line names an object to move onto this one.
      for (const std::string& line : SplitLines(in.Text())) site_->MoveOnto(*this, TrimText(line));
      break;
    default:
      return TWriteResult::Unknown;
  }
  return TWriteResult::Done;
}

TReadResult TGuiObject::ReadValue(TPropertyValue& out) {
  const std::optional<std::string> caption = Caption();
  // Caption-less kinds have no value by default.
  if (!caption) return TReadResult::Unknown;
  out.Set(*caption, "s");
  return TReadResult::Done;
}

void TGuiObject::AssignValue(TPropertyInput& in) {
  // Assigning to a caption-less object changes nothing.
  if (Caption()) SetCaption(in.Text());
}

TGuiObject* GuiObjectOf(TScriptObject* object) { return dynamic_cast<TGuiObject*>(object); }

TGuiObject& LiveObjectNamed(TNuraEngine& engine, const std::string& name) {
  const TObjNode* node = ObjectList(engine).FindByName(name);
  TGuiObject* object = node ? GuiObjectOf(node->Control()) : nullptr;
  // A missing name, a non-GUI object and a freed widget all raise the same error.
  if (!object || !object->Alive()) RaiseScriptError(engine, SJ("オブジェクト\"") + name + SJ("\"は、作成されていません。"));
  return *object;
}

QColor ColourOf(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  // Worked: 0x0000FF gives red 255 and 0xFF0000 blue 255; the top byte is dropped.
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

int32_t ColourValue(const QColor& colour) {
  // The inverse of ColourOf; alpha is not kept.
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

}  // namespace nura
