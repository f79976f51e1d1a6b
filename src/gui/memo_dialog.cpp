// The memo dialog of "メモ記入": a text to edit, loaded from or saved to
// a file on request.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/dialog_forms.h"
#include "platform/file_io.h"
#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"

namespace nura {

TfrmMemoDialog::TfrmMemoDialog() {
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
  Memo = new QPlainTextEdit(this);
  Memo->setFont(QFont(SjisToQString(SJ("ＭＳ ゴシック"))));
  // No wrapping, so long lines scroll sideways instead of breaking.
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setTabChangesFocus(true);  // Tab reaches the buttons, as in every dialog
  BuildPopupMenu();

  auto* bottom = new QWidget(this);
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(4, 4, 4, 4);
  btnLoad = new QToolButton(bottom);
  btnLoad->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  btnSave = new QToolButton(bottom);
  btnSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  btnOK = new QPushButton(QStringLiteral("&OK"), bottom);
  btnCancel = new QPushButton(SjisToQString(SJ("キャンセル(&C)")), bottom);
  // Enter presses the button that has the focus (in the memo it breaks the line).
  btnOK->setAutoDefault(true);
  btnCancel->setAutoDefault(true);
  row->addWidget(btnLoad);
  row->addWidget(btnSave);
  row->addStretch();
  row->addWidget(btnOK);
  row->addWidget(btnCancel);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Stretch 1 gives the memo all extra height when the dialog is resized; the button row keeps its
  // own height.
  column->addWidget(Memo, 1);
  column->addWidget(bottom);
  resize(412, 323);
  // Centring after the resize places the dialog by its final size.
  CenterOnScreen(this);

  connect(btnOK, &QPushButton::clicked, this, [this] {
    cancelled = false;
    accept();
  });
  // The memo is emptied before reject, so a caller reading Text() after a cancel gets an empty
  // string, with `cancelled` set.
  connect(btnCancel, &QPushButton::clicked, this, [this] {
    Memo->clear();
    cancelled = true;
    reject();
  });
  connect(btnLoad, &QToolButton::clicked, this, [this] { AskLoad(); });
  connect(btnSave, &QToolButton::clicked, this, [this] { AskSave(); });
}

void TfrmMemoDialog::BuildPopupMenu() {
  auto* menu = new QMenu(this);
  // The generic `slot` parameter takes each QPlainTextEdit member pointer below. Every action
  // calls that slot on the memo.
  auto add = [this, menu](const char* caption, QKeySequence keys, auto slot) {
    QAction* action = menu->addAction(SjisToQString(SJ(caption)));
    action->setShortcut(keys);
    connect(action, &QAction::triggered, Memo, slot);
  };
  add("元に戻す", QKeySequence(Qt::CTRL | Qt::Key_Z), &QPlainTextEdit::undo);
  add("コピー", QKeySequence(Qt::CTRL | Qt::Key_C), &QPlainTextEdit::copy);
  add("切り取り", QKeySequence(Qt::CTRL | Qt::Key_X), &QPlainTextEdit::cut);
  add("貼付け", QKeySequence(Qt::CTRL | Qt::Key_V), &QPlainTextEdit::paste);
  add("全て選択", QKeySequence(Qt::CTRL | Qt::Key_A), &QPlainTextEdit::selectAll);
  // A custom policy replaces the editor's built-in context menu with this one, opened at the click
  // point converted to screen coordinates.
  Memo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& at) { menu->exec(Memo->mapToGlobal(at)); });
}

void TfrmMemoDialog::SetText(const std::string& sjis) {
  QString text = SjisToQString(sjis);
  // CRLF becomes the editor's "\n", and Text() turns each "\n" back into CRLF. So "a\r\nb" returns
  // as "a\r\nb", while a lone "\n" in the input comes back as CRLF.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Memo->setPlainText(text);
}

std::string TfrmMemoDialog::Text() const {
  QString text = Memo->toPlainText();
  text.replace('\n', QStringLiteral("\r\n"));
  return QStringToSjis(text);
}

// The file's raw bytes are read as Shift_JIS text. A file that cannot be opened returns false and
// leaves the memo untouched.
bool TfrmMemoDialog::LoadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  SetText(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
  return true;
}

bool TfrmMemoDialog::SaveFile(const QString& path) const {
  // The memo text goes out with CRLF line ends, and the result of WriteFileAtomically is returned.
  // The path is converted with QString::toStdString, which gives UTF-8.
  return WriteFileAtomically(path.toStdString(), Text());
}

QString TfrmMemoDialog::FileFilter() const {
  // Two filter entries separated by ";;": text files, then all files.
  return SjisToQString(SJ("*.txt (*.txt);;すべてのファイル (*)"));
}

// The file dialogs start in the current folder; a file that cannot be read
// or written is reported and the memo stays as it was.
void TfrmMemoDialog::AskLoad() {
  QFileDialog dlgOpen(this, QString(), QDir::currentPath(), FileFilter());
  dlgOpen.setDefaultSuffix(QStringLiteral("txt"));
  dlgOpen.setFileMode(QFileDialog::ExistingFile);
  // A cancelled dialog or an empty selection leaves the memo as it was.
  if (dlgOpen.exec() != QDialog::Accepted || dlgOpen.selectedFiles().isEmpty()) return;
  const QString path = dlgOpen.selectedFiles().first();
  if (!LoadFile(path)) {
    QMessageBox::warning(this, ApplicationTitle(),
                         SjisToQString(SJ("ファイルを開けません。")) + "\n" + path);
  }
}

void TfrmMemoDialog::AskSave() {
  QFileDialog dlgSave(this, QString(), QDir::currentPath(), FileFilter());
  dlgSave.setDefaultSuffix(QStringLiteral("txt"));
  dlgSave.setAcceptMode(QFileDialog::AcceptSave);
  if (dlgSave.exec() != QDialog::Accepted || dlgSave.selectedFiles().isEmpty()) return;
  const QString path = dlgSave.selectedFiles().first();
  if (!SaveFile(path)) {
    QMessageBox::warning(this, ApplicationTitle(),
                         SjisToQString(SJ("ファイルに保存できません。")) + "\n" + path);
  }
}

// Escape cancels, as in every other dialog; closing the window without a
// button keeps the edited text.
void TfrmMemoDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // click() emits clicked, so Escape runs the same handler as the button: the memo is cleared
    // and the dialog rejected.
    btnCancel->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmMemoDialog::showEvent(QShowEvent* event) {
  // Reset on each showing, so a dialog reused after a cancel and then closed by its title bar
  // reads as not cancelled. The focus goes to the memo, so typing starts there.
  cancelled = false;
  Memo->setFocus();
  QDialog::showEvent(event);
}

}  // namespace nura
