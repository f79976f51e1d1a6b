// Names of members in archives that hold Shift-JIS names from Windows (LHA,
// ZIP, CAB) and UTF-8 names from Linux programs alike, most of them without
// a mark that says which.
#pragma once

#include <string>
#include <string_view>

namespace nura {

// The native (UTF-8) name of a stored member name that carries no character
// set: valid UTF-8 stays as it is (an ASCII name included); any other name
// is Shift-JIS when every character of it is one. False when it is neither.
bool NativeMemberName(std::string_view stored, std::string& native);

// The Shift-JIS form of a native member name when every character has one
// that reads back as the same character; false when the name must be
// stored as UTF-8.
bool SjisMemberName(std::string_view native, std::string& sjis);

}  // namespace nura
