// The list-choice dialog and the button-choice dialog.
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "gui/dialog_forms.h"
#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"

namespace nura {
namespace {

// A fixed pixel height; LayOut sizes the width only.
constexpr int kListHeight = 150;

// lround rounds halves away from zero, so 25.5 gives 26.
int Round(double value) { return static_cast<int>(std::lround(value)); }

// The first Shift-JIS byte of a text; 0 for an empty one.
char FirstByte(const QString& text) {
  const std::string sjis = QStringToSjis(text);
  // For a double-byte character only the lead byte is returned, so items whose first characters
  // share that byte match each other.
  return sjis.empty() ? '\0' : sjis[0];
}

}  // namespace

// ---- list choice ----

TfrmSelectDialog::TfrmSelectDialog() {
  SetFixedDialogFrame(this);
  const QFont gothic(SjisToQString(SJ("ＭＳ ゴシック")));
  Label1 = new QLabel(this);
  Label1->setTextFormat(Qt::PlainText);
  Label1->move(12, 12);
  ListBox = new QListWidget(this);
  ListBox->setFont(gothic);
  // Key presses in the list and the edit go to eventFilter before the widgets see them.
  ListBox->installEventFilter(this);
  EditResult = new QLineEdit(this);
  EditResult->setFont(gothic);
  EditResult->installEventFilter(this);
  panel = new QWidget(this);
  btnOk = new QPushButton(QStringLiteral("&OK"), panel);
  btnCancel = new QPushButton(SjisToQString(SJ("キャンセル(&C)")), panel);
  // No button takes Enter as the default; Enter is handled only by the event filter's Confirm.
  btnOk->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  connect(btnOk, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(ListBox, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { EditResult->setText(item->text()); });
  connect(ListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    EditResult->setText(item->text());
    Confirm();
  });
}

QString TfrmSelectDialog::Answer() const { return EditResult->text(); }

void TfrmSelectDialog::Confirm() {
  cancelled = false;
  accept();
}

void TfrmSelectDialog::Cancel() {
  // Clearing the edit makes Answer empty after a cancel.
  EditResult->clear();
  cancelled = true;
  reject();
}

// Keys in the list: Enter confirms (taking the selected item first),
// Escape cancels, a character selects the first item that begins with
// its byte, or none; arrows and other keys move as usual.
bool TfrmSelectDialog::ListKey(QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Only an item that is current and selected is taken; after a typed character with no match
      // there is none, and Enter keeps the edit's text.
      if (QListWidgetItem* item = ListBox->currentItem(); item && item->isSelected()) {
        EditResult->setText(item->text());
      }
      Confirm();
      return true;
    case Qt::Key_Escape:
      Cancel();
      return true;
    default:
      break;
  }
  const QString typed = key->text();
  // Empty, non-printing and Ctrl keys return false, so the list handles arrows and shortcuts as
  // usual.
  if (typed.isEmpty() || !typed[0].isPrint() || (key->modifiers() & Qt::ControlModifier)) {
    return false;
  }
  const char byte = FirstByte(typed);
  // Clearing first means a character with no match leaves nothing selected.
  ListBox->clearSelection();
  ListBox->setCurrentRow(-1);
  for (int i = 0; i < ListBox->count(); ++i) {
    if (FirstByte(ListBox->item(i)->text()) == byte) {
      ListBox->setCurrentRow(i);
      break;
    }
  }
  return true;
}

bool TfrmSelectDialog::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are filtered; all other events go on as usual.
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == ListBox) return ListKey(key);
  if (watched == EditResult) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Confirm();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      Cancel();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmSelectDialog::LayOut() {
  setWindowTitle(ApplicationTitle());
  LayOutButtonPair(*panel, *btnOk, *btnCancel);
  Label1->adjustSize();
  const int t = Label1->y();
  const int l = Label1->x();
  // At least 280 wide, and wide enough for the label or the button panel with the label's left
  // margin on both sides.
  const int width = std::max({Label1->width() + 2 * l, 280, panel->width() + 2 * l});
  // With the label at 12 and 20 high, the list starts at 44, leaving a 12-pixel gap below the
  // label.
  ListBox->setGeometry(l, Label1->height() + 2 * t, width - 2 * l, kListHeight);
  EditResult->setGeometry(l, ListBox->y() + ListBox->height() + t, width - 2 * l,
                          EditResult->sizeHint().height());
  panel->move((width - panel->width()) / 2, EditResult->y() + EditResult->height() + t);
  setFixedSize(width, panel->y() + panel->height() + t);
  // LayOut runs on each show, so the window is centred again for its new size.
  CenterOnScreen(this);
}

// Closing the window without OK counts as cancelled.
void TfrmSelectDialog::showEvent(QShowEvent* event) {
  cancelled = true;
  // Laid out on every show because the label's text and font change between uses of the reused
  // form.
  LayOut();
  ListBox->setFocus();
  QDialog::showEvent(event);
}

// ---- button choice ----

TfrmSelectButton::TfrmSelectButton() {
  SetFixedDialogFrame(this);
  Label1 = new QLabel(this);
  Label1->setTextFormat(Qt::PlainText);
  Label1->move(8, 8);
}

bool TfrmSelectButton::SetupChoices(const QString& message, const QString& choices,
                                    int mainWidth) {
  // The reused form drops the previous call's buttons before making new ones.
  for (QPushButton* button : buttons_) delete button;
  buttons_.clear();
  result.clear();
  setWindowTitle(ApplicationTitle());
  Label1->setText(message);
  Label1->adjustSize();
  QStringList lines = choices.trimmed().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  // Splitting an empty text yields one empty field, which would make a button with no caption, so
  // it is dropped.
  if (choices.trimmed().isEmpty()) lines.clear();
  // Returns before any button is made; the label has already been set.
  if (lines.size() > kMaxButtons) return false;

  for (const QString& caption : lines) {
    auto* button = new QPushButton(caption, this);
    button->setFont(Label1->font());
    button->setAutoDefault(true);  // Enter chooses the button that has the focus
    connect(button, &QPushButton::clicked, this, [this, caption] {
      result = caption;
      cancelled = false;
      accept();
    });
    buttons_.push_back(button);
  }
  // The designed sizes, widened to what a caption needs in the font in use.
  const QFontMetrics metrics(Label1->font());
  // Twice the font height: a 16-pixel font gives a step of 32 and a button height of at least 26
  // (0.8 × 32 = 25.6, rounded).
  const int step = Round(2.0 * metrics.height());
  QSize needed(0, Round(0.8 * step));
  int widest = 30;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    widest = std::max(widest, metrics.horizontalAdvance(lines[static_cast<qsizetype>(i)]));
    needed = needed.expandedTo(FittedSize(*buttons_[i], QSize()));
  }
  // The widest caption with 30% to spare, or the fitted width if that is larger: a 60-pixel
  // caption gives 78.
  const int b = std::max(Round(1.3 * widest), needed.width());
  const int buttonHeight = needed.height();
  const int n = static_cast<int>(lines.size());
  const int labelLeft = Label1->x(), labelTop = Label1->y();
  const int labelWidth = Label1->width(), labelHeight = Label1->height();
  const int rowStep = std::max(step, buttonHeight + 4);

  // Stacked buttons use the same width b, placed 8 px in when the label is narrower, or centred
  // under a wider label.
  int width = labelWidth < b ? b + 16 : labelWidth + 16;
  const int margin = labelWidth < b ? 8 : (width - b) / 2;
  int height;
  // With a 640-pixel main window, 80% is 512. Five buttons of 78 need 1.1 × 390 = 429 and sit side
  // by side; six need 514.8 and are stacked.
  const bool sideBySide = 0.8 * mainWidth > 1.1 * (n * b);
  if (sideBySide) {
    width = n == 1 ? b + 16 : Round(1.1 * n * b + 16);
    // Never narrower than the label plus an 8-pixel margin on its right.
    width = std::max(width, labelLeft + labelWidth + 8);
    height = rowStep + 2 * labelTop + labelHeight;
  } else {
    height = n * rowStep + labelHeight + 2 * labelTop;
  }
  for (int i = 0; i < n; ++i) {
    QPushButton* button = buttons_[static_cast<size_t>(i)];
    if (sideBySide) {
      // Buttons start every 1.1 × b pixels, leaving a gap of a tenth of a button between them.
      button->setGeometry(Round(1.1 * i * b + 8), 2 * labelTop + labelHeight, b, buttonHeight);
    } else {
      button->setGeometry(margin, labelHeight + 2 * labelTop + i * rowStep, b, buttonHeight);
    }
    // The form may already have been shown, and Qt does not show children added to a visible
    // window until they are told to.
    button->show();
  }
  setFixedSize(width, height);
  CenterOnScreen(this);
  return true;
}

// The first button has the focus and shows it (Qt draws a focus frame
// only once the keyboard has moved the focus).
void TfrmSelectButton::showEvent(QShowEvent* event) {
  // Stays cancelled unless a button's click clears it.
  cancelled = true;
  CenterOnScreen(this);
  setAttribute(Qt::WA_KeyboardFocusChange);
  // With no buttons, nothing takes the focus.
  if (!buttons_.empty()) buttons_.front()->setFocus();
  QDialog::showEvent(event);
}

}  // namespace nura
