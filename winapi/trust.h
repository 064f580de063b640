#pragma once
#include "winapi/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

// Code signatures of executables: the system's trust verification and the signer certificates of a file's
// embedded signature (what CryptQueryObject, CryptMsgGetParam, CertFindCertificateInStore and
// CertGetNameStringW give together).
namespace winapi {

constexpr HRESULT TRUST_E_NOSIGNATURE = static_cast<HRESULT>(0x800B0100u);
constexpr HRESULT TRUST_E_BAD_DIGEST = static_cast<HRESULT>(0x80096010u);
constexpr HRESULT CRYPT_E_NO_MATCH = static_cast<HRESULT>(0x80092009u);

const QUuid WINTRUST_ACTION_GENERIC_VERIFY_V2(0x00aac56b, 0xcd44, 0x11d0, 0x8c, 0xc2, 0x00, 0xc0, 0x4f, 0xc2, 0x95, 0xee);

// 0 when the file's embedded signature verifies under the action; TRUST_E_NOSIGNATURE for an unsigned file,
// TRUST_E_BAD_DIGEST for one whose contents no longer match its signature.
HRESULT WinVerifyTrust(const QUuid& actionId, const QString& filePath);

struct SignerCertificate
{
    QString simpleDisplayName; // CERT_NAME_SIMPLE_DISPLAY_TYPE
    QByteArray thumbprint;     // SHA-1 of the certificate: its identity
};

// The signer certificates of the file's embedded PKCS #7 signature, in signer order. False (last error set,
// CRYPT_E_NO_MATCH) when the file has no embedded signature.
bool CryptQueryEmbeddedSigners(const QString& filePath, QList<SignerCertificate>* signers);

} // namespace winapi
