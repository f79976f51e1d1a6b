/*
 * Builds the font choice dialog and keeps its lists, their edit fields, the decoration boxes and
 * the sample label in step. Typing in the family or size field selects the matching list row, and
 * choosing a row fills the field. typing_ stops a typed text from being overwritten by the
 * selection it causes. Every change runs Changed, which enables OK only when there is a family and
 * a size from 1 to 400, and shows the sample in that font. SetChoice loads a TFontChoice into the
 * widgets, and Choice reads one back from the fields.
 */
#include "gui/font_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/dialog_forms.h"
#include "gui/fonts.h"
#include "platform/font_list.h"
#include "platform/gui/font_families.h"
#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"

namespace nura {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The styles in the order the list shows them: bit 1 bold, bit 2 italic.
constexpr const char* kStyles[] = {"標準", "斜体", "太字", "太字 斜体"};
// kStyleBits[i] holds the bold and italic bits of kStyles[i]. Row 1 "斜体" is 2 (italic) and row 2
// "太字" is 1 (bold); SetChoice and Choice map between rows and bits through this table.
constexpr int kStyleBits[] = {0, 2, 1, 3};
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The Windows names that scripts use, then the installed families.
QStringList FamilyNames() {
  QStringList names;
  // Substitute names come first, in their own order. An installed family is added only when no
  // name so far matches it, ignoring case, so each name is listed once.
  for (const TFontSubstitute& substitute : FontSubstitutes()) names << QString::fromUtf8(substitute.name);
  for (const QString& family : FontFamilies()) {
    if (!names.contains(family, Qt::CaseInsensitive)) names << family;
  }
  return names;
}

// The row of the first item equal to `text` (or, with `prefix`, beginning
// with it), letter case aside; -1 when none is.
int FindRow(const QListWidget& list, const QString& text, bool prefix) {
  for (int row = 0; row < list.count(); ++row) {
    const QString item = list.item(row)->text();
    // FamilyTyped never calls this with an empty text, so an empty family field selects no row.
    if (prefix ? item.startsWith(text, Qt::CaseInsensitive) : item.compare(text, Qt::CaseInsensitive) == 0)
      return row;
  }
  return -1;
}

QListWidget* MakeList(QWidget* parent, const QStringList& items, int width) {
  auto* list = new QListWidget(parent);
  list->addItems(items);
  list->setFixedSize(width, 120);
  return list;
}

// A label that names `buddy` and gives it the focus on its mnemonic.
QLabel* Caption(const char* utf8, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(U(utf8), parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

TfrmFontDialog::TfrmFontDialog() {
  SetFixedDialogFrame(this);
  edtFamily = new QLineEdit(this);
  lstFamily = MakeList(this, FamilyNames(), 200);
  QStringList styles;
  for (const char* style : kStyles) styles << U(style);
  lstStyle = MakeList(this, styles, 110);
  edtSize = new QLineEdit(this);
  // The validator keeps typing to whole numbers up to 400. Choice still checks the range, because
  // an intermediate text such as an empty field can stand in the field.
  edtSize->setValidator(new QIntValidator(1, 400, edtSize));
  QStringList sizes;
  for (int size : kSizes) sizes << QString::number(size);
  lstSize = MakeList(this, sizes, 60);
  // Only mirrors the selected style row through the connection below. It can be neither typed in
  // nor focused, so the style is chosen in the list alone.
  auto* styleShown = new QLineEdit(this);
  styleShown->setReadOnly(true);
  styleShown->setFocusPolicy(Qt::NoFocus);
  // Each field as wide as its list.
  edtFamily->setFixedWidth(lstFamily->width());
  styleShown->setFixedWidth(lstStyle->width());
  edtSize->setFixedWidth(lstSize->width());

  auto* grid = new QGridLayout;
  grid->addWidget(Caption("フォント名(&F):", edtFamily, this), 0, 0);
  // The style caption's mnemonic gives the focus to the list itself, since the field above it is
  // read-only.
  grid->addWidget(Caption("スタイル(&Y):", lstStyle, this), 0, 1);
  grid->addWidget(Caption("サイズ(&S):", edtSize, this), 0, 2);
  grid->addWidget(edtFamily, 1, 0);
  grid->addWidget(styleShown, 1, 1);
  grid->addWidget(edtSize, 1, 2);
  grid->addWidget(lstFamily, 2, 0);
  grid->addWidget(lstStyle, 2, 1);
  grid->addWidget(lstSize, 2, 2);

  auto* decorations = new QGroupBox(U("文字飾り"), this);
  chkStrikeOut = new QCheckBox(U("取り消し線(&K)"), decorations);
  chkUnderline = new QCheckBox(U("下線(&U)"), decorations);
  auto* decorationColumn = new QVBoxLayout(decorations);
  decorationColumn->addWidget(chkStrikeOut);
  decorationColumn->addWidget(chkUnderline);
  auto* sample = new QGroupBox(U("サンプル"), this);
  lblSample = new QLabel(U("Aaあぁアァ亜宇"), sample);
  lblSample->setAlignment(Qt::AlignCenter);
  lblSample->setFixedSize(190, 56);
  (new QVBoxLayout(sample))->addWidget(lblSample);
  auto* lower = new QHBoxLayout;
  lower->addWidget(decorations);
  lower->addWidget(sample, 1);

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnCancel = new QPushButton(U("キャンセル(&C)"), this);
  btnOk->setDefault(true);
  for (QPushButton* button : {btnOk, btnCancel}) button->setMinimumSize(FittedSize(*button, QSize(75, 25)));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);

  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addLayout(lower);
  column->addLayout(buttons);
  // The dialog takes its layout's size hint and cannot be resized.
  column->setSizeConstraint(QLayout::SetFixedSize);

  connect(edtFamily, &QLineEdit::textEdited, this, [this](const QString& text) { FamilyTyped(text); });
  connect(edtSize, &QLineEdit::textEdited, this, [this](const QString& text) { SizeTyped(text); });
  // While typing_ is set, the selection came from the field, so the field keeps what was typed.
  // Otherwise the chosen row's text replaces the field.
  connect(lstFamily, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    if (!typing_) edtFamily->setText(text);
    Changed();
  });
  connect(lstSize, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    if (!typing_) edtSize->setText(text);
    Changed();
  });
  connect(lstStyle, &QListWidget::currentTextChanged, styleShown, &QLineEdit::setText);
  connect(lstStyle, &QListWidget::currentRowChanged, this, [this] { Changed(); });
  connect(chkStrikeOut, &QCheckBox::toggled, this, [this] { Changed(); });
  connect(chkUnderline, &QCheckBox::toggled, this, [this] { Changed(); });
  // A double click accepts only when Changed has enabled OK, that is, with a family and a valid
  // size.
  connect(lstFamily, &QListWidget::itemDoubleClicked, this, [this] { if (btnOk->isEnabled()) accept(); });
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Typing selects the first family that begins with the text; the field
// keeps what was typed.
void TfrmFontDialog::FamilyTyped(const QString& text) {
  typing_ = true;
  // The first row that begins with the text, ignoring case, becomes current; -1 clears the
  // selection. For example, "ab" selects "Abc" while the field still reads "ab".
  const int row = text.isEmpty() ? -1 : FindRow(*lstFamily, text, true);
  lstFamily->setCurrentRow(row);
  if (row >= 0) lstFamily->scrollToItem(lstFamily->item(row));
  typing_ = false;
  Changed();
}

void TfrmFontDialog::SizeTyped(const QString& text) {
  typing_ = true;
  // A size must match a list entry exactly. "13" selects no row but still stands in the field as a
  // valid size.
  lstSize->setCurrentRow(FindRow(*lstSize, text, false));
  typing_ = false;
  Changed();
}

// The sample in the chosen font; OK only with a family and a size.
void TfrmFontDialog::Changed() {
  const TFontChoice font = Choice();
  // A blank family or a size of 0 (out of range or unreadable) disables OK and leaves the sample
  // in its last font.
  btnOk->setEnabled(!font.name.empty() && font.size > 0);
  if (font.name.empty() || font.size <= 0) return;
  // The flags passed are bold 1, italic 2 and underline 4; strike-out is set afterwards on the
  // returned font.
  QFont shown = ScriptFont(font.name, font.size, (font.bold ? 1 : 0) | (font.italic ? 2 : 0) | (font.underline ? 4 : 0));
  shown.setStrikeOut(font.strikeOut);
  lblSample->setFont(shown);
}

void TfrmFontDialog::SetChoice(const TFontChoice& font) {
  const QString family = SjisToQString(font.name);
  // The name is matched whole, ignoring case, after PlainFamilyName. A name not in the list gives
  // row -1, and the field then shows the name as converted.
  const int row = FindRow(*lstFamily, PlainFamilyName(family), false);
  // typing_ stops the row's text from being copied into the field here. The field is set just
  // below, to the list's spelling when a row matched.
  typing_ = true;
  lstFamily->setCurrentRow(row);
  typing_ = false;
  edtFamily->setText(row >= 0 ? lstFamily->item(row)->text() : family);
  if (row >= 0) lstFamily->scrollToItem(lstFamily->item(row), QAbstractItemView::PositionAtTop);
  const int bits = (font.bold ? 1 : 0) | (font.italic ? 2 : 0);
  for (int i = 0; i < lstStyle->count(); ++i) {
    // Each bits value from 0 to 3 matches exactly one entry; for example, bold with italic gives
    // 3, which is row 3.
    if (kStyleBits[i] == bits) lstStyle->setCurrentRow(i);
  }
  // A size of 0 or less opens with an empty size field and no size row selected.
  const QString size = font.size > 0 ? QString::number(font.size) : QString();
  typing_ = true;
  lstSize->setCurrentRow(FindRow(*lstSize, size, false));
  typing_ = false;
  edtSize->setText(size);
  chkStrikeOut->setChecked(font.strikeOut);
  chkUnderline->setChecked(font.underline);
  Changed();
}

TFontChoice TfrmFontDialog::Choice() const {
  TFontChoice font;
  font.name = QStringToSjis(PlainFamilyName(edtFamily->text().trimmed()));
  // With no style row current, row 0 "標準" is used, so the font is neither bold nor italic.
  const int style = std::max(0, lstStyle->currentRow());
  font.bold = kStyleBits[style] & 1;
  font.italic = kStyleBits[style] & 2;
  font.underline = chkUnderline->isChecked();
  font.strikeOut = chkStrikeOut->isChecked();
  const int size = edtSize->text().toInt();
  // toInt gives 0 for a text it cannot read, so both that and any size outside 1 to 400 come out
  // as 0.
  font.size = size >= 1 && size <= 400 ? size : 0;
  return font;
}

void TfrmFontDialog::showEvent(QShowEvent* event) {
  setWindowTitle(ApplicationTitle());
  // Resized and centred on every show, with the title as it stands at that moment. The family text
  // is selected, so typing replaces it.
  adjustSize();
  CenterOnScreen(this);
  edtFamily->setFocus();
  edtFamily->selectAll();
  QDialog::showEvent(event);
}

}  // namespace nura
