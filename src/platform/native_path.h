// Script paths (Shift-JIS, "\" or "/" separators, maybe a drive letter)
// and native Linux paths (UTF-8, "/").
#pragma once

#include <string>
#include <string_view>

namespace nura {

// "C:\tmp\a.txt" -> "/tmp/a.txt" (only a letter and colon written as such
// are a drive). Converts to UTF-8 first so that a two-byte character whose
// second byte is 0x5C is never split; name escapes
// (platform/name_escape.h) give back their native bytes.
std::string ScriptPathToNative(std::string_view sjisPath);

// A native path as a script sees it (Shift-JIS, "/" kept). A character that
// Shift-JIS cannot hold, or cannot give back as it was, a byte that is no
// UTF-8, a "\", a control byte, "*", "?" and the colon of a letter and
// colon that begin a component become name escapes, so ScriptPathToNative
// gives the same native path again, and a listed name never reads as a
// pattern, two lines or a drive.
std::string NativePathToScript(std::string_view nativePath);

// A command-line argument as a script sees it: text that the user typed,
// so "\" and every character that Shift-JIS holds stay as they are; a
// character that it cannot hold (or give back as it was) and a byte that is
// no UTF-8 become name escapes, which ScriptPathToNative and the terminal
// give back as typed.
std::string NativeArgumentToScript(std::string_view argument);

// The folder part of a native path ("" without a "/", "/" for a name at the
// root) and its name after the last "/", as std::filesystem::path splits a
// path without "//" or a "/" at its end; views into `path`.
inline std::string_view NativeFolderPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash == 0 ? 1 : slash);
}
inline std::string_view NativeNamePart(std::string_view path) { return path.substr(path.rfind('/') + 1); }

}  // namespace nura
