// Script objects as the X server shows them (run with and without a
// window manager): controls made in a 24-point font show their text whole,
// and a grid keeps its fixed header row at the top while its rows scroll
// with the keys, the scroll bar and the mouse wheel.
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "gui/object_fixture.h"
#include "gui/screen_check.h"
#include "gui/str_sort_grid.h"
#include "platform/gui/desktop_windows.h"

// Xlib after Qt, whose names its macros would spoil.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace nura {
namespace {

class ObjectsOnScreen : public test::ObjectFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
    ObjectFixture::SetUp();
  }
  // What the server shows of `widget` (its whole area) once `done` holds
  // of it or 3 s have passed.
  QImage Shown(QWidget& widget, const std::function<bool(const QImage&)>& done = {}) {
    QImage shot;
    WaitUntil(
        [&] {
          const QPoint at = widget.mapToGlobal(QPoint(0, 0));
          shot = widget.screen()->grabWindow(0, at.x(), at.y(), widget.width(), widget.height()).toImage()
                     .convertToFormat(QImage::Format_RGB32);
          return !done || done(shot);
        },
        3000);
    return shot;
  }
};

TEST_F(ObjectsOnScreen, ControlsMadeInA24PointFontShowTheirTextWhole) {
  Run("文字サイズ=24\n押してボタンをボタンとして作成\nEをエディタとして作成\nEは「あいうえおかきくけこgjy」\n"
      "Cをコンボとして作成\nCは「りんごgjy」\n確認チェックをチェックとして作成\n");
  ASSERT_EQ(Errors(), "");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  for (const char* name : {"押してボタン", "E", "C", "確認チェック"}) {
    QWidget* control = ObjectNamed(name)->Widget();
    const int uncut = test::UncutTextHeight(*control);
    ASSERT_GT(uncut, 24) << name;
    const QImage shown = Shown(*control, [&](const QImage& shot) {
      return test::DarkBox(shot, test::TextArea(*control)).height() == uncut;
    });
    EXPECT_EQ(test::DarkBox(shown, test::TextArea(*control)).height(), uncut) << name << ": the text is cut";
    if (const char* folder = std::getenv("NURA_SCREENSHOTS"))
      shown.save(QString::fromLocal8Bit(folder) + "/big-font-" + QString::number(control->height()) + ".png");
  }
  // The edit shows the text's start: its first character whole.
  const QImage edit = Shown(*ObjectNamed("E")->Widget(), [](const QImage& shot) {
    return !test::DarkBox(shot, shot.rect()).isEmpty();
  });
  EXPECT_GE(test::DarkBox(edit, QRect(0, 0, 14, edit.height())).left(), 2);
}

TEST_F(ObjectsOnScreen, AGridKeepsItsHeaderRowWhileItsRowsScroll) {
  std::string csv = "番号,名前\n";
  for (int i = 1; i <= 60; ++i) csv += std::to_string(i) + ",名前" + std::to_string(i) + "\n";
  Run("(10,10)にGをグリッドとして作成\nGの高さは200\nGは『" + csv + "』\n");
  ASSERT_EQ(Errors(), "");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  auto* grid = qobject_cast<TStrSortGrid*>(ObjectNamed("G")->Widget());
  ASSERT_NE(grid, nullptr);
  QWidget* view = grid->viewport();
  const QRect band(0, 0, view->width(), grid->FixedBandHeight());
  const QImage header =
      Shown(*view, [&](const QImage& shot) { return !test::DarkBox(shot, band).isEmpty(); }).copy(band);
  ASSERT_FALSE(test::DarkBox(header, header.rect()).isEmpty()) << "no header text";
  // The rows below the header as the server showed them last.
  const QRect rows(0, band.height(), view->width(), view->height() - band.height());
  QImage before = Shown(*view).copy(rows);
  const auto expectHeader = [&](const char* how) {
    const QImage shown = Shown(*view, [&](const QImage& shot) { return shot.copy(rows) != before; });
    EXPECT_NE(shown.copy(rows), before) << how << ": the rows did not move on the screen";
    before = shown.copy(rows);
    EXPECT_EQ(shown.copy(band), header) << how << ": the header row scrolled away";
    EXPECT_GT(grid->verticalScrollBar()->value(), 0) << how << ": nothing scrolled";
    if (const char* folder = std::getenv("NURA_SCREENSHOTS"))
      shown.save(QString::fromLocal8Bit(folder) + "/grid-" + how + ".png");
  };
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_PageDown);
  expectHeader("PageDown");
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  expectHeader("Ctrl+End");
  grid->verticalScrollBar()->setValue(10);
  expectHeader("scroll-bar");
  // The wheel, as the mouse turns it: two notches up.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const QPoint at = view->mapToGlobal(view->rect().center());
  XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
  for (int notch = 0; notch < 2; ++notch) {
    XTestFakeButtonEvent(display, 4, True, CurrentTime);
    XTestFakeButtonEvent(display, 4, False, CurrentTime);
  }
  XFlush(display);
  XCloseDisplay(display);
  EXPECT_TRUE(WaitUntil([&] { return grid->verticalScrollBar()->value() < 10; })) << "the wheel did not scroll";
  expectHeader("wheel");
}

}  // namespace
}  // namespace nura
