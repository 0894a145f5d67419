// The corvalis: registration in a real (wine) registry: the four values byte for byte, when they
// are left alone and when they are rewritten, and the pure rules the decision rests on.
#include "scheme_handler.h"
#include "scheme_handler_win.h"
#include "wine_check.h"
#include "wine_files.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

WineChecks checks;

const std::wstring kSchemeKey = L"Software\\Classes\\corvalis";
const std::wstring kIconKey = kSchemeKey + L"\\DefaultIcon";
const std::wstring kCommandKey = kSchemeKey + L"\\shell\\open\\command";

struct RawValue {
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

// Reads type and bytes without interpreting them. A key that cannot be opened or a value that is
// not there comes back with present false, so holdsExactly fails for both.
RawValue readRaw(const std::wstring &subkey, const wchar_t *name)
{
    RawValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    // The first query has no buffer and only reports the size; the second fetches the data.
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        value.bytes.resize(size);
        value.present = RegQueryValueExW(key, name, nullptr, &value.type, value.bytes.data(),
                                         &size) == ERROR_SUCCESS;
        // The second query sets size to the bytes it really delivered, so the vector is cut to
        // that.
        value.bytes.resize(size);
    }
    RegCloseKey(key);
    return value;
}

// Creates the key and its missing parents, then stores exactly size bytes, so malformed strings
// can be written too. A failure is not reported here; it shows when the value is read back.
void writeRaw(const std::wstring &subkey, const wchar_t *name, DWORD type, const void *data,
              DWORD size)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), size);
    RegCloseKey(key);
}

void writeText(const std::wstring &subkey, const wchar_t *name, const std::wstring &text)
{
    // The size is in bytes and includes the terminating zero: "untouched" has 9 characters and
    // takes 20 bytes.
    writeRaw(subkey, name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * sizeof(wchar_t)));
}

// REG_SZ holding exactly the text and one terminating zero: 2 × (length + 1) bytes.
bool holdsExactly(const RawValue &value, const std::wstring &text)
{
    // Starts out all zero, so the last two bytes already are the terminator.
    std::vector<BYTE> expected((text.size() + 1) * sizeof(wchar_t), 0);
    for (size_t i = 0; i < text.size(); ++i) {
        // Low byte first, as Windows keeps UTF-16: U+00C5 becomes C5 00.
        expected[2 * i] = BYTE(text[i] & 0xFF);
        expected[2 * i + 1] = BYTE(text[i] >> 8);
    }
    return value.present && value.type == REG_SZ && value.bytes == expected;
}

void checkRegisteredExecutable()
{
    // The first quoted part counts, even after other words, with outer spaces trimmed and slashes
    // turned into backslashes. Without a closed, non-empty pair of quotes first, the answer is
    // empty: a bare path is not guessed at, and an empty pair does not pass the search on to the
    // next one.
    struct Row {
        const wchar_t *command;
        const wchar_t *exe;
    } rows[] = {
        {L"\"C:\\Apps\\Tandemvue\\tandemvue.exe\" \"%1\"", L"C:\\Apps\\Tandemvue\\tandemvue.exe"},
        {L"  \"C:/Apps/tv.exe\" \"%1\"  ", L"C:\\Apps\\tv.exe"},
        {L"\" C:\\Apps\\tv.exe \" \"%1\"", L"C:\\Apps\\tv.exe"},
        {L"start \"D:\\tv.exe\"", L"D:\\tv.exe"},
        {L"C:\\Apps\\tv.exe %1", L""},
        {L"\"\" \"C:\\Apps\\tv.exe\"", L""},
        {L"\"C:\\Apps\\tv.exe %1", L""},
        {L"", L""},
    };
    for (const Row &row : rows) {
        const std::wstring got = registeredExecutable(row.command);
        checks.check(got == row.exe, "executable of [%s] is [%s] (got [%s])",
                     wine_files::utf8(row.command).c_str(), wine_files::utf8(row.exe).c_str(),
                     wine_files::utf8(got).c_str());
    }
}

void checkNormalizeDir()
{
    // Spaces around the path and separators at its end go, slashes become backslashes and letters
    // lower case. Input made only of separators or spaces ends up empty.
    struct Row {
        const wchar_t *dir;
        const wchar_t *form;
    } rows[] = {
        {L"C:\\Program Files\\Tandemvue", L"c:\\program files\\tandemvue"},
        {L"  C:/Apps/Tandemvue//  ", L"c:\\apps\\tandemvue"},
        {L"C:\\Apps\\\\\\/", L"c:\\apps"},
        {L"\\\\", L""},
        {L"   ", L""},
        // The caller's form lower-cases beyond ASCII; a mismatch here rewrites at every start.
        {L"C:\\Users\\\u00c5SA\\\u0394\u0399\u039a", L"c:\\users\\\u00e5sa\\\u03b4\u03b9\u03ba"},
    };
    for (const Row &row : rows) {
        const std::wstring got = normalizeDir(row.dir);
        checks.check(got == row.form, "comparison form of [%s] is [%s] (got [%s])",
                     wine_files::utf8(row.dir).c_str(), wine_files::utf8(row.form).c_str(),
                     wine_files::utf8(got).c_str());
    }
}

void checkReadDefaultString()
{
    // A key outside Software\Classes, so these odd values never touch a scheme's registration.
    const std::wstring key = L"Software\\Tandemvue-wine-test\\read";
    const wchar_t unterminated[] = {L'a', L'b', L'c'};
    const wchar_t embedded[] = {L'a', L'b', 0, L'c', 0};
    const DWORD number = 7;
    const wchar_t expand[] = L"%TEMP%\\x";
    struct Row {
        const char *what;
        DWORD type;
        const void *data;
        // In bytes, as the registry counts: L"abc" with its zero is 8, the unterminated array 6.
        // The embedded array has 10, yet only "ab" before its inner zero may come back.
        DWORD size;
        const wchar_t *text;
    } rows[] = {
        {"terminated string", REG_SZ, L"abc", 8, L"abc"},
        {"string without its zero", REG_SZ, unterminated, sizeof unterminated, L"abc"},
        {"string with an inner zero", REG_SZ, embedded, sizeof embedded, L"ab"},
        {"expandable string, not expanded", REG_EXPAND_SZ, expand, sizeof expand, expand},
        {"one byte", REG_SZ, "a", 1, L""},
        {"a number", REG_DWORD, &number, sizeof number, L""},
        {"binary data", REG_BINARY, L"abc", 8, L""},
    };
    for (const Row &row : rows) {
        // Each row overwrites the same default value, type included, so nothing has to be deleted
        // in between.
        writeRaw(key, nullptr, row.type, row.data, row.size);
        const std::wstring got = readRegistryDefaultString(HKEY_CURRENT_USER, key);
        checks.check(got == row.text, "reading %s gives [%s] (got [%s])", row.what,
                     wine_files::utf8(row.text).c_str(), wine_files::utf8(got).c_str());
    }
    checks.check(readRegistryDefaultString(HKEY_CURRENT_USER, key + L"\\missing").empty(),
                 "a missing key reads as empty");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tandemvue-wine-test");
}

// The four values, each exactly as the shell reads them.
bool checkFourValues(const char *when, const std::wstring &exe)
{
    bool ok = checks.check(holdsExactly(readRaw(kSchemeKey, nullptr), L"URL:corvalis Protocol"),
                           "%s: scheme key says URL:corvalis Protocol", when);
    // The plain &= evaluates every check even after a failure, so one run reports all the values
    // that are wrong.
    ok &= checks.check(holdsExactly(readRaw(kSchemeKey, L"URL Protocol"), L""),
                       "%s: URL Protocol is an empty string of 2 bytes", when);
    ok &= checks.check(holdsExactly(readRaw(kIconKey, nullptr), L"\"" + exe + L"\",0"),
                       "%s: DefaultIcon is the executable's first icon", when);
    ok &= checks.check(holdsExactly(readRaw(kCommandKey, nullptr), L"\"" + exe + L"\" \"%1\""),
                       "%s: the command starts the quoted executable with the quoted link", when);
    return ok;
}

// Whether registering wrote anything: a stand-in icon value survives only when nothing was.
bool registrationWrote(const std::wstring &exe, const std::wstring &dirForm)
{
    writeText(kIconKey, nullptr, L"untouched");
    registerSchemeHandler("corvalis", wine_files::utf8(exe), wine_files::utf8(dirForm));
    return !holdsExactly(readRaw(kIconKey, nullptr), L"untouched");
}

void checkRegistration()
{
    const std::wstring exe = L"C:\\Program Files\\Tandemvue\\tandemvue.exe";
    const std::wstring dirForm = L"c:\\program files\\tandemvue";
    const std::wstring command = L"\"" + exe + L"\" \"%1\"";
    // Removes whatever an earlier run left, so the first registration starts without a key.
    RegDeleteTreeW(HKEY_CURRENT_USER, kSchemeKey.c_str());

    registerSchemeHandler("corvalis", wine_files::utf8(exe), wine_files::utf8(dirForm));
    checkFourValues("first start", exe);
    // The same executable and directory form as just registered, so the second call has nothing to
    // change.
    checks.check(!registrationWrote(exe, dirForm), "a matching registration is left alone");

    // To be left alone, the command must match character for character, while REG_SZ or
    // REG_EXPAND_SZ makes no difference. The directory form must fit too: with d:\old the values
    // are rewritten although the command is already right.
    struct Row {
        const char *what;
        std::wstring command; // empty: no command value at all
        DWORD type;
        std::wstring dirForm;
        bool rewritten;
    } rows[] = {
        {"the same command", command, REG_SZ, dirForm, false},
        {"the same command as an expandable string", command, REG_EXPAND_SZ, dirForm, false},
        {"other letter case", L"\"c:\\program files\\tandemvue\\tandemvue.exe\" \"%1\"", REG_SZ,
         dirForm, true},
        {"other spacing", L"\"" + exe + L"\"  \"%1\"", REG_SZ, dirForm, true},
        {"an unquoted placeholder", L"\"" + exe + L"\" %1", REG_SZ, dirForm, true},
        {"a bare path", exe + L" %1", REG_SZ, dirForm, true},
        {"another executable", L"\"D:\\Old\\tandemvue.exe\" \"%1\"", REG_SZ, dirForm, true},
        {"no command", L"", REG_SZ, dirForm, true},
        {"a directory form that differs", command, REG_SZ, L"d:\\old", true},
        {"an empty directory form", command, REG_SZ, L"", true},
    };
    for (const Row &row : rows) {
        // The last row's command goes first; otherwise the row without a command would find the
        // one written before it.
        RegDeleteTreeW(HKEY_CURRENT_USER, kCommandKey.c_str());
        if (!row.command.empty())
            writeRaw(kCommandKey, nullptr, row.type, row.command.c_str(),
                     DWORD((row.command.size() + 1) * sizeof(wchar_t)));
        const bool wrote = registrationWrote(exe, row.dirForm);
        checks.check(wrote == row.rewritten, "%s: %s", row.what,
                     row.rewritten ? "rewritten" : "left alone");
        if (row.rewritten)
            checkFourValues(row.what, exe);
    }

    // A path beyond ASCII, compared in the form the caller computes, matches itself.
    const std::wstring wideExe = L"C:\\Users\\\u00c5sa\\\u00d6L\\tandemvue.exe";
    // The directory of wideExe in lower case, with U+00C5 as U+00E5 and U+00D6 as U+00F6.
    // Lower-casing ASCII letters alone would not give this form.
    const std::wstring wideForm = L"c:\\users\\\u00e5sa\\\u00f6l";
    registerSchemeHandler("corvalis", wine_files::utf8(wideExe), wine_files::utf8(wideForm));
    checkFourValues("a path beyond ASCII", wideExe);
    checks.check(!registrationWrote(wideExe, wideForm),
                 "a matching registration of a path beyond ASCII is left alone");
    RegDeleteTreeW(HKEY_CURRENT_USER, kSchemeKey.c_str());
}

} // namespace

int wmain()
{
    checkRegisteredExecutable();
    checkNormalizeDir();
    checkReadDefaultString();
    checkRegistration();
    return checks.exitCode();
}
