// The main window's and a form's states as the X server has them (run
// with and without a window manager): restored after maximizing or filling
// the screen, a window comes back where and as large as it was, its title
// bar on the screen, as the same X window; sizes read right after a change
// are the new ones.
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "gui/object_fixture.h"
#include "platform/gui/window_manager.h"
#include "platform/widgets/widget_placement.h"
#include "x_geometry.h"

namespace nura {
namespace {

std::string Text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

class WindowStates : public test::ObjectFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
    ObjectFixture::SetUp();
    Run("");  // shows the main window
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    AwaitWindowFrame(*form);
    id = form->winId();
    ASSERT_TRUE(WaitUntil([&] { return !test::XClientRect(id).isEmpty(); }));
  }
  // Waits until the server has the window's inside at `rect`.
  bool ComesTo(uint64_t window, const QRect& rect) {
    return WaitUntil([&] { return test::XClientRect(window) == rect; }, 3000);
  }
  bool Maximized(uint64_t window) {
    const QStringList states = test::XWindowStates(window);
    return states.contains("MAXIMIZED_VERT") && states.contains("MAXIMIZED_HORZ");
  }
  // After a restore: where it was, in the normal state, its frame (the
  // title bar) on the screen, and the script reads that place.
  void ExpectBack(uint64_t window, const QRect& normal, const char* what) {
    EXPECT_TRUE(ComesTo(window, normal)) << what << ": " << Text(test::XClientRect(window)) << " for "
                                         << Text(normal);
    EXPECT_FALSE(Maximized(window)) << what;
    EXPECT_FALSE(test::XWindowStates(window).contains("FULLSCREEN")) << what;
    EXPECT_GE(test::XFrameRect(window).top(), 0) << what << ": the title bar is above the screen";
  }
  uint64_t id = 0;
};

TEST_F(WindowStates, TheMainWindowComesBackWhereAndAsLargeAsItWasAfterMaximizing) {
  const QRect normal = test::XClientRect(id);
  const QRect area = form->screen()->availableGeometry();
  for (int round = 1; round <= 3; ++round) {
    Run("母艦最大化\nW=母艦のW\nH=母艦のH\n");
    ASSERT_EQ(Errors(), "");
    EXPECT_TRUE(WaitUntil([&] { return test::XFrameRect(id) == area; }, 3000))
        << round << ": maximized to " << Text(test::XFrameRect(id));
    if (WindowManagerRuns()) {
      EXPECT_TRUE(Maximized(id)) << round;
    }
    // Read right after the command: the maximized size.
    EXPECT_EQ(Value("W") + "x" + Value("H"), std::to_string(test::XClientRect(id).width()) + "x" +
                                                 std::to_string(test::XClientRect(id).height()));
    Run("母艦元のサイズ\nX=母艦のX\nY=母艦のY\nW=母艦のW\n");
    ExpectBack(id, normal, "restored");
    const QRect frame = test::XFrameRect(id);
    EXPECT_EQ(Value("X") + "," + Value("Y") + " " + Value("W"),
              std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " + std::to_string(normal.width()))
        << round;
  }
  EXPECT_EQ(form->winId(), id) << "the main window was made anew";
}

TEST_F(WindowStates, RestoringAWindowThatWasNeverEnlargedLeavesItWhereItIs) {
  const QRect normal = test::XClientRect(id);
  Run("母艦元のサイズ\n母艦元のサイズ\n");
  QTest::qWait(300);
  ExpectBack(id, normal, "restored twice");
  EXPECT_EQ(form->winId(), id);
}

TEST_F(WindowStates, FullScreenCoversTheScreenAndComesBack) {
  const QRect normal = test::XClientRect(id);
  const QRect screen = form->screen()->geometry();
  Run("母艦全画面化\nW=母艦のW\nH=母艦のH\n");
  ASSERT_EQ(Errors(), "");
  EXPECT_TRUE(ComesTo(id, screen)) << Text(test::XClientRect(id));
  EXPECT_EQ(Value("W") + "x" + Value("H"), std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
  if (WindowManagerRuns()) {
    EXPECT_TRUE(test::XWindowStates(id).contains("FULLSCREEN"));
  }
  EXPECT_EQ(form->winId(), id) << "the main window was made anew";
  Run("母艦元のサイズ\n");
  ExpectBack(id, normal, "after full screen");
  EXPECT_EQ(form->winId(), id);
}

TEST_F(WindowStates, AFormComesBackAfterMaximizing) {
  // One run: a run's start forgets the words of the run before.
  Run("Fをフォームとして作成\n0.5秒待つ\n"
      "Fを最大化\nW1=FのW\nFをフォーム元のサイズ\n"
      "Fを最大化\nW2=FのW\nFをフォーム元のサイズ\nX=FのX\nY=FのY\n");
  ASSERT_EQ(Errors(), "");
  QWidget* window = ObjectNamed("F")->Widget();
  const uint64_t form = window->winId();
  const QRect area = window->screen()->availableGeometry();
  const QMargins frame = test::XFrameExtents(form);
  // Maximized, the frame covers the work area (a maximized frame may have
  // no left and right edges, so the inside is at most that wide).
  for (const char* w : {"W1", "W2"}) {
    EXPECT_GE(std::stoi(Value(w)), area.width() - frame.left() - frame.right()) << w;
  }
  // Made without a position, a form is centred by its frame.
  const QRect centred(area.x() + (area.width() - 400 - frame.left() - frame.right()) / 2,
                      area.y() + (area.height() - 300 - frame.top() - frame.bottom()) / 2, 400, 300);
  ExpectBack(form, centred.translated(frame.left(), frame.top()), "form");
  EXPECT_EQ(Value("X") + "," + Value("Y"), std::to_string(centred.x()) + "," + std::to_string(centred.y()));
}

}  // namespace
}  // namespace nura
