#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Readers of the backend's answers. Each takes the whole body; a short or malformed body gives the
// empty or failed result, never an out-of-range read.

// One offer of the tariffs answer.
struct Tariff
{
    int days = 0;
    int prices[3] = {0, 0, 0};
    QString title;
    QString desc;
    QString banner;
};

// One bought code of the codes-list answer.
struct UserCode
{
    QString code;
    int days = 0;
    QDateTime generated;
    QDateTime activated;
};

// The answer of the code check.
struct CodeCheckAnswer
{
    int sessionCount = 0;
    qint64 timeRemaining = 0;
    QString result;
};

// The geolocation answer: the first member (in key order) holds [country code, English name].
struct GeolocationAnswer
{
    bool valid = false;
    QString countryCode;
    QString countryName;
};

// The "get_pptp_pass" answer: "OK <word> <password>".
struct PptpPassAnswer
{
    bool ok = false;
    bool hasPassword = false;
    QByteArray password;
};

// Whether a server-list body can replace the catalogue at all: it must be XML with at least one
// server offering both OpenVPN services (the catalogue keeps only those).
struct ServerListCheck
{
    bool usable = false;
    int openVpnServers = 0;
    QString error;
};

// The answers' XML nests a few levels only; a document beyond these is refused before a DOM is
// built, whose parser recurses once per level.
constexpr int maxXmlDepth = 32;
constexpr qint64 maxXmlSize = 8ll * 1024 * 1024;
// Empty when the document is within the size and depth above, otherwise why it is not. Reads
// without recursion; what is not well-formed is left to the DOM parser to report.
QString xmlShapeError(const QByteArray& body, qint64 maxSize = maxXmlSize);

QList<Tariff> parseTariffs(const QByteArray& body);
QList<UserCode> parseUserCodes(const QByteArray& body);
CodeCheckAnswer parseCodeCheck(const QByteArray& body);
bool parseDemoAnswer(const QByteArray& body);
GeolocationAnswer parseGeolocation(const QByteArray& body);
// The "private_ips" of the in-tunnel statistics; empty for any other body.
QStringList parsePrivateIps(const QByteArray& body);
// The first ";"-separated field of the public-address answer.
QString parsePublicIp(const QByteArray& body);
// Country codes separated by ";", empty parts skipped.
QStringList parseChameleonCountries(const QByteArray& body);
// "key:host" entries separated by ";". Entries without ":" and hosts that are not plain host names
// are dropped: the host ends up in an address the program opens.
QMap<QString, QString> parseDomainMap(const QByteArray& body);
PptpPassAnswer parsePptpPass(const QByteArray& body);
// The value of the first cookie of a Set-Cookie header; empty when there is none.
QString parseSessionCookie(const QByteArray& setCookieHeader);
ServerListCheck checkServerList(const QByteArray& body);

// Substring test on the body read as UTF-8, in any letter case.
bool answerContains(const QByteArray& body, const QString& word);
// A plain DNS host name (letters, digits, hyphens, dots; no scheme, port, path or user part).
bool isPlainHostName(const QString& host);
