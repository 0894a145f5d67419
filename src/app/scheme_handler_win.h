#pragma once

#include <windows.h>

#include <string>

// The registry side of the scheme registration, open to tests.

// The registered executable named by a handler command: the text between its first two double
// quotes (at least one character), trimmed, with backslash separators; empty without such a pair.
std::wstring registeredExecutable(const std::wstring &command);

// The form in which two directories are compared: trimmed, backslash separators, no trailing
// separators, lower case (for every script, as the caller's Qt form is).
std::wstring normalizeDir(const std::wstring &dir);

// The key's unnamed value when it is a string of at least one character, up to its first zero;
// empty on any failure.
std::wstring readRegistryDefaultString(HKEY root, const std::wstring &subkey);
// Creates or opens the key and sets its unnamed value to text as REG_SZ.
bool writeRegistryDefaultString(HKEY root, const std::wstring &subkey, const std::wstring &text);
