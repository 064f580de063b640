#pragma once
#include <QByteArray>

// AES-256-CBC for the secrets kept on disk (settings values, per-server OpenVPN configurations).
// One key and IV per machine, derived from the machine id; nothing of them is ever stored.
class SettingsCipher
{
public:
    // Derives the key from this machine's id. Called once by main before anything is encrypted.
    static bool initCrypto();
    // Derives the key from the given id (up to its first zero byte); an empty id gives no key.
    static bool initCrypto(const QByteArray& machineId);

    // Empty on failure, and always empty while no key is derived: nothing is encrypted with a zero key.
    static QByteArray encrypt(const QByteArray& plain);
    // Empty on failure; an empty input (an absent value) is empty without a warning.
    static QByteArray decrypt(const QByteArray& cipher);

    // True only when no key could be derived; callers then keep secrets unencrypted in memory only.
    static bool cryptoFailed();
    static bool hasKey();
};
