// Each kind's factory makes its control at the kind's default size: the
// size a script sees through "幅" and "高さ" right after "作成". Controls
// made in a larger font grow to show their text whole.
#include <QFontMetrics>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "object_fixture.h"
#include "screen_check.h"

namespace nura::test {
namespace {

class ObjectSizesTest : public ObjectFixture {};

TEST_F(ObjectSizesTest, EveryKindIsMadeAtItsDefaultSize) {
  struct Expected {
    const char* kind;
    const char* size;  // "width x height"
  };
  const Expected kinds[] = {
      {"ボタン", "75 x 25"},       {"エディタ", "121 x 21"},  {"イメージ", "105 x 105"},
      {"バー", "121 x 16"},        {"コンボ", "145 x 21"},    {"リスト", "121 x 97"},
      {"メモ", "185 x 89"},        {"チェック", "97 x 17"},   {"パネル", "185 x 41"},
      {"ラジオ", "185 x 105"},     {"スクロール", "300 x 200"}, {"タブページ", "289 x 193"},
      {"ツリー", "121 x 97"},      {"グリッド", "320 x 120"}, {"トラック", "105 x 105"},
      {"アニメ", "100 x 100"},     {"Tエディタ", "185 x 89"},
  };
  // The designed sizes hold for the font they were designed with.
  std::string script = "文字サイズ=9\n";
  for (size_t i = 0; i < std::size(kinds); ++i) {
    script += "O" + std::to_string(i) + "を" + kinds[i].kind + "として作成\n";
  }
  Run(script + "待機\n");
  ASSERT_EQ(Errors(), "");
  for (size_t i = 0; i < std::size(kinds); ++i) {
    const std::string name = "O" + std::to_string(i);
    EXPECT_EQ(Property(name.c_str(), "幅") + " x " + Property(name.c_str(), "高さ"), kinds[i].size) << kinds[i].kind;
  }
}

// At 12 and 24 points a button, an edit, a combo box and a check box show
// their text whole (as much of it as a taller control shows); the edit and
// the combo box follow a later change of their font, back to the designed
// height at 9 points.
TEST_F(ObjectSizesTest, ControlsFitTheTextOfTheirFont) {
  const char* names[] = {"押してボタン", "E", "C", "確認チェック"};
  for (int points : {12, 24}) {
    Run("文字サイズ=" + std::to_string(points) +
        "\n押してボタンをボタンとして作成\nEをエディタとして作成\nEは「あいうgjy」\n"
        "Cをコンボとして作成\nCは「りんごgjy」\n確認チェックをチェックとして作成\n");
    ASSERT_EQ(Errors(), "");
    for (const char* name : names) {
      QWidget* control = ObjectNamed(name)->Widget();
      const QImage shot = Shot(*control, (std::string("fit-") + name + "-" + std::to_string(points)).c_str());
      const int uncut = UncutTextHeight(*control);
      EXPECT_GT(uncut, points) << name;
      EXPECT_EQ(DarkBox(shot, TextArea(*control)).height(), uncut) << name << " at " << points << " pt";
    }
    EXPECT_GE(std::stoi(Property("押してボタン", "幅")),
              QFontMetrics(ObjectNamed("押してボタン")->Widget()->font()).horizontalAdvance(QString::fromUtf8("押して")));
    Run("オブジェクト全破壊\n");
  }
  Run("文字サイズ=9\nEをエディタとして作成\nCをコンボとして作成\n"
      "Eのフォントサイズは24\nCのフォントサイズは24\nEH=Eの高さ\nCH=Cの高さ\n"
      "Eのフォントサイズは9\nCのフォント書体は「ＭＳ ゴシック|9」\n");
  EXPECT_GT(std::stoi(Value("EH")), 40);
  EXPECT_GT(std::stoi(Value("CH")), 40);
  EXPECT_EQ(Property("E", "高さ"), "21");
  EXPECT_EQ(Property("C", "高さ"), "21");
}

}  // namespace
}  // namespace nura::test
