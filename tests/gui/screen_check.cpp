/*
 * Renders widgets to RGB32 images and measures what they show: colours with a per-channel
 * tolerance, bounding boxes of pixels unlike a background or darker than a limit, counts of
 * matching pixels and runs of inked columns. Each scan first clips the requested area to the
 * image, so an area reaching past the image is measured only where the two overlap.
 * UncutTextHeight makes a control taller, grabs it, restores its size and measures the dark text
 * in that taller shot.
 */
#include "screen_check.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <cstdlib>

namespace nura::test {

QImage Shot(QWidget& widget, const char* name) {
  // Every shot is converted to RGB32, so pixelColor comparisons see one format however grab()
  // rendered.
  const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The shot is saved only when the variable is set, as `name`.png in that folder; a failed save
  // is ignored.
  if (const char* folder = std::getenv("NURA_SCREENSHOTS")) {
    image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromUtf8(name) + ".png"));
  }
  return image;
}

QColor PixelAt(const QImage& image, QPoint at) {
  // An invalid colour never passes Near, so a probe outside the image never matches any colour.
  return image.rect().contains(at) ? image.pixelColor(at) : QColor();
}

// Alpha is ignored. Example: (100,100,100) against (120,80,100) with the default 24 differs by 20,
// 20 and 0, so they are near.
bool Near(const QColor& a, const QColor& b, int tolerance) {
  return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance &&
         std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

QRect InkBox(const QImage& image, const QRect& area, const QColor& background) {
  QRect box;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (!Near(image.pixelColor(x, y), background, 60)) box |= QRect(x, y, 1, 1);
  return box;
}

int CountNear(const QImage& image, const QRect& area, const QColor& colour) {
  int n = 0;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (Near(image.pixelColor(x, y), colour)) ++n;
  return n;
}

int InkRuns(const QImage& image, const QRect& area, const QColor& background) {
  int runs = 0;
  bool inRun = false;
  const QRect inside = area & image.rect();
  for (int x = inside.left(); x <= inside.right(); ++x) {
    // Each column is tested as a one-pixel-wide strip, and a run is counted only on a change from
    // blank to ink; columns inked as 1,1,0,0,1,1 give 2 runs.
    const bool ink = !InkBox(image, QRect(x, inside.top(), 1, inside.height()), background).isEmpty();
    if (ink && !inRun) ++runs;
    inRun = ink;
  }
  return runs;
}

QRect DarkBox(const QImage& image, const QRect& area, int limit) {
  QRect box;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // All three channels must lie strictly below `limit`.
      if (c.red() < limit && c.green() < limit && c.blue() < limit) box |= QRect(x, y, 1, 1);
    }
  return box;
}

QRect TextArea(const QWidget& control) {
  QRect area = control.rect().adjusted(3, 0, -3, 0);  // the frames above and below are light
  // A combo box loses a further 24 pixels on the right.
  if (qobject_cast<const QComboBox*>(&control)) area.setRight(area.right() - 24);
  return area;
}

int UncutTextHeight(QWidget& control) {
  const QSize size = control.size();
  // The control is resized and grabbed, then restored before anything is measured; the area is
  // extended by the same 40 pixels.
  control.resize(size.width(), size.height() + 40);
  const QImage tall = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
  control.resize(size);
  // With no dark pixel the box is empty and the height is 0.
  return DarkBox(tall, TextArea(control).adjusted(0, 0, 0, 40)).height();
}

// True only on the "xcb" platform.
bool OnRealDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace nura::test
