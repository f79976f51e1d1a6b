// Mail header words of the form "=?ISO-2022-JP?B?" code "?=", and the
// cut of a text at its first binary byte.
#pragma once

#include <string>
#include <string_view>

namespace nura {

// Shift-JIS header text -> ASCII with encoded words (JIS, Base64) for the
// Japanese. A blank-delimited token holding Japanese is encoded whole, so
// that every encoded word stands between blanks; neighbouring such tokens
// share encoded words with the blanks between them, which a receiver would
// drop between two words. Words are at most 75 characters; the line, which
// starts at `column`, is folded at the blank before a token that would pass
// column 76.
std::string EncodeMimeHeader(std::string_view sjis, size_t column = 0);

// Replaces each encoded word by its decoded bytes followed by ESC ( J. The
// result is JIS text; callers convert it with ConvertKanjiCode.
std::string DecodeMimeHeader(std::string_view text);

// The text up to its first byte that is neither part of a two-byte
// character, TAB, LF, CR nor printable ASCII.
std::string CutAtBinary(std::string_view text);

}  // namespace nura
