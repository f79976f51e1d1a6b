// What the standard file dialog lists, in Japanese in every locale: the
// column titles, the sizes, the file types ("TXT ファイル", "ファイル
// フォルダー") and the dates ("2026/12/13 7:05"), over Qt's own file
// system model.
#pragma once

#include <QIdentityProxyModel>

namespace nura {

class TJapaneseFileColumns : public QIdentityProxyModel {
 public:
  // The columns of Qt's file system model.
  enum Column { kName, kSize, kType, kDate };
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

}  // namespace nura
