/*
 * Paints the icon with QPainter at six fixed pixel sizes and gathers them into one QIcon, from
 * which Qt picks the size closest to each request.
 */
#include "gui/program_icon.h"

#include <QPainter>
#include <QPixmap>

namespace nura {
namespace {

// The icon on a 64-unit square, as data/nurasera.svg draws it.
QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  // Transparent first, so the corners outside the rounded square stay see-through.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Maps the 64-unit drawing onto the pixmap: at 16 px the factor is 0.25, so the 56-unit square
  // becomes 14 px.
  painter.scale(size / 64.0, size / 64.0);
  const QColor blue(0x2f, 0x6f, 0x9f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(blue);
  painter.drawRoundedRect(QRectF(4, 4, 56, 56), 10, 10);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(12, 14, 40, 36), 4, 4);
  painter.setPen(QPen(blue, 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QLineF(18, 24, 38, 24));
  painter.drawLine(QLineF(18, 32, 46, 32));
  painter.drawLine(QLineF(18, 40, 32, 40));
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawIcon(size));
  return icon;
}

}  // namespace nura
