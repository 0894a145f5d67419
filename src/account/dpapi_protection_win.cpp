#include "dpapi_protection_win.h"

#include <windows.h>

#include <dpapi.h>

#include <limits>

namespace {

bool asInput(const std::vector<unsigned char> &bytes, DATA_BLOB *blob)
{
    if (bytes.size() > std::numeric_limits<DWORD>::max())
        return false;
    blob->cbData = static_cast<DWORD>(bytes.size());
    blob->pbData = const_cast<BYTE *>(bytes.data());
    return true;
}

void takeOutput(DATA_BLOB *blob, std::vector<unsigned char> &out)
{
    out.assign(blob->pbData, blob->pbData + blob->cbData);
    SecureZeroMemory(blob->pbData, blob->cbData);
    LocalFree(blob->pbData);
}

} // namespace

bool dpapiProtect(const std::vector<unsigned char> &plain, std::vector<unsigned char> &blob)
{
    DATA_BLOB in{};
    DATA_BLOB out{};
    if (!asInput(plain, &in))
        return false;
    if (!CryptProtectData(&in, L"Veltrane Player credentials", nullptr, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    takeOutput(&out, blob);
    return true;
}

bool dpapiUnprotect(const std::vector<unsigned char> &blob, std::vector<unsigned char> &plain)
{
    DATA_BLOB in{};
    DATA_BLOB out{};
    if (!asInput(blob, &in))
        return false;
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return false;
    takeOutput(&out, plain);
    return true;
}
