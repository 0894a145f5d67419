#pragma once

#include <vector>

// The Windows data-protection API for the current user: the description "Veltrane Player
// credentials", no extra entropy, never a prompt. False when Windows refuses, for example for a
// blob of another user.
bool dpapiProtect(const std::vector<unsigned char> &plain, std::vector<unsigned char> &blob);
bool dpapiUnprotect(const std::vector<unsigned char> &blob, std::vector<unsigned char> &plain);
