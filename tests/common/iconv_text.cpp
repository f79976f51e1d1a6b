#include "common/iconv_text.h"

#include <stdexcept>

namespace nura::test {

TIconv::TIconv(const char* from, const char* to) : cd_(iconv_open(to, from)) {
  if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv_open ") + to);
}

TIconv::~TIconv() { iconv_close(cd_); }

std::optional<std::string> TIconv::Convert(std::string_view in) {
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // initial shift state
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) ||
      iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) {
    return std::nullopt;
  }
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace nura::test
