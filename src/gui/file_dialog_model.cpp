/*
 * Rewrites what a file system model shows in its columns, in Japanese whatever the system locale
 * is. The proxy passes every index through unchanged. It replaces only the display text of the
 * size, type and date columns and the horizontal header titles. Names, icons and all other roles
 * come from the source model.
 */
#include "gui/file_dialog_model.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>

namespace nura {
namespace {

QString Japanese(const char* utf8) { return QString::fromUtf8(utf8); }

QString TypeOf(const QFileInfo& info) {
  if (info.isDir()) return Japanese("ファイル フォルダー");
  const QString suffix = info.suffix();
  // A file without a suffix is plain "ファイル"; otherwise the suffix in capitals leads, so "a.txt"
  // becomes "TXT ファイル".
  return suffix.isEmpty() ? Japanese("ファイル") : suffix.toUpper() + Japanese(" ファイル");
}

}  // namespace

QVariant TJapaneseFileColumns::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (role != Qt::DisplayRole || !files || index.column() == kName) return QIdentityProxyModel::data(index, role);
  const QFileInfo info = files->fileInfo(mapToSource(index));
  switch (index.column()) {
    // Folders show no size. Files are formatted in the Japanese locale's style, not the system's.
    case kSize: return info.isDir() ? QString() : QLocale(QLocale::Japanese, QLocale::Japan).formattedDataSize(info.size());
    case kType: return TypeOf(info);
    case kDate: return info.lastModified().toString(QStringLiteral("yyyy/MM/dd H:mm"));
    default: return QIdentityProxyModel::data(index, role);
  }
}

QVariant TJapaneseFileColumns::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
  switch (section) {
    case kName: return Japanese("名前");
    case kSize: return Japanese("サイズ");
    case kType: return Japanese("種類");
    case kDate: return Japanese("更新日時");
    default: return QIdentityProxyModel::headerData(section, orientation, role);
  }
}

}  // namespace nura
