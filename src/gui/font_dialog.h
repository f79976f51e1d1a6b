// The font dialog of "フォント選択": a family, a style, a size and the two
// decorations, with a sample. Families are listed once each, the Windows
// names that scripts use first.
#pragma once

#include <QDialog>

#include "engine/dialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace nura {

class TfrmFontDialog : public QDialog {
 public:
  TfrmFontDialog();
  QLineEdit* edtFamily;
  QListWidget* lstFamily;
  QListWidget* lstStyle;  // 標準, 斜体, 太字, 太字 斜体
  QLineEdit* edtSize;
  QListWidget* lstSize;
  QCheckBox* chkStrikeOut;
  QCheckBox* chkUnderline;
  QLabel* lblSample;
  QPushButton* btnOk;
  QPushButton* btnCancel;

  // The font the dialog opens on; a family that is not in the list stands
  // in the family field alone.
  void SetChoice(const TFontChoice& font);
  // The font as the user left it.
  TFontChoice Choice() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FamilyTyped(const QString& text);
  void SizeTyped(const QString& text);
  void Changed();
  bool typing_ = false;
};

}  // namespace nura
