/*
 * Builds the program's fixed-size message box and input box, along with the helpers they share: a
 * settable application title, a frame without minimise or maximise, centring by the expected
 * frame, a dialog font taken from a style, button sizing and line wrapping. Each dialog lays
 * itself out in showEvent, so the message or text set before showing is what gets measured. The
 * label is sized first, the controls are placed below it, the client size is fixed and the window
 * is centred. The input box resets answer and cancelled on each show, and only the OK handler sets
 * them again.
 */
#include "gui/dialog_forms.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "gui/fonts.h"
#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"
#include "platform/widgets/widget_placement.h"

namespace nura {

// ---- shared helpers ----

namespace {

// Kept here rather than as Qt's application display name, which Qt would
// append to the caption of every window.
QString& Title() {
  static QString title;
  return title;
}

}  // namespace

// An empty stored title falls back to the default caption, so setting an empty title restores the
// default.
QString ApplicationTitle() { return Title().isEmpty() ? SjisToQString(SJ("ぬらせら")) : Title(); }

void SetApplicationTitle(const QString& title) { Title() = title; }

// A title bar with the system menu and the close box only: the window
// manager offers neither minimising nor maximising.
void SetFixedDialogFrame(QWidget* form) {
  form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

// By the frame, also the first time, before the window manager has framed
// the window.
void CenterOnScreen(QWidget* form) {
  const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // The frame margins are added so the whole framed window is centred, not just its client area.
  // For example, a 1920x1080 screen at the origin and an outer size of 420x240 give a top-left of
  // (750, 420).
  const QSize outer = form->size().grownBy(ExpectedFrameMargins(*form));
  MoveFrameTo(*form, QPoint(area.x() + (area.width() - outer.width()) / 2,
                            area.y() + (area.height() - outer.height()) / 2));
}

QFont DialogFont(const TDialogStyle& style, const QFont& base) {
  QFont font = base;
  if (!style.fontName.empty()) font.setFamily(SjisToQString(style.fontName));
  if (style.fontSize > 0) font.setPointSize(ClampFontSize(style.fontSize));
  SetFontStyle(font, style.fontStyle);
  return font;
}

Qt::InputMethodHints ImeHints(TImeMode mode) {
  // Only the closed mode asks for Latin input; every other mode leaves the hints empty.
  return mode == TImeMode::Closed ? Qt::ImhPreferLatin : Qt::ImhNone;
}

// The caption (and its icon) with 8 pixels on each side, the frame
// included, and the font's height with 4 above and below.
QSize FittedSize(const QPushButton& button, QSize minimum) {
  const QFontMetrics metrics(button.font());
  QString caption = button.text();
  // Removes every '&' that is not followed by another '&', so "&OK" measures as "OK" and "&&" as a
  // single "&".
  caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  const int icon = button.icon().isNull() ? 0 : button.iconSize().width() + 4;
  // Example: a caption 50 px wide with no icon and a font 16 px high gives 66x24, which the 75x25
  // minimum raises to 75x25.
  return minimum.expandedTo(QSize(metrics.horizontalAdvance(caption) + icon + 16, metrics.height() + 8));
}

QStringList WrapLines(const QString& text, const QFont& font, int width) {
  QString normal = text;
  // CRLF is replaced before lone CRs so that each CRLF becomes one break, not two.
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QStringList lines;
  for (const QString& line : normal.split('\n')) {
    QTextLayout layout(line, font);
    layout.setTextOption(option);
    layout.beginLayout();
    const qsizetype before = lines.size();
    for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine()) {
      // Wrapping uses a width of at least 1, so a zero or negative width still lays out, one piece
      // per line.
      part.setLineWidth(std::max(1, width));
      lines << line.mid(part.textStart(), part.textLength());
    }
    layout.endLayout();
    // A paragraph that produced no line still adds an empty one, so blank lines keep their place.
    if (lines.size() == before) lines << QString();
  }
  return lines;
}

int WidestWindow(const QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  // Three quarters of the available width, e.g. 1440 on a 1920-pixel screen; 768 when there is no
  // screen at all.
  return screen ? screen->availableGeometry().width() * 3 / 4 : 768;
}

void LayOutButtonPair(QWidget& panel, QPushButton& ok, QPushButton& cancel) {
  const QSize designed(75, 25);
  // Both buttons take the larger of their fitted sizes. With 75x25, OK spans x 4 to 79, Cancel 95
  // to 170, and the panel is 174x33.
  const QSize size = FittedSize(ok, designed).expandedTo(FittedSize(cancel, designed));
  ok.setGeometry(4, 4, size.width(), size.height());
  cancel.setGeometry(size.width() + 20, 4, size.width(), size.height());
  panel.resize(2 * size.width() + 24, size.height() + 8);
}

namespace {

QPushButton* MakeButton(const char* utf8Caption, QWidget* parent) {
  auto* button = new QPushButton(SjisToQString(SJ(utf8Caption)), parent);
  button->resize(FittedSize(*button, QSize(75, 25)));
  return button;
}

QLabel* MakeLabel(QWidget* parent, int left, int top) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->move(left, top);
  return label;
}

// A fixed client size: the dialog's frame does not resize.
void SetClientSize(QDialog* form, int width, int height) { form->setFixedSize(width, height); }

int Round(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// ---- message box ----

TfrmMsgBox::TfrmMsgBox() {
  SetFixedDialogFrame(this);
  lblMsg = MakeLabel(this, 16, 16);
  btnOk = MakeButton("&OK", this);
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Caps the dialog at 70% of the primary screen's height, e.g. 756 on a 1080-pixel screen.
  maxHeight_ = Round(0.7 * (screen ? screen->geometry().height() : 768));
}

int TfrmMsgBox::MaxLabelWidth() const { return WidestWindow(*this) - 2 * lblMsg->x(); }

void TfrmMsgBox::SetMessage(const QString& text) {
  message_ = text;
  const QStringList lines = WrapLines(text, lblMsg->font(), MaxLabelWidth());
  QString shown = lines.join('\n');
  // Line height is estimated as 1.2 times the font height. The product is taken in long long so
  // that a very long message cannot overflow it.
  const int lineHeight = Round(1.2 * QFontMetrics(lblMsg->font()).height());
  if (lineHeight > 0 && static_cast<long long>(lines.size()) * lineHeight > maxHeight_) {
    QString cut;
    // With lineHeight 19 and maxHeight_ 756, the first 39 lines are kept, followed by "...".
    const int keep = maxHeight_ / lineHeight;
    for (int i = 0; i < keep; ++i) cut += lines[i] + '\n';
    shown = cut + QStringLiteral("...");
  }
  lblMsg->setText(shown);
  lblMsg->adjustSize();
}

void TfrmMsgBox::LayOut() {
  lblMsg->adjustSize();
  // The label's top offset serves as the margin on every side.
  const int m = lblMsg->y();
  int buttonTop = lblMsg->y() + lblMsg->height() + m;
  // The button row never goes below maxHeight_, and a negative top from an oversized label is
  // clamped the same way.
  if (buttonTop > maxHeight_ || buttonTop < 0) buttonTop = maxHeight_;
  const int width = std::max(lblMsg->width() + 2 * lblMsg->x(), 100);
  SetClientSize(this, width, buttonTop + btnOk->height() + m);
  btnOk->move((width - btnOk->width()) / 2, buttonTop);
  CenterOnScreen(this);
}

void TfrmMsgBox::showEvent(QShowEvent* event) {
  LayOut();
  btnOk->setFocus();
  QDialog::showEvent(event);
}

void TfrmMsgBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      // The box has a single outcome, so Return, Enter and Escape all close it as accepted.
      accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// ---- input box ----

TfrmInputBox::TfrmInputBox() {
  SetFixedDialogFrame(this);
  lblMsg = MakeLabel(this, 12, 12);
  edtInput = new QLineEdit(this);
  edtInput->setFont(QFont(SjisToQString(SJ("ＭＳ ゴシック"))));
  panel = new QWidget(this);
  btnOk = MakeButton("&OK", panel);
  btnCancel = MakeButton("キャンセル(&C)", panel);
  btnOk->setDefault(true);
  // The text is copied before accept, so the answer is still there after the dialog's exec
  // returns.
  connect(btnOk, &QPushButton::clicked, this, [this] {
    answer = edtInput->text();
    cancelled = false;
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInputBox::LayOut() {
  setWindowTitle(ApplicationTitle());
  LayOutButtonPair(*panel, *btnOk, *btnCancel);
  lblMsg->adjustSize();
  const int m = lblMsg->y();
  const int left = lblMsg->x();
  // The dialog is at least 300 px wide and wide enough for both the label and the button panel
  // with margins.
  const int width = std::max({lblMsg->width() + 2 * left, 300, panel->width() + 2 * left});
  edtInput->setGeometry(left, lblMsg->y() + lblMsg->height() + m, width - 2 * left,
                        edtInput->sizeHint().height());
  panel->move((width - panel->width()) / 2, edtInput->y() + edtInput->height() + m);
  SetClientSize(this, width, panel->y() + panel->height() + m);
  CenterOnScreen(this);
}

// Every show starts cancelled with no answer: only OK (or Enter) answers.
void TfrmInputBox::showEvent(QShowEvent* event) {
  answer.clear();
  cancelled = true;
  LayOut();
  edtInput->setFocus();
  QDialog::showEvent(event);
}

}  // namespace nura
