/*
 * Answers two questions for the trackers: which executable a process runs, and who signed an
 * executable. The path from processImagePath() can be passed on to signerNames(). Failures are
 * logged or simply give an empty result; nothing is thrown here.
 */
#include "split/winprocessinfo.h"

#include "core/error.h"
#include "winapi/kernel.h"
#include "winapi/process.h"
#include "winapi/trust.h"

#include <QDebug>

namespace WinProcessInfo {

QString processImagePath(winapi::HANDLE process)
{
    if (!process) {
        qWarning() << "Can't get image path for null process handle";
        return QString();
    }
    constexpr quint32 kChars = 2048;
    QString path;
    quint32 size = kChars;
    if (winapi::QueryFullProcessImageNameW(process, 0, &path, &size))
        return path;
    const quint32 pid = winapi::GetProcessId(process);
    qInfo() << "Couldn't get Win32 executable path for PID" << pid << SystemError(ZV_HERE, int(winapi::GetLastError()));
    const quint32 n = winapi::GetProcessImageFileNameW(process, &path, kChars);
    // A result that fills the whole buffer may have been cut off, so 2048 counts as a failure just
    // like 0.
    if (n == 0 || n == kChars) {
        qWarning() << "Couldn't get NT executable path for PID" << pid << SystemError(ZV_HERE, int(winapi::GetLastError()));
        return QString();
    }
    // The device path starts with its own backslash, so "\Device\HarddiskVolume2\a.exe" becomes
    // "\\?\GLOBALROOT\Device\HarddiskVolume2\a.exe", which Win32 file calls accept.
    return QStringLiteral("\\\\?\\GLOBALROOT") + path;
}

std::set<QString> signerNames(const QString& path)
{
    std::set<QString> names;
    // Verification comes first: the embedded certificates alone do not show that the file still
    // matches its signature.
    if (winapi::WinVerifyTrust(winapi::WINTRUST_ACTION_GENERIC_VERIFY_V2, path) != winapi::S_OK)
        return names;
    QList<winapi::SignerCertificate> signers;
    if (!winapi::CryptQueryEmbeddedSigners(path, &signers)) {
        qWarning() << "Failed to load signature information from" << path;
        return names;
    }
    qInfo() << "Executable has" << signers.size() << "signatures -" << path;
    for (int i = 0; i < signers.size(); ++i) {
        const winapi::SignerCertificate& c = signers.at(i);
        // A signer lacking a name or thumbprint is left out, so even a verified file can end with
        // an empty set.
        if (c.simpleDisplayName.size() < 1 || c.thumbprint.isEmpty()) {
            qWarning() << "Failed to get subject name size for signature" << i << "of" << path;
            continue;
        }
        qInfo() << " -" << i << "-" << c.simpleDisplayName;
        // The certificate, not its display name, identifies the signer: anyone can put a name in one.
        names.insert(QString::fromLatin1(c.thumbprint));
    }
    return names;
}

} // namespace WinProcessInfo
