// The program's icon, for its windows where a script sets none.
#pragma once

#include <QIcon>

namespace nura {

// The picture of the installed icon (data/nurasera.svg: a blue rounded
// square holding a white page with three lines), drawn at the sizes a
// desktop asks for, so that it needs no image plug-in.
QIcon ProgramIcon();

}  // namespace nura
