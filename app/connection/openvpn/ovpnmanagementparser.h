#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// One line from openvpn's management interface, taken apart.
struct OvpnManagementMessage
{
    enum Kind {
        Ignored,     // replies ("SUCCESS:", "ERROR:") and anything not starting with ">"
        State,       // ">STATE:" with a known state word
        BadState,    // ">STATE:" with too few fields or an unknown word
        Hold,        // ">HOLD:"
        ByteCount,   // ">BYTECOUNT:" with two numbers
        Password,    // ">PASSWORD:"
        Other,       // any other notification (">INFO:", ">LOG:", malformed ">BYTECOUNT:", ...)
    };
    Kind kind = Ignored;
    QString payload;          // the text after the notification's colon
    QStringList stateFields;  // time, word, description, local IPv4, remote, port, local, port, IPv6
    int stateIndex = -1;      // index of the word in OvpnManagementParser::stateWords() (+1 = OpenVpnState)
    quint64 bytesIn = 0;      // received, as openvpn sends it first
    quint64 bytesOut = 0;     // sent

    QString stateWord() const { return stateFields.value(1); }
    QString stateDescription() const { return stateFields.value(2); }
};

// Splits the management stream into lines and parses them.
class OvpnManagementParser
{
public:
    // Appends data; returns the complete lines (without "\n" and one trailing "\r"), Latin-1.
    QStringList feed(const QByteArray& data);
    // What is left once the stream ended: the unfinished last line, if any.
    QString takeRest();
    bool hasRest() const { return !m_buffer.isEmpty(); }

    static OvpnManagementMessage parse(const QString& line);
    // The state words in the order of OvpnConnection::OpenVpnState from Connecting on.
    static const QStringList& stateWords();

private:
    QByteArray m_buffer;
};
