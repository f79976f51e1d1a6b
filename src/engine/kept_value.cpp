#include "engine/kept_value.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/number_format.h"

namespace nura {

namespace {

constexpr int kPrecision = 15;
constexpr int kMaxScale = 27;

// base^0 .. base^(N - 1).
template <class T, size_t N>
constexpr std::array<T, N> Powers(T base) {
  std::array<T, N> powers{};
  T power = 1;
  for (T& p : powers) {
    p = power;
    power *= base;
  }
  return powers;
}

// 10^0 .. 10^27 are exact in the 64-bit mantissa (5^27 < 2^63), so one
// multiplication or division by them rounds once.
constexpr auto kPowers = Powers<long double, kMaxScale + 1>(10);
constexpr auto kWholePowers = Powers<uint64_t, kPrecision + 1>(10);
constexpr uint64_t kLowest = kWholePowers[kPrecision - 1];  // the smallest 15 digits
constexpr uint64_t kBeyond = kWholePowers[kPrecision];
// 5^0 .. 5^27, each below 2^63.
constexpr auto kFives = Powers<uint64_t, kMaxScale + 1>(5);

}  // namespace

bool TKeptFraction::Round(long double value, TKeptFraction& kept) {
  static_assert(std::numeric_limits<long double>::digits == 64, "x87 extended precision expected");
  const bool negative = value < 0;
  const long double m = negative ? -value : value;
  if (!(m >= 1e-13L && m < 1e15L)) return false;
  // m = mantissa * 2^binary, the mantissa's top bit set (a normal number).
  uint64_t mantissa = 0;
  uint16_t signAndExponent = 0;
  std::memcpy(&mantissa, &m, sizeof mantissa);
  std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&m) + 8, sizeof signAndExponent);
  const int binary = (signAndExponent & 0x7fff) - 16383 - 63;
  // The decimal exponent of the first digit, from the binary one (log10(2)
  // ~ 1233 / 4096), then corrected by the scaled value. m * 10^scale =
  // mantissa * 5^scale * 2^(binary + scale) is reckoned exactly in 128
  // bits: its whole part and the bits below, so the last digit rounds as
  // printf rounds it (to nearest, a tie to even).
  int exponent = (binary + 63) * 1233 >> 12;
  uint64_t digits = 0;
  for (int tries = 0;; ++tries) {
    const int scale = kPrecision - 1 - exponent;
    if (tries > 2 || scale < 0 || scale > kMaxScale) return false;
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * kFives[static_cast<size_t>(scale)];
    const int shift = -(binary + scale);  // the product is 2^63 or more, the result below 2^50
    if (shift <= 0 || shift >= 128) return false;
    digits = static_cast<uint64_t>(product >> shift);
    if (digits < kLowest) {
      --exponent;
      continue;
    }
    if (digits >= kBeyond) {
      ++exponent;
      continue;
    }
    const unsigned __int128 rest = product & ((static_cast<unsigned __int128>(1) << shift) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (digits & 1) != 0)) ++digits;
    break;
  }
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
