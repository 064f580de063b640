/*
 * Encrypts and decrypts settings values with AES-256-CBC, using a key and IV derived from the
 * machine id, so a value written on one machine cannot be read on another. initCrypto has to
 * succeed first; until then encrypt and decrypt give back an empty array. Key, contexts and flags
 * sit in one static object that is used without a lock, so calls must not overlap between threads.
 */
#include "settingscipher.h"

#include <QDebug>
#include <QSysInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

// AES-256 takes the first 32 of the 64 key bytes and CBC a 16-byte IV. Encryption and decryption
// have a context each, reused from call to call.
struct CipherState
{
    CipherState() : decryptCtx(EVP_CIPHER_CTX_new()), encryptCtx(EVP_CIPHER_CTX_new()) {}
    ~CipherState()
    {
        EVP_CIPHER_CTX_free(decryptCtx);
        EVP_CIPHER_CTX_free(encryptCtx);
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(iv, sizeof iv);
    }
    EVP_CIPHER_CTX* decryptCtx;
    EVP_CIPHER_CTX* encryptCtx;
    unsigned char key[64] = {};
    unsigned char iv[16] = {};
    bool keyReady = false;
    bool failed = false;
};

// Built on first use and kept until the program ends, when its destructor frees the contexts and
// wipes the key.
CipherState& state()
{
    static CipherState s;
    return s;
}

} // namespace

bool SettingsCipher::initCrypto()
{
    return initCrypto(QSysInfo::machineUniqueId());
}

// May be called again: the old key is wiped first, so a failed call leaves no key instead of the
// previous one.
bool SettingsCipher::initCrypto(const QByteArray& machineId)
{
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS | OPENSSL_INIT_LOAD_CONFIG,
                        nullptr);

    CipherState& s = state();
    OPENSSL_cleanse(s.key, sizeof s.key);
    OPENSSL_cleanse(s.iv, sizeof s.iv);
    s.keyReady = false;

    // The id ends at its first NUL: "abc\0def" is used as "abc", and an id that starts with NUL
    // counts as empty and fails.
    const int zero = machineId.indexOf('\0');
    const QByteArray password = zero < 0 ? machineId : machineId.left(zero);
    // A key made from an empty id would be the same on every machine.
    const int len = password.isEmpty()
        ? 0
        : EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), nullptr,
                         reinterpret_cast<const unsigned char*>(password.constData()), password.size(), 1, s.key,
                         s.iv);
    if (len == 0) {
        OPENSSL_cleanse(s.key, sizeof s.key);
        OPENSSL_cleanse(s.iv, sizeof s.iv);
        s.failed = true;
        qWarning() << "Settings cipher: unable to derive the key from the machine id; secrets will not be stored";
        return false;
    }
    s.keyReady = true;
    s.failed = false;
    return true;
}

// Even empty text encrypts to one 16-byte padding block, so an empty result means failure.
QByteArray SettingsCipher::encrypt(const QByteArray& plain)
{
    CipherState& s = state();
    if (!s.keyReady) {
        qWarning() << "Encrypt: no key derived";
        return {};
    }
    // Padding adds 1 to 16 bytes: 20 bytes become 32 and 16 also become 32, so 16 spare bytes are
    // enough.
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    auto* buf = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int last = 0;
    EVP_CIPHER_CTX_reset(s.encryptCtx);
    if (!EVP_EncryptInit(s.encryptCtx, EVP_aes_256_cbc(), s.key, s.iv)) {
        qWarning() << "Encrypt: EVP_EncryptInit failed";
        return {};
    }
    if (!EVP_EncryptUpdate(s.encryptCtx, buf, &written, reinterpret_cast<const unsigned char*>(plain.constData()),
                           plain.size())) {
        qWarning() << "Encrypt: EVP_EncryptUpdate failed";
        EVP_CIPHER_CTX_reset(s.encryptCtx);
        return {};
    }
    if (!EVP_EncryptFinal(s.encryptCtx, buf + written, &last)) {
        qWarning() << "Encrypt: EVP_EncryptFinal failed";
        EVP_CIPHER_CTX_reset(s.encryptCtx);
        return {};
    }
    EVP_CIPHER_CTX_reset(s.encryptCtx);
    out.truncate(written + last);
    return out;
}

// An empty result can mean empty input, empty text or a failure; the log tells them apart, as just
// the failures write a warning.
QByteArray SettingsCipher::decrypt(const QByteArray& cipher)
{
    if (cipher.isEmpty())
        return {};
    CipherState& s = state();
    if (!s.keyReady) {
        qWarning() << "Decrypt: no key derived";
        return {};
    }
    QByteArray out(cipher.size() + 16, Qt::Uninitialized);
    auto* buf = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int last = 0;
    EVP_CIPHER_CTX_reset(s.decryptCtx);
    if (!EVP_DecryptInit(s.decryptCtx, EVP_aes_256_cbc(), s.key, s.iv)) {
        qWarning() << "Decrypt: EVP_DecryptInit failed";
        return {};
    }
    // Collects the error of either step so that the context is reset and the buffer wiped in one
    // place.
    const char* failure = nullptr;
    if (!EVP_DecryptUpdate(s.decryptCtx, buf, &written, reinterpret_cast<const unsigned char*>(cipher.constData()),
                           cipher.size()))
        failure = "Decrypt: EVP_DecryptUpdate failed";
    else if (!EVP_DecryptFinal(s.decryptCtx, buf + written, &last))
        failure = "Decrypt: EVP_DecryptFinal failed";
    EVP_CIPHER_CTX_reset(s.decryptCtx);
    if (failure) {
        // Partly decrypted bytes may hold a secret: wipe them.
        OPENSSL_cleanse(buf, out.size());
        qWarning() << failure;
        return {};
    }
    out.truncate(written + last);
    return out;
}

// Differs from !hasKey(): before the first initCrypto there is no key, but nothing has failed
// either.
bool SettingsCipher::cryptoFailed()
{
    return state().failed;
}

bool SettingsCipher::hasKey()
{
    return state().keyReady;
}
