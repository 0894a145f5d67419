// The session's sealing with the Windows data-protection API: a state comes back as it went in,
// the blob does not show it, a changed or foreign blob does not open, and a blob with another
// description opens all the same.
#include "dpapi_protection_win.h"
#include "wine_check.h"

#include <windows.h>

#include <dpapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

WineChecks checks;

Bytes bytes(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

// Sealed by the system directly, with a description and entropy of the caller's choice.
Bytes protectWith(const Bytes &plain, const wchar_t *description, const char *entropy)
{
    DATA_BLOB in{DWORD(plain.size()), const_cast<BYTE *>(plain.data())};
    DATA_BLOB extra{entropy ? DWORD(strlen(entropy)) : 0,
                    reinterpret_cast<BYTE *>(const_cast<char *>(entropy))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, description, entropy ? &extra : nullptr, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out))
        return {};
    Bytes blob(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return blob;
}

std::wstring descriptionOf(const Bytes &blob)
{
    DATA_BLOB in{DWORD(blob.size()), const_cast<BYTE *>(blob.data())};
    DATA_BLOB out{};
    LPWSTR description = nullptr;
    if (!CryptUnprotectData(&in, &description, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return L"(does not open)";
    LocalFree(out.pbData);
    const std::wstring text = description ? description : L"";
    LocalFree(description);
    return text;
}

void checkRoundTrip()
{
    const std::string state =
        "{\"profile\":{\"email\":\"anna@example.org\"},\"profile_saved_at\":1767139200,"
        "\"token\":\"eyJhbGciOiJIUzI1NiJ9.c2Vzc2lvbg.c2lnbmF0dXJl\"}";
    std::string large(70000, 'x');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = char(i * 31 + 7);
    struct Row {
        const char *name;
        std::string plain;
    } rows[] = {
        {"state document", state},
        {"one byte", "{"},
        {"binary with zero bytes", std::string("a\0b\0\xff\x80", 6)},
        {"70000 bytes", large},
    };
    for (const Row &row : rows) {
        const Bytes plain = bytes(row.plain);
        Bytes blob;
        Bytes back;
        if (!checks.check(dpapiProtect(plain, blob) && !blob.empty(), "[%s] sealed", row.name))
            continue;
        checks.check(dpapiUnprotect(blob, back) && back == plain, "[%s] opens to the same bytes",
                     row.name);
        const size_t probe = std::min<size_t>(plain.size(), 12);
        checks.check(probe < 4 || std::search(blob.begin(), blob.end(), plain.begin(),
                                              plain.begin() + probe) == blob.end(),
                     "[%s] the blob does not show the plaintext", row.name);
        checks.check(descriptionOf(blob) == L"Veltrane Player credentials",
                     "[%s] sealed with the player's description", row.name);
    }
    Bytes first;
    Bytes second;
    checks.check(dpapiProtect(bytes(state), first) && dpapiProtect(bytes(state), second) &&
                     first != second,
                 "sealing the same state twice gives two different blobs");
}

void checkEmpty()
{
    Bytes blob;
    Bytes back = bytes("left over");
    const bool sealed = dpapiProtect(Bytes(), blob);
    checks.check(!sealed || (dpapiUnprotect(blob, back) && back.empty()),
                 "an empty plaintext either fails to seal or opens to nothing (sealed %d)", sealed);
    Bytes none;
    checks.check(!dpapiUnprotect(Bytes(), none) && none.empty(), "an empty blob does not open");
}

void checkChangedAndForeignBlobs()
{
    const Bytes plain = bytes("{\"profile\":{},\"profile_saved_at\":0,\"token\":\"t0k3n\"}");
    Bytes blob;
    if (!checks.check(dpapiProtect(plain, blob) && blob.size() > 40, "a blob to change"))
        return;
    // The end of a blob is the sealed text and its signature; a change there must be noticed.
    struct Row {
        const char *name;
        Bytes blob;
    } rows[] = {
        {"last byte flipped", blob},
        {"byte 24 from the end flipped", blob},
        {"cut short by one byte", Bytes(blob.begin(), blob.end() - 1)},
        {"cut in half", Bytes(blob.begin(), blob.begin() + blob.size() / 2)},
        {"64 bytes of junk", Bytes(64, 0x5a)},
        {"sealed with other entropy", protectWith(plain, L"Veltrane Player credentials", "other")},
    };
    rows[0].blob.back() ^= 0x01;
    rows[1].blob[blob.size() - 24] ^= 0x80;
    for (const Row &row : rows) {
        Bytes back;
        checks.check(!row.blob.empty() && !dpapiUnprotect(row.blob, back) && back.empty(),
                     "[%s] does not open", row.name);
    }
}

void checkDescriptionIgnored()
{
    const Bytes plain = bytes("{\"token\":\"description does not matter\"}");
    const wchar_t *descriptions[] = {L"Some other program", L"", nullptr};
    for (const wchar_t *description : descriptions) {
        const Bytes blob = protectWith(plain, description, nullptr);
        Bytes back;
        checks.check(!blob.empty() && dpapiUnprotect(blob, back) && back == plain,
                     "a blob with description [%ls] opens", description ? description : L"none");
    }
}

} // namespace

int wmain()
{
    checkRoundTrip();
    checkEmpty();
    checkChangedAndForeignBlobs();
    checkDescriptionIgnored();
    return checks.exitCode();
}
