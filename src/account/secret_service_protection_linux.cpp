// GLib's headers come before any Qt header: they use "signals" as a plain name.
#include <libsecret/secret.h>
#include <sodium.h>

#include "secret_service_protection_linux.h"

#include "account_log.h"

#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr unsigned char kHeader[] = {'T', 'V', 'S', 1};
constexpr size_t kHeaderSize = sizeof kHeader;
constexpr size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

const SecretSchema *keySchema()
{
    static const SecretSchema schema = {
        "tech.veltrane.Tandemvue.SessionKey",
        SECRET_SCHEMA_NONE,
        {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// The key, wiped when it goes out of scope.
struct SessionKey {
    std::array<unsigned char, kKeySize> bytes{};
    bool valid = false;
    ~SessionKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct TableUnref {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A GError that frees itself.
struct Failure {
    GError *error = nullptr;
    ~Failure() { g_clear_error(&error); }
    const char *message() const { return error ? error->message : ""; }
};

// Without a bus address GLib would try to launch a bus of its own; there is then simply no
// Secret Service.
bool sessionBusConfigured()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// The default collection, only when it is there and open: an unlock or a new collection would
// need a prompt, and the player never waits on one.
SecretCollection *openDefaultCollection()
{
    if (!sessionBusConfigured()) {
        qCInfo(lcAccount) << "No session bus: the session cannot be sealed";
        return nullptr;
    }
    Failure failure;
    GObjectPtr<SecretService> service(
        secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &failure.error));
    if (!service) {
        qCInfo(lcAccount) << "No Secret Service:" << failure.message();
        return nullptr;
    }
    SecretCollection *collection = secret_collection_for_alias_sync(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &failure.error);
    if (!collection) {
        qCInfo(lcAccount) << "The Secret Service has no default collection";
        return nullptr;
    }
    if (secret_collection_get_locked(collection)) {
        qCInfo(lcAccount) << "The default keyring is locked";
        g_object_unref(collection);
        return nullptr;
    }
    return collection;
}

GHashTable *keyAttributes()
{
    return secret_attributes_build(keySchema(), "purpose", "session-key", nullptr);
}

// Looks the key up; with create set, makes and stores one when there is none yet.
void fetchKey(SessionKey *key, bool create)
{
    GObjectPtr<SecretCollection> collection(openDefaultCollection());
    if (!collection)
        return;
    std::unique_ptr<GHashTable, TableUnref> attributes(keyAttributes());
    Failure failure;
    GList *items =
        secret_collection_search_sync(collection.get(), keySchema(), attributes.get(),
                                      SECRET_SEARCH_LOAD_SECRETS, nullptr, &failure.error);
    if (failure.error) {
        qCInfo(lcAccount) << "The keyring search failed:" << failure.message();
        g_list_free_full(items, g_object_unref);
        return;
    }
    bool found = false;
    if (items) {
        std::unique_ptr<SecretValue, ValueUnref> value(
            secret_item_get_secret(SECRET_ITEM(items->data)));
        gsize length = 0;
        const gchar *bytes = value ? secret_value_get(value.get(), &length) : nullptr;
        if (bytes && length == kKeySize) {
            std::copy(bytes, bytes + kKeySize, key->bytes.begin());
            key->valid = true;
        }
        found = true;
    }
    g_list_free_full(items, g_object_unref);
    if (found) {
        if (!key->valid)
            qCWarning(lcAccount) << "The stored session key is not a key of this program";
        return;
    }
    if (!create)
        return;
    randombytes_buf(key->bytes.data(), key->bytes.size());
    std::unique_ptr<SecretValue, ValueUnref> value(secret_value_new(
        reinterpret_cast<const gchar *>(key->bytes.data()), kKeySize, "application/octet-stream"));
    SecretItem *item = secret_item_create_sync(collection.get(), keySchema(), attributes.get(),
                                               "Tandemvue session key", value.get(),
                                               SECRET_ITEM_CREATE_NONE, nullptr, &failure.error);
    if (!item) {
        qCInfo(lcAccount) << "The session key could not be stored:" << failure.message();
        return;
    }
    g_object_unref(item);
    key->valid = true;
    qCInfo(lcAccount) << "A session key was created in the keyring";
}

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QByteArray SecretServiceProtection::protect(const QByteArray &plain)
{
    if (!sodiumReady())
        return {};
    SessionKey key;
    fetchKey(&key, true);
    if (!key.valid)
        return {};
    QByteArray blob(int(kHeaderSize + kNonceSize + plain.size() + kTagSize), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(blob.data());
    std::copy(kHeader, kHeader + kHeaderSize, out);
    unsigned char *nonce = out + kHeaderSize;
    randombytes_buf(nonce, kNonceSize);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + kNonceSize, &written, reinterpret_cast<const unsigned char *>(plain.constData()),
        plain.size(), out, kHeaderSize, nullptr, nonce, key.bytes.data());
    blob.resize(int(kHeaderSize + kNonceSize + written));
    return blob;
}

QByteArray SecretServiceProtection::unprotect(const QByteArray &blob)
{
    if (blob.size() < int(kHeaderSize + kNonceSize + kTagSize) ||
        !std::equal(kHeader, kHeader + kHeaderSize, blob.constData(),
                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); })) {
        qCInfo(lcAccount) << "The stored session is not a sealed session of this program";
        return {};
    }
    if (!sodiumReady())
        return {};
    SessionKey key;
    fetchKey(&key, false);
    if (!key.valid)
        return {};
    const auto *in = reinterpret_cast<const unsigned char *>(blob.constData());
    const unsigned char *nonce = in + kHeaderSize;
    const unsigned char *cipher = nonce + kNonceSize;
    const size_t cipherSize = size_t(blob.size()) - kHeaderSize - kNonceSize;
    QByteArray plain(int(cipherSize - kTagSize), Qt::Uninitialized);
    unsigned long long plainSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(plain.data()),
                                                   &plainSize, nullptr, cipher, cipherSize, in,
                                                   kHeaderSize, nonce, key.bytes.data()) != 0) {
        qCInfo(lcAccount) << "The stored session does not open with this user's key";
        return {};
    }
    plain.resize(int(plainSize));
    return plain;
}
