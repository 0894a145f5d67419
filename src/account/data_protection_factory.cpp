#include "data_protection.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)
#include "dpapi_protection_win.h"

#include <vector>

namespace {

class DpapiProtection : public DataProtection {
public:
    QByteArray protect(const QByteArray &plain) override { return run(plain, dpapiProtect); }
    QByteArray unprotect(const QByteArray &blob) override { return run(blob, dpapiUnprotect); }

private:
    using Call = bool (*)(const std::vector<unsigned char> &, std::vector<unsigned char> &);
    static QByteArray run(const QByteArray &in, Call call)
    {
        const std::vector<unsigned char> input(in.begin(), in.end());
        std::vector<unsigned char> output;
        if (!call(input, output))
            return {};
        return QByteArray(reinterpret_cast<const char *>(output.data()), int(output.size()));
    }
};

} // namespace

std::unique_ptr<DataProtection> createDataProtection()
{
    return std::make_unique<DpapiProtection>();
}
#else
#include "secret_service_protection_linux.h"

std::unique_ptr<DataProtection> createDataProtection()
{
    return std::make_unique<SecretServiceProtection>();
}
#endif
