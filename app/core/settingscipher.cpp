/*
 * Encrypts and decrypts small values with a key held in one process-wide state. initCrypto() fills
 * that state from an id; encrypt() and decrypt() then pass their own OpenSSL context to a common
 * routine that does the work. Without a derived key both return an empty array. The state has no
 * lock, so calls must not overlap between threads.
 */
#include "core/settingscipher.h"

#include <QDebug>
#include <QSysInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

// Holds the key material and one reusable context per direction. The destructor wipes the key and
// IV, so they do not linger in memory after the state is gone.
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
    // keyReady and failed are both false until initCrypto() has run, so a false cryptoFailed()
    // alone does not prove that there is a key; hasKey() does.
    bool keyReady = false;
    bool failed = false;
};

// Built on first use, so the contexts exist whichever public function is called first.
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

bool SettingsCipher::initCrypto(const QByteArray& machineId)
{
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS | OPENSSL_INIT_LOAD_CONFIG,
                        nullptr);

    CipherState& s = state();
    // The old key goes first, so a repeated call that fails leaves no usable key from the earlier
    // id.
    OPENSSL_cleanse(s.key, sizeof s.key);
    OPENSSL_cleanse(s.iv, sizeof s.iv);
    s.keyReady = false;

    // Only the bytes before the first zero count: the five bytes "AB", zero, "CD" give the
    // password "AB". An id that starts with a zero byte becomes empty and gives no key.
    const int zero = machineId.indexOf('\0');
    const QByteArray password = zero < 0 ? machineId : machineId.left(zero);
    // A key made from an empty id would be the same on every machine.
    const int len = password.isEmpty()
        ? 0
        : EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), nullptr,
                         reinterpret_cast<const unsigned char*>(password.constData()), password.size(), 1, s.key,
                         s.iv);
    // EVP_BytesToKey returns the key length, 32 for this cipher, or 0 on failure. The cipher,
    // digest, missing salt and single round all shape the key, so changing one makes values
    // already stored unreadable.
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

namespace {

// One pass of AES-256-CBC with the machine's key; the warnings name the step that failed.
QByteArray runCipher(EVP_CIPHER_CTX* ctx, bool encrypt, const QByteArray& input)
{
    CipherState& s = state();
    const char* op = encrypt ? "Encrypt" : "Decrypt";
    if (!s.keyReady) {
        qWarning().nospace() << op << ": no key derived";
        return {};
    }
    // CBC padding adds 1 to 16 bytes, so one extra block is enough: 5 bytes become 16, and 16
    // bytes become 32.
    QByteArray out(input.size() + 16, Qt::Uninitialized);
    auto* buf = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int last = 0;
    const char* failed = nullptr;
    EVP_CIPHER_CTX_reset(ctx);
    // The steps form a chain that stops at the first failure. Init loads the key and IV anew for
    // each call, so one value does not depend on the value before it.
    if (!EVP_CipherInit(ctx, EVP_aes_256_cbc(), s.key, s.iv, encrypt ? 1 : 0))
        failed = "Init";
    else if (!EVP_CipherUpdate(ctx, buf, &written, reinterpret_cast<const unsigned char*>(input.constData()),
                               input.size()))
        failed = "Update";
    else if (!EVP_CipherFinal(ctx, buf + written, &last))
        failed = "Final";
    // Clears the key schedule from the context on success and on failure alike.
    EVP_CIPHER_CTX_reset(ctx);
    if (failed) {
        // Partly processed bytes may hold a secret: wipe them.
        OPENSSL_cleanse(buf, out.size());
        qWarning().noquote() << QStringLiteral("%1: EVP_%1%2 failed").arg(QLatin1String(op), QLatin1String(failed));
        return {};
    }
    // For a 20-byte input to encrypt, Update writes 16 bytes and Final writes 16 more, so the
    // 36-byte buffer is cut to 32.
    out.truncate(written + last);
    return out;
}

} // namespace

QByteArray SettingsCipher::encrypt(const QByteArray& plain)
{
    return runCipher(state().encryptCtx, true, plain);
}

QByteArray SettingsCipher::decrypt(const QByteArray& cipher)
{
    // Encrypted data is at least one block long, so an empty input would fail in the final step
    // and log a warning for a value that is simply absent.
    if (cipher.isEmpty())
        return {};
    return runCipher(state().decryptCtx, false, cipher);
}

bool SettingsCipher::cryptoFailed()
{
    return state().failed;
}

bool SettingsCipher::hasKey()
{
    return state().keyReady;
}
