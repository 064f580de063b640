/*
 * Keeps simulated code signatures in memory, one per lower-cased path, and answers signature
 * queries from them. signFile writes a record, WinVerifyTrust turns it into a verdict, and
 * CryptQueryEmbeddedSigners hands out its signers. The file itself is not opened. Both queries
 * pass sim::enterCall first, and a nonzero status from it ends the call in place of an answer.
 */
#include "winapi/trust.h"
#include "winapi/kernel.h"
#include "winapi/sim/simcore.h"
#include "winapi/sim/trust_control.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>

namespace winapi {

namespace {

struct Signature
{
    QList<SignerCertificate> signers;
    bool intact = true;
};

struct Signatures
{
    QMutex mutex;
    QHash<QString, Signature> files;
    static Signatures& get()
    {
        // The map lives as long as the process; the hook, added once on first use, empties it at a
        // reset so that signatures do not carry over.
        static Signatures s;
        static const bool hooked = [] {
            sim::addResetHook([] {
                QMutexLocker lock(&s.mutex);
                s.files.clear();
            });
            return true;
        }();
        Q_UNUSED(hooked)
        return s;
    }
    bool find(const QString& path, Signature* out)
    {
        QMutexLocker lock(&mutex);
        const auto it = files.constFind(path.toLower());
        if (it == files.constEnd())
            return false;
        *out = *it;
        return true;
    }
};

} // namespace

HRESULT WinVerifyTrust(const QUuid& actionId, const QString& filePath)
{
    if (const Status f = sim::enterCall("WinVerifyTrust", {filePath}))
        return static_cast<HRESULT>(f);
    if (actionId != WINTRUST_ACTION_GENERIC_VERIFY_V2)
        return E_INVALIDARG;
    Signature s;
    if (!Signatures::get().find(filePath, &s))
        return TRUST_E_NOSIGNATURE;
    return s.intact ? S_OK : TRUST_E_BAD_DIGEST;
}

bool CryptQueryEmbeddedSigners(const QString& filePath, QList<SignerCertificate>* signers)
{
    if (const Status f = sim::enterCall("CryptQueryObject", {filePath})) {
        SetLastError(f);
        return false;
    }
    Signature s;
    // Signers are returned even when intact is false; only WinVerifyTrust looks at that flag.
    if (!signers || !Signatures::get().find(filePath, &s)) {
        SetLastError(static_cast<Status>(CRYPT_E_NO_MATCH));
        return false;
    }
    *signers = s.signers;
    return true;
}

namespace sim {

SignerCertificate certificate(const QString& displayName, int serial)
{
    // certificate("Test", 2) hashes the bytes Test#2, so equal arguments give an equal thumbprint
    // on each run.
    const QByteArray id = displayName.toUtf8() + '#' + QByteArray::number(serial);
    return SignerCertificate{displayName, QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex()};
}

void signFile(const QString& path, const QList<SignerCertificate>& signers, bool intact)
{
    Signatures& s = Signatures::get();
    QMutexLocker lock(&s.mutex);
    if (signers.isEmpty())
        s.files.remove(path.toLower());
    else
        s.files.insert(path.toLower(), Signature{signers, intact});
}

} // namespace sim
} // namespace winapi
