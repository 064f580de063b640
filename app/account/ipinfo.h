#pragma once
#include <QHostAddress>
#include <QObject>
#include <QString>

// The machine's public address and its country, for the pages and the firewall decision.
class IpInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString country READ country NOTIFY countryChanged)
    Q_PROPERTY(QString ip READ ip NOTIFY ipChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString countryCode READ countryCode NOTIFY countryCodeChanged)
public:
    enum State { NotAvailable = 0, Checking = 1, Available = 2 };
    Q_ENUM(State)

    explicit IpInfo(QObject* parent = nullptr);

    // The country name in the user-interface language where a translation exists.
    QString country() const;
    QString ip() const;
    State state() const { return m_state; }
    QString countryCode() const { return m_countryCode; }
    QString storedCountry() const { return m_country; }

    void setIp(const QString& ip);
    void setState(State state);
    void setCountry(const QString& country);
    void setCountryCode(const QString& code);
    // Forgets the address and code; the country name stays until the next answer.
    void reset();

    // "utils/countries/<language>/countries.json", relative to the working directory.
    static QString countryNamesFile(const QString& language);

signals:
    void countryChanged();
    void ipChanged();
    void stateChanged();
    void countryCodeChanged();

private:
    QString m_country;
    QHostAddress m_ip;
    State m_state = NotAvailable;
    QString m_countryCode;
};
