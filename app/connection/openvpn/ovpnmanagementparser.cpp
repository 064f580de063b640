#include "connection/openvpn/ovpnmanagementparser.h"

QStringList OvpnManagementParser::feed(const QByteArray& data)
{
    m_buffer += data;
    QStringList lines;
    int start = 0;
    for (int nl = m_buffer.indexOf('\n'); nl >= 0; nl = m_buffer.indexOf('\n', start)) {
        int end = nl;
        if (end > start && m_buffer.at(end - 1) == '\r')
            --end;
        lines << QString::fromLatin1(m_buffer.constData() + start, end - start);
        start = nl + 1;
    }
    m_buffer.remove(0, start);
    return lines;
}

QString OvpnManagementParser::takeRest()
{
    QByteArray rest;
    rest.swap(m_buffer);
    if (rest.endsWith('\r'))
        rest.chop(1);
    return QString::fromLatin1(rest);
}

const QStringList& OvpnManagementParser::stateWords()
{
    static const QStringList words{"CONNECTING", "RESOLVE", "TCP_CONNECT", "WAIT", "AUTH", "GET_CONFIG",
                                   "ASSIGN_IP", "ADD_ROUTES", "CONNECTED", "RECONNECTING", "EXITING"};
    return words;
}

namespace {

bool parseCount(const QString& text, quint64* out)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    bool ok = false;
    *out = text.toULongLong(&ok);
    return ok;
}

} // namespace

OvpnManagementMessage OvpnManagementParser::parse(const QString& line)
{
    OvpnManagementMessage m;
    if (!line.startsWith(QLatin1Char('>')))
        return m;
    const int colon = line.indexOf(QLatin1Char(':'));
    const QString tag = colon < 0 ? line.mid(1) : line.mid(1, colon - 1);
    m.payload = colon < 0 ? QString() : line.mid(colon + 1);
    m.kind = OvpnManagementMessage::Other;
    if (colon < 0)
        return m;
    if (tag == QLatin1String("STATE")) {
        m.stateFields = m.payload.split(QLatin1Char(','), Qt::KeepEmptyParts);
        m.stateIndex = m.stateFields.size() < 2 ? -1 : stateWords().indexOf(m.stateFields.at(1));
        m.kind = m.stateIndex < 0 ? OvpnManagementMessage::BadState : OvpnManagementMessage::State;
    } else if (tag == QLatin1String("HOLD")) {
        m.kind = OvpnManagementMessage::Hold;
    } else if (tag == QLatin1String("PASSWORD")) {
        m.kind = OvpnManagementMessage::Password;
    } else if (tag == QLatin1String("BYTECOUNT")) {
        const QStringList parts = m.payload.split(QLatin1Char(','));
        if (parts.size() == 2 && parseCount(parts.at(0), &m.bytesIn) && parseCount(parts.at(1), &m.bytesOut))
            m.kind = OvpnManagementMessage::ByteCount;
    }
    return m;
}
