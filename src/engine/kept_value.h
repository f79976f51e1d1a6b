// What a word keeps beside its text, so that reading the text again needs
// no parsing (Tcl's dual-ported values): a whole number, a fraction, or the
// parsed form of the text (its table of lines and cells). A kept form
// counts while the text stays as it was: every change of the text drops it
// (THashNode).
#pragma once

#include <cstdint>
#include <string>

namespace nura {

// The parsed form of a text, kept beside it by whoever parsed it (the
// table reader keeps the rows of a CSV text). Owned by the word.
class TTextForm {
 public:
  virtual ~TTextForm() = default;
};

// A fraction as the general format writes it: 15 significant digits (the
// last rounded), kept as those digits and the decimal exponent of the
// first. What reading the text gives back is the digits divided by an
// exact power of ten, rounded once, as strtold rounds, so the kept number
// is the text's number to the last bit.
class TKeptFraction {
 public:
  // The fraction `value` rounds to in the general format (its digits
  // reckoned exactly, the last rounded as printf rounds it), when it is of
  // magnitude 1e-13 up to 1e15 (else false: the text is made through
  // printf). False when the text has no point: a whole number's.
  static bool Round(long double value, TKeptFraction& kept);
  // Rebuilds a kept fraction from Bits.
  static TKeptFraction FromBits(uint64_t bits) {
    TKeptFraction kept;
    kept.bits_ = bits;
    return kept;
  }
  uint64_t Bits() const { return bits_; }

  // The number reading the text gives.
  long double Number() const;
  // The text, the general format of the value rounded.
  void WriteText(std::string& out) const;

 private:
  // The 15 digits (10^14 up to 10^15 - 1) in the low 50 bits, the sign
  // above them, the mark of a text read through pow ("5E-7": one digit
  // and an exponent), then the exponent of the first digit plus
  // kExponentBias.
  static constexpr int kDigitBits = 50;
  static constexpr int kSignBit = kDigitBits, kPowerBit = kDigitBits + 1, kExponentShift = kDigitBits + 2;
  static constexpr int kExponentBias = 64;
  uint64_t Digits() const { return bits_ & ((uint64_t{1} << kDigitBits) - 1); }
  bool Negative() const { return (bits_ >> kSignBit & 1) != 0; }
  bool ThroughPower() const { return (bits_ >> kPowerBit & 1) != 0; }
  int Exponent() const { return static_cast<int>(bits_ >> kExponentShift) - kExponentBias; }

  uint64_t bits_ = 0;
};

// The number the general format of `value` reads back as, in place of
// `value`: itself for a whole number of up to 15 digits, the rounded
// fraction for one that TKeptFraction keeps. False for any other (its text
// must be written and read).
bool RoundThroughGeneral(long double& value);

}  // namespace nura
