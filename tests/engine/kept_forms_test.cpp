// The switch that turns every kept and compiled form off, so that a
// program is read anew at every step: what differential tests compare the
// kept forms with.
#include <cstdlib>
#include <optional>

#include "engine_fixture.h"

namespace nura::test {
namespace {

using Strings = std::vector<std::string>;

// Sets an environment variable for the life of the object.
class TEnvironmentSetting {
 public:
  TEnvironmentSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~TEnvironmentSetting() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(KeptFormsSwitch, TheEnvironmentSetsItForEnginesMadeAfterwards) {
  {
    const TEnvironmentSetting off("NURA_KEPT_FORMS", "0");
    EXPECT_FALSE(TNuraEngine().KeptForms());
  }
  {
    const TEnvironmentSetting on("NURA_KEPT_FORMS", "1");
    EXPECT_TRUE(TNuraEngine().KeptForms());
  }
  const TEnvironmentSetting unset("NURA_KEPT_FORMS", nullptr);
  TNuraEngine engine;
  EXPECT_TRUE(engine.KeptForms());
  engine.SetKeptForms(false);
  EXPECT_FALSE(engine.KeptForms());
}

// Loops, conditions, calls and assignments that the kept forms take (rounds
// replayed, calls at once, compiled conditions), run with them and without,
// and with the switch turned between runs of one engine.
TEST_F(EngineTest, KeptFormsOnAndOffSayTheSame) {
  const std::string program =
      "A=0\nS=\"\"\n"
      "Iを1から30まで繰り返す(\n  もしI%3=0ならば(A=A+I)違えば(A=A+1)\n  S=S&I\n)\n"
      "20回(倍にする)\n"
      "「x\ny」を反復(T=それ&回数\nTと言う)\n"
      "Aと言う\nSと言う\n"
      "終わり\n"
      "*倍にする\nA=A*1+1\n戻る\n";
  Strings results[3];
  const bool settings[3] = {true, false, true};
  for (int i = 0; i < 3; ++i) {
    engine.SetKeptForms(settings[i]);
    dialogs.messages.clear();
    ASSERT_TRUE(Run(program));
    EXPECT_TRUE(dialogs.errorLogs.empty()) << dialogs.errorLogs[0];
    results[i] = dialogs.messages;
  }
  EXPECT_EQ(results[0], (Strings{"x1", "y2", "205", "123456789101112131415161718192021222324252627282930"}));
  EXPECT_EQ(results[1], results[0]);
  EXPECT_EQ(results[2], results[0]);
}

}  // namespace
}  // namespace nura::test
