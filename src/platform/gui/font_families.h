// The font families of the desktop as a user knows them.
#pragma once

#include <QStringList>

namespace nura {

// The installed families, sorted, each once. Qt names a family that
// several foundries make once per foundry ("C059 [UKWN]", "C059 [urw]");
// to a user and to the font lookup that is one family, named plainly.
// Private families (vertical "@" ones) are left out.
QStringList FontFamilies();

// A family name without the foundry that Qt puts after it in brackets.
QString PlainFamilyName(const QString& family);

}  // namespace nura
