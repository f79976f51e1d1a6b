/*
 * Lists the desktop's font families through Qt, leaving out private and "@" families and folding
 * each family's foundry variants into one plain name.
 */
#include "platform/gui/font_families.h"

#include <QFontDatabase>

namespace nura {

QString PlainFamilyName(const QString& family) {
  const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
  return open > 0 && family.endsWith(']') ? family.left(open) : family;
}

QStringList FontFamilies() {
  QStringList names;
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(family) || family.startsWith('@')) continue;
    const QString name = PlainFamilyName(family);
    // Skips a name equal to the one just added; removeDuplicates then drops any repeats that are
    // not adjacent.
    if (names.isEmpty() || names.back() != name) names << name;
  }
  names.removeDuplicates();
  return names;
}

}  // namespace nura
