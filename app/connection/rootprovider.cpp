#include "connection/rootprovider.h"

#include "core/settingscipher.h"

RootProvider::RootProvider(QObject* parent) : QObject(parent) {}

QString RootProvider::rootPwd() const
{
    return QString::fromUtf8(SettingsCipher::decrypt(m_encrypted));
}

void RootProvider::setRootPwd(const QString& pwd)
{
    const QByteArray encrypted = SettingsCipher::encrypt(pwd.toUtf8());
    if (encrypted == m_encrypted)
        return;
    m_encrypted = encrypted;
    emit rootPwdChanged();
}
