#include "account/ipinfo.h"

#include "core/appsettings.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

IpInfo::IpInfo(QObject* parent) : QObject(parent) {}

QString IpInfo::countryNamesFile(const QString& language)
{
    return QStringLiteral("utils/countries/") + language + QStringLiteral("/countries.json");
}

QString IpInfo::country() const
{
    const QString language = uiLanguage();
    if (language == QLatin1String("en"))
        return m_country;
    if (language != QLatin1String("ru")) {
        qInfo() << "Desired translation not found, returning default country";
        return m_country;
    }
    QFile file(countryNamesFile(language));
    if (!file.open(QIODevice::ReadOnly)) {
        qInfo() << "Cannot open country translation file:" << file.fileName();
        return m_country;
    }
    // The comparison is exact, so the code is lowered to match the file: "DE" looks for "de".
    const QString code = m_countryCode.toLower();
    const QJsonArray names = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue& entry : names) {
        const QJsonObject object = entry.toObject();
        if (object.value(QStringLiteral("alpha2")).toString() == code)
            return object.value(QStringLiteral("name")).toString();
    }
    return m_country;
}

QString IpInfo::ip() const { return m_ip.isNull() ? QString() : m_ip.toString(); }

void IpInfo::setIp(const QString& ip)
{
    // An unchanged address returns before the state is touched; a new check must clear the address
    // first to reach Available again.
    if (this->ip() == ip)
        return;
    m_ip = ip.isEmpty() ? QHostAddress() : QHostAddress(ip);
    if (m_state != Available) {
        m_state = Available;
        emit stateChanged();
    }
    emit ipChanged();
}

void IpInfo::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void IpInfo::setCountry(const QString& country)
{
    if (m_country == country)
        return;
    m_country = country;
    emit countryChanged();
}

void IpInfo::setCountryCode(const QString& code)
{
    if (m_countryCode == code)
        return;
    // The translated name is looked up by the code: a code with the same English name can
    // still change what country() shows.
    const QString shown = country();
    m_countryCode = code;
    emit countryCodeChanged();
    if (country() != shown)
        emit countryChanged();
}

void IpInfo::reset()
{
    setCountryCode(QString());
    // setIp() moves the state to Available even when it clears the address, so NotAvailable has to
    // be set after it.
    setIp(QString());
    setState(NotAvailable);
}
