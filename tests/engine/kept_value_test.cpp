// A fraction kept beside a word (TKeptFraction) against the way it was done
// before it was kept: the value written by printf to 15 digits and read back
// with the lenient reader. Both the text and the number read back must be
// the same to the last digit and bit, over random values of every size,
// values on and beside the ties of the last digit, and chains of arithmetic
// whose every result goes through a word.
#include "engine/kept_value.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "engine/evaluate.h"
#include "engine/expression_parser.h"
#include "engine/number_format.h"
#include "engine/word_table.h"

namespace nura {
namespace {

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// What the word's text reads as, the old way.
long double ReadAgain(const std::string& text) { return TextNumberValue(text); }

// Checks every quick way against the printf reference for `value`.
void CheckValue(long double value) {
  const std::string reference = FormatGeneralByPrintf(value);
  const long double readBack = ReadAgain(reference);
  ASSERT_EQ(FormatGeneral(value), reference) << static_cast<double>(value);
  TKeptFraction kept;
  if (TKeptFraction::Round(value, kept)) {
    std::string text;
    kept.WriteText(text);
    ASSERT_EQ(text, reference);
    ASSERT_TRUE(SameBits(kept.Number(), readBack)) << reference;
  }
  long double rounded = value;
  if (RoundThroughGeneral(rounded)) {
    ASSERT_TRUE(SameBits(rounded, readBack)) << reference;
  }
  // Written to a word and read as a number and as a text.
  THashNode node;
  node.SetNumber(value);
  bool general = false;
  ASSERT_TRUE(SameBits(node.ReadNumber(general), readBack)) << reference;
  ASSERT_EQ(node.Value(), reference);
  ASSERT_TRUE(SameBits(node.ReadNumber(general), readBack)) << reference;
  // The text written by anyone else, read once and kept.
  THashNode written;
  written.SetValue(reference);
  ASSERT_TRUE(SameBits(written.ReadNumber(general), readBack)) << reference;
  ASSERT_TRUE(SameBits(written.ReadNumber(general), readBack)) << reference;
  ASSERT_EQ(written.Value(), reference);
}

long double RandomMagnitude(std::mt19937_64& random) {
  // A random 64-bit mantissa at a random binary exponent.
  const uint64_t mantissa = random() | uint64_t{1} << 63;
  const int exponent = static_cast<int>(random() % 150) - 100;
  return std::ldexp(static_cast<long double>(mantissa), exponent - 63);
}

// A value on or a few steps beside the tie of the 15th digit: d.ddd...d5
// times a power of ten.
long double NearTie(std::mt19937_64& random) {
  const uint64_t digits = 100000000000000 + random() % 900000000000000;
  const int exponent = static_cast<int>(random() % 30) - 28;
  long double value = (static_cast<long double>(digits) + 0.5L) * std::pow(10.0L, exponent);
  for (int step = static_cast<int>(random() % 7) - 3; step != 0; step += step < 0 ? 1 : -1)
    value = std::nextafter(value, step < 0 ? 0.0L : 1e300L);
  return value;
}

TEST(KeptFraction, RandomValuesReadAsTheirPrintedDigits) {
  std::mt19937_64 random(20261213);
  for (int i = 0; i < 60000; ++i) {
    long double value = 0;
    switch (i % 6) {
      case 0: value = RandomMagnitude(random); break;
      case 1: value = NearTie(random); break;
      case 2: value = static_cast<long double>(random() % 100000) / static_cast<long double>(1 + random() % 9999); break;
      case 3: value = std::pow(10.0L, static_cast<int>(random() % 32) - 16) * (1 + (static_cast<int>(random() % 5) - 2) * 1e-18L); break;
      case 4: value = static_cast<long double>(static_cast<int64_t>(random() % 2000000) - 1000000) / 1024; break;
      default: value = std::sqrt(static_cast<long double>(random() % 1000000)) * 1e-5L; break;
    }
    if (random() % 2) value = -value;
    ASSERT_NO_FATAL_FAILURE(CheckValue(value)) << i;
  }
}

TEST(KeptFraction, TextsAtTheEdgesOfTheirForms) {
  for (const long double value :
       {0.1L, 0.3L, 1.0L / 3, 2.0L / 3, 0.00001L, 0.000009L, 0.0000123L, 1e-13L, 1.5e-13L, 9.99999999999999e-14L,
        0.5e-5L, 123456789012345.6L, 99999999999999.95L, 999999999999999.4L, 999999999999999.6L, 1e15L,
        12345.678901234567L, 1.00000000000005L, 0.999999999999999949L, 5e-7L, 1e-6L, 2.5e-10L,
        // Exact ties of the 15th digit, to the even neighbour: 2^-22,
        // 3 * 2^-22 and 12345678901234.25.
        0x1p-22L, 0x3p-22L, 12345678901234.25L, 123456789012345.5L}) {
    ASSERT_NO_FATAL_FAILURE(CheckValue(value));
    ASSERT_NO_FATAL_FAILURE(CheckValue(-value));
  }
}

// Chains of operations: each result is written to a word and read again
// for the next, against the same chain through printed texts.
TEST(KeptFraction, ArithmeticThroughAWordReadsAsItsText) {
  std::mt19937_64 random(66);
  for (int chain = 0; chain < 300; ++chain) {
    THashNode word;
    std::string text = "1";
    word.SetValue(text);
    for (int step = 0; step < 100; ++step) {
      const long double operand = static_cast<long double>(1 + random() % 997) / (1 + random() % 13);
      const TOperator op = std::array{TOperator::kPlus, TOperator::kMinus, TOperator::kTimes,
                                      TOperator::kDivide}[random() % 4];
      bool general = false;
      const long double kept = word.ReadNumber(general);
      const long double old = ReadAgain(text);
      ASSERT_TRUE(SameBits(kept, old)) << text;
      const long double result = ApplyArithmetic(op, old, operand);
      if (!std::isfinite(result) || std::fabs(result) > 1e300L || std::fabs(result) < 1e-300L) break;
      word.SetNumber(result);
      text = FormatGeneralByPrintf(result);
      if (step % 3 == 0) {
        ASSERT_EQ(word.Value(), text);
      }
    }
    ASSERT_EQ(word.Value(), text);
  }
}

}  // namespace
}  // namespace nura
