#pragma once
#include "winapi/trust.h"

// Test control of simulated code signatures. Included by control.h.
namespace winapi::sim {

// A certificate as a test names it; its thumbprint is derived from the name and the serial, so two
// certificates with one display name are still different signers.
SignerCertificate certificate(const QString& displayName, int serial = 1);
// Signs the file (path compared without letter case) with the certificates; intact false: the signature no
// longer matches the file. An empty list removes the signature.
void signFile(const QString& path, const QList<SignerCertificate>& signers, bool intact = true);

} // namespace winapi::sim
