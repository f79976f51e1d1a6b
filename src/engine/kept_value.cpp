#include "engine/kept_value.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/number_format.h"

namespace nura {

namespace {

constexpr int kPrecision = 15;
// 10^0 .. 10^27 are exact in the 64-bit mantissa (5^27 < 2^63), so one
// multiplication or division by them rounds once.
constexpr int kMaxScale = 27;
constexpr std::array<long double, kMaxScale + 1> kPowers = [] {
  std::array<long double, kMaxScale + 1> powers{};
  long double power = 1;
  for (long double& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();
constexpr std::array<uint64_t, kPrecision + 1> kWholePowers = [] {
  std::array<uint64_t, kPrecision + 1> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();
constexpr uint64_t kLowest = kWholePowers[kPrecision - 1];  // the smallest 15 digits
constexpr uint64_t kBeyond = kWholePowers[kPrecision];

// The whole number nearest to `y` (0 <= y < 2^62), ties to even: adding
// 1.5 * 2^63 leaves the whole part in the mantissa (as ReadWholeNumber).
uint64_t Nearest(long double y) {
  const long double shifted = y + 0x1.8p63L;
  uint64_t mantissa = 0;
  std::memcpy(&mantissa, &shifted, sizeof mantissa);
  return mantissa - 0xC000000000000000u;
}

// The binary exponent of a finite, positive, normal `m`.
int BinaryExponent(long double m) {
  uint16_t signAndExponent = 0;
  std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&m) + 8, sizeof signAndExponent);
  return (signAndExponent & 0x7fff) - 16383;
}

}  // namespace

bool TKeptFraction::Round(long double value, TKeptFraction& kept) {
  static_assert(std::numeric_limits<long double>::digits == 64, "x87 extended precision expected");
  const bool negative = value < 0;
  const long double m = negative ? -value : value;
  if (!(m >= 1e-13L && m < 1e15L)) return false;
  // The decimal exponent of the first digit, from the binary one (log10(2)
  // ~ 1233 / 4096), then corrected by the scaled value.
  int exponent = BinaryExponent(m) * 1233 >> 12;
  long double scaled = 0;
  for (int tries = 0;; ++tries) {
    const int scale = kPrecision - 1 - exponent;
    if (tries > 2 || scale < 0 || scale > kMaxScale) return false;
    scaled = m * kPowers[scale];  // within half a unit of 2^-14 of the exact product
    if (scaled < static_cast<long double>(kLowest)) {
      --exponent;
    } else if (scaled >= static_cast<long double>(kBeyond)) {
      ++exponent;
    } else {
      break;
    }
  }
  uint64_t digits = Nearest(scaled);
  // A last digit this close to a tie may round either way in printf's
  // exact reckoning: that one goes through printf.
  if (std::fabs(std::fabs(scaled - static_cast<long double>(digits)) - 0.5L) < 0x1p-8L) return false;
  if (digits == kBeyond) {
    digits = kLowest;
    ++exponent;
  }
  if (exponent >= kPrecision) return false;
  // Texts without a point are whole numbers': no fraction kept here.
  if (exponent >= 0 && digits % kWholePowers[static_cast<size_t>(kPrecision - 1 - exponent)] == 0) return false;
  // A single digit before "E" is read as that digit times pow(10, the
  // exponent).
  const bool throughPower = exponent < -5 && digits % kLowest == 0;
  kept.bits_ = digits | uint64_t{negative} << kSignBit | uint64_t{throughPower} << kPowerBit |
               static_cast<uint64_t>(exponent + kExponentBias) << kExponentShift;
  return true;
}

long double TKeptFraction::Number() const {
  const int exponent = Exponent();
  long double magnitude = 0;
  if (ThroughPower()) {
    // pow(10, e) for the exponents of such texts, as reading them computes it.
    static const std::array<long double, kMaxScale + 1> powers = [] {
      std::array<long double, kMaxScale + 1> p{};
      for (size_t i = 0; i < p.size(); ++i) p[i] = std::pow(10.0L, -static_cast<long double>(i));
      return p;
    }();
    magnitude = static_cast<long double>(Digits() / kLowest) * powers[static_cast<size_t>(-exponent)];
  } else {
    magnitude = static_cast<long double>(Digits()) / kPowers[static_cast<size_t>(kPrecision - 1 - exponent)];
  }
  return Negative() ? -magnitude : magnitude;
}

void TKeptFraction::WriteText(std::string& out) const {
  using digits_detail::EightDigits;
  const uint64_t digits = Digits();
  char text[16];
  const uint64_t high = EightDigits(digits / 100000000), low = EightDigits(digits % 100000000);
  std::memcpy(text, &high, 8);
  std::memcpy(text + 8, &low, 8);
  const char* first = text + 1;  // 15 digits: the leading zero of the 16 skipped
  size_t count = kPrecision;
  while (count > 1 && first[count - 1] == '0') --count;
  const int exponent = Exponent();
  out.clear();
  if (Negative()) out += '-';
  if (exponent < -5) {
    out += first[0];
    if (count > 1) {
      out += '.';
      out.append(first + 1, count - 1);
    }
    out += 'E';
    out += std::to_string(exponent);
  } else if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(first, count);
  } else {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    out.append(first, whole);
    out += '.';
    out.append(first + whole, count - whole);
  }
}

bool RoundThroughGeneral(long double& value) {
  if (ReadsBackExactly(value)) {
    if (value == 0) value = 0;  // "0" reads back without its sign
    return true;
  }
  TKeptFraction fraction;
  if (!TKeptFraction::Round(value, fraction)) return false;
  value = fraction.Number();
  return true;
}

}  // namespace nura
