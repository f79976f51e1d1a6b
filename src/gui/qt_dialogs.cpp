/*
 * Answers the engine's dialog requests with Qt windows: Shift-JIS texts become QStrings on the way
 * in and Shift-JIS again on the way out. Each reusable form is made by Made on first use and kept
 * by TQtDialogs. Modal forms go through ShowModal, which first makes the dialog transient for the
 * window Owner picks. Message boxes and file, folder and colour dialogs are built afresh per call
 * with Owner as parent. The style from SetDialogStyle gives the text dialogs their font and
 * input-method hints before each showing, and the progress window is the one form shown without
 * blocking.
 */
#include "gui/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QWindow>
#include <algorithm>

#include "engine/command_line.h"
#include "engine/errors.h"
#include "gui/dialog_forms.h"
#include "gui/file_dialog_model.h"
#include "gui/font_dialog.h"
#include "gui/run_windows.h"
#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"
#include "platform/widgets/widget_placement.h"

namespace nura {
namespace {

QString Q(const std::string& sjis) { return SjisToQString(sjis); }

QString CaptionOr(const std::string& caption) {
  // An empty caption falls back to the program's title.
  return caption.empty() ? ApplicationTitle() : Q(caption);
}

// Makes the form on first use.
template <typename Form, typename... Args>
Form& Made(std::unique_ptr<Form>& form, Args&&... args) {
  // The arguments are used only on the first call; later calls ignore them, so ErrorWindow's debug
  // option and parent are fixed at first use.
  if (!form) form = std::make_unique<Form>(std::forward<Args>(args)...);
  return *form;
}

// The file list in Japanese; the size, type and date columns as wide as
// their texts, the names in the rest, in a dialog large enough to show
// them (the default size elided sizes and dates).
void UseJapaneseFileColumns(QFileDialog& dialog) {
  dialog.setProxyModel(new TJapaneseFileColumns(&dialog));
  // Only the widget-based dialog has this child; if it is not found, the columns keep their
  // defaults.
  if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(TJapaneseFileColumns::kName, QHeaderView::Stretch);
    for (int column : {TJapaneseFileColumns::kSize, TJapaneseFileColumns::kType, TJapaneseFileColumns::kDate})
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  // expandedTo never shrinks the dialog: the width grows to at most 760, or to the widest window
  // if that is smaller, and the height to at least 460.
  dialog.resize(dialog.size().expandedTo(QSize(std::min(760, WidestWindow(dialog)), 460)));
}

// A file dialog of Qt's own (not the desktop's), so that it behaves alike
// everywhere and tests can answer it.
void PrepareFileDialog(QFileDialog& dialog, const TFileDialogRequest& request) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  UseJapaneseFileColumns(dialog);
  dialog.setWindowTitle(ApplicationTitle());
  // The folder goes in through fromStdString, as UTF-8, unlike the script's texts, which go
  // through Shift-JIS.
  dialog.setDirectory(QString::fromStdString(request.folder));
  dialog.setNameFilter(QtFileFilter(request.filter));
  if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(Q(request.defaultExtension));
  if (!request.initialName.empty()) dialog.selectFile(Q(request.initialName));
}

// A question or warning with Qt's standard buttons, each at least as large
// as its caption needs in the font in use; the button chosen.
QMessageBox::StandardButton AskStandard(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, caption, text, buttons, parent);
  // Cancel with its mnemonic, as the other dialogs' (Qt's has none).
  if (QAbstractButton* cancel = box.button(QMessageBox::Cancel)) cancel->setText(Q(SJ("キャンセル(&C)")));
  for (QAbstractButton* button : box.buttons())
    if (auto* push = qobject_cast<QPushButton*>(button)) push->setMinimumSize(FittedSize(*push, QSize(75, 25)));
  // exec returns the standard button that was pressed, so the cast gives the caller that button.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QString QtFileFilter(const std::string& filter) {
  // "Text|*.txt;*.log|All|*.*" splits into four fields and yields "Text (*.txt *.log);;All (*.*)".
  const QStringList fields = Q(filter).split('|');
  QStringList entries;
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
    const QString patterns = fields[i + 1].trimmed().replace(';', ' ');
    const QString description = fields[i].trimmed();
    const QString tail = "(" + patterns + ")";
    // "Text (*.txt)" with the pattern "*.txt" is kept as it is rather than becoming "Text (*.txt)
    // (*.txt)".
    entries << (description.endsWith(tail) ? description : description + " " + tail);
  }
  // "Text|*.txt|*.bmp" has an odd count of fields, so "*.bmp" becomes an entry of its own; an
  // empty filter gives no entries and an empty result.
  if (fields.size() % 2 == 1 && !fields.back().trimmed().isEmpty()) {
    entries << fields.back().trimmed();  // a lone last field: a pattern
  }
  return entries.join(QStringLiteral(";;"));
}

TQtDialogs::TQtDialogs(QWidget* parent) : parent_(parent) {}

QWidget* TQtDialogs::Owner(const QWidget* dialog) const {
  QWidget* active = QApplication::activeWindow();
  // The dialog itself is skipped, so a dialog that is already active is never its own owner; a
  // hidden window is skipped as well.
  if (active && active != dialog && active->isVisible()) return active;
  return parent_ && parent_->isVisible() ? parent_ : nullptr;
}

// Transient for the owner: the window manager keeps the dialog above it
// and with it (Qt would name its hidden leader window instead).
void TQtDialogs::StandOver(QWidget& dialog) const {
  QWidget* owner = Owner(&dialog);
  if (!owner) return;
  // Creates the native window now so that windowHandle is not null on the next line.
  dialog.winId();
  if (QWindow* window = dialog.windowHandle()) window->setTransientParent(owner->window()->windowHandle());
}

int TQtDialogs::ShowModal(QDialog& dialog) const {
  StandOver(dialog);
  return dialog.exec();
}
TQtDialogs::~TQtDialogs() = default;

TfrmMsgBox& TQtDialogs::MsgBox() { return Made(msgBox_); }
TfrmInputBox& TQtDialogs::InputBox() { return Made(inputBox_); }
TfrmSelectDialog& TQtDialogs::SelectDialog() { return Made(selectDialog_); }
TfrmMemoDialog& TQtDialogs::MemoDialog() { return Made(memoDialog_); }
TfrmSelectButton& TQtDialogs::SelectButton() { return Made(selectButton_); }
TfrmError& TQtDialogs::ErrorWindow() {
  return Made(errorWindow_, ProgramCommandLine().debug, parent_);
}

TfrmProg& TQtDialogs::ProgressWindow() { return Made(progressWindow_); }
TfrmFontDialog& TQtDialogs::FontDialog() { return Made(fontDialog_); }

void TQtDialogs::ShowProgress(const std::string& text, int position,
                              std::function<void()> onStop) {
  TfrmProg& form = ProgressWindow();
  form.SetMessage(Q(text));
  // Positions are held to the bar's range, so 150 shows as 100 and -5 as 0.
  form.progBar->setValue(std::clamp(position, 0, 100));
  form.onStop = std::move(onStop);
  if (form.isVisible()) {
    // showEvent sets the stop button only when the window appears, so an already visible window is
    // refreshed here for the new callback.
    form.btnStop->setEnabled(static_cast<bool>(form.onStop));
  } else {
    StandOver(form);
    // show, not exec: the window stays up while the script runs on, until HideProgress.
    form.show();
  }
}

void TQtDialogs::HideProgress() {
  // Nothing to hide if the window was never made.
  if (!progressWindow_) return;
  progressWindow_->hide();
  // Dropping the callback means a later showing without one starts with the stop button disabled.
  progressWindow_->onStop = nullptr;
}

void TQtDialogs::ShowMessage(const std::string& text, const std::string& caption) {
  TfrmMsgBox& form = MsgBox();
  form.lblMsg->setFont(DialogFont(style_, form.font()));
  form.SetMessage(Q(text));
  form.setWindowTitle(CaptionOr(caption));
  ShowModal(form);
}

void TQtDialogs::ShowWarning(const std::string& text, const std::string& caption) {
  AskStandard(Owner(nullptr), QMessageBox::Warning, CaptionOr(caption), Q(text), QMessageBox::Ok);
}

bool TQtDialogs::AskYesNo(const std::string& text, const std::string& caption) {
  return AskStandard(Owner(nullptr), QMessageBox::Question, CaptionOr(caption), Q(text),
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// More choices than the dialog holds are refused with an error.
std::string TQtDialogs::AskButtons(const std::string& text, const std::string&,
                                   const std::vector<std::string>& buttons) {
  TfrmSelectButton& form = SelectButton();
  form.Label1->setFont(DialogFont(style_, form.font()));
  std::string lines;
  // The choices are joined with CRLF and SetupChoices splits them again; the caption is not used.
  for (const auto& button : buttons) lines += button + "\r\n";
  // Without a main window, the button layout is measured against 640 px.
  const int mainWidth = parent_ ? parent_->width() : 640;
  if (!form.SetupChoices(Q(text), Q(lines), mainWidth)) {
    throw ENura(SJ("選択肢のボタンは20個までです。"));
  }
  ShowModal(form);
  // A cancel gives an empty string, the same as a button with an empty caption would.
  return form.cancelled ? std::string() : QStringToSjis(form.result);
}

std::string TQtDialogs::AskInput(const std::string& prompt, const std::string& initial,
                                 bool& cancelled) {
  TfrmInputBox& form = InputBox();
  const QFont font = DialogFont(style_, form.font());
  form.lblMsg->setFont(font);
  form.edtInput->setFont(font);
  form.edtInput->setInputMethodHints(ImeHints(style_.ime));
  form.lblMsg->setText(Q(prompt));
  form.edtInput->setText(Q(initial));
  ShowModal(form);
  cancelled = form.cancelled;
  // On cancel the answer is empty whatever was typed.
  return cancelled ? std::string() : QStringToSjis(form.answer);
}

std::string TQtDialogs::AskChoice(const std::string& message,
                                  const std::vector<std::string>& choices,
                                  const std::string& initial, bool editable, bool& cancelled) {
  TfrmSelectDialog& form = SelectDialog();
  const QFont font = DialogFont(style_, form.font());
  form.Label1->setFont(font);
  form.EditResult->setFont(font);
  form.ListBox->setFont(font);
  form.EditResult->setInputMethodHints(ImeHints(style_.ime));
  form.Label1->setText(Q(message));
  form.EditResult->setReadOnly(!editable);
  form.EditResult->setText(Q(initial));
  // The form is reused, so the previous call's items are removed first.
  form.ListBox->clear();
  for (const auto& choice : choices) form.ListBox->addItem(Q(choice));
  ShowModal(form);
  // Leaves the reused form's edit writable once the call is over.
  form.EditResult->setReadOnly(false);
  cancelled = form.cancelled;
  // The answer is the edit's text, which may be a typed one and not one of the choices.
  return cancelled ? std::string() : QStringToSjis(form.Answer());
}

std::string TQtDialogs::EditMemo(const std::string& text, bool& cancelled) {
  TfrmMemoDialog& form = MemoDialog();
  form.setWindowTitle(ApplicationTitle());
  form.Memo->setFont(DialogFont(style_, form.Memo->font()));
  form.Memo->setInputMethodHints(ImeHints(style_.ime));
  form.SetText(text);
  ShowModal(form);
  cancelled = form.cancelled;
  // Returns the form's text whatever the cancel flag says; the caller reads `cancelled` to tell
  // them apart.
  return form.Text();
}

// The memo for reading and editing under its own caption; a cancel empties it.
std::string TQtDialogs::ShowMemo(const std::string& text, const std::string& caption) {
  TfrmMemoDialog& form = MemoDialog();
  form.setWindowTitle(CaptionOr(caption));
  form.SetText(text);
  ShowModal(form);
  return form.Text();
}

YesNoCancel TQtDialogs::AskYesNoCancel(const std::string& text, const std::string& caption) {
  const auto answer = AskStandard(Owner(nullptr), QMessageBox::Question, CaptionOr(caption), Q(text),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) return YesNoCancel::Yes;
  // Cancel, and anything else the box returns, counts as Cancel.
  return answer == QMessageBox::No ? YesNoCancel::No : YesNoCancel::Cancel;
}

bool TQtDialogs::SelectOpenFiles(const TFileDialogRequest& request,
                                 std::vector<std::string>& files) {
  QFileDialog dialog(Owner(nullptr));
  PrepareFileDialog(dialog, request);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // On cancel, `files` is left untouched.
  if (dialog.exec() != QDialog::Accepted) return false;
  files.clear();
  for (const QString& file : dialog.selectedFiles()) files.push_back(file.toStdString());
  // Paths go out as UTF-8 through toStdString; true only when at least one file came back.
  return !files.empty();
}

bool TQtDialogs::SelectSaveFile(const TFileDialogRequest& request, std::string& file) {
  QFileDialog dialog(Owner(nullptr));
  PrepareFileDialog(dialog, request);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The default suffix set by PrepareFileDialog is already applied to the selected name.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  file = dialog.selectedFiles().front().toStdString();
  return true;
}

bool TQtDialogs::SelectFolder(const std::string& folder, std::string& chosen) {
  QFileDialog dialog(Owner(nullptr));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  UseJapaneseFileColumns(dialog);
  dialog.setWindowTitle(ApplicationTitle());
  dialog.setFileMode(QFileDialog::Directory);
  // Folders only; the result is the chosen folder's path as UTF-8.
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setDirectory(QString::fromStdString(folder));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  chosen = dialog.selectedFiles().front().toStdString();
  return true;
}

bool TQtDialogs::SelectColour(int32_t& colour) {
  QColorDialog dialog(Owner(nullptr));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setWindowTitle(ApplicationTitle());
  if (dialog.exec() != QDialog::Accepted) return false;
  const QColor chosen = dialog.selectedColor();
  // Red in the low byte, then green, then blue: pure red gives 255, pure blue 16711680.
  colour = chosen.red() + chosen.green() * 256 + chosen.blue() * 65536;
  return true;
}

// The dialog opens on `font` and gives back the font chosen.
bool TQtDialogs::SelectFont(TFontChoice& font) {
  TfrmFontDialog& form = FontDialog();
  form.SetChoice(font);
  // A cancel leaves `font` as it was.
  if (ShowModal(form) != QDialog::Accepted) return false;
  font = form.Choice();
  return true;
}

// The main window stands back (not topmost) while the error window shows.
ErrorChoice TQtDialogs::ShowErrorDialog(const std::string& log) {
  TfrmError& form = ErrorWindow();
  QString text = Q(log);
  // QPlainTextEdit would otherwise show the log's CRLF line ends as extra breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  form.memMsg->setPlainText(text);
  const Qt::WindowFlags flags = parent_ ? parent_->windowFlags() : Qt::WindowFlags();
  const bool topmost = flags & Qt::WindowStaysOnTopHint;
  // Without this the topmost main window could cover the modal error window; the same flags are
  // put back afterwards.
  if (topmost) ChangeWindowFlags(*parent_, flags & ~Qt::WindowStaysOnTopHint);
  ShowModal(form);
  if (topmost) ChangeWindowFlags(*parent_, flags);
  // The debug button sets both flags, so debug is checked first.
  if (form.debug) return ErrorChoice::Debugger;
  if (form.continueRun) return ErrorChoice::Continue;
  // Reached when the window was closed by the end button or any other way, since showEvent clears
  // both flags.
  MarkRunFailed();
  return ErrorChoice::End;
}

}  // namespace nura
