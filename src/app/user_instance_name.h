#pragma once

#include <string>

// The single-instance server's name on Windows. Pipe names form one namespace for the whole
// machine, so the name carries the user: otherwise the first user's player would hold the name
// and every other user's start would fail to listen.

// "Veltrane_Tandemvue_Windows_Instance_v1-" and the user key; the bare base name without a key.
std::wstring instanceServerName(const std::wstring &userKey);

// The running user's security identifier as text ("S-1-5-21-..."), or the user name when it
// cannot be read, or empty.
std::wstring currentUserKey();
