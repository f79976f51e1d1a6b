// The C library's iconv as an independent reference for the conversion tests.
#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace nura::test {

// One conversion direction, opened once and used for many texts.
class TIconv {
 public:
  TIconv(const char* from, const char* to);
  ~TIconv();
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;

  // `in` converted whole (with the closing shift sequence), or nothing when
  // iconv refuses any of it.
  std::optional<std::string> Convert(std::string_view in);

 private:
  iconv_t cd_;
};

}  // namespace nura::test
