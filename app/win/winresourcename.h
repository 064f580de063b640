#pragma once
#include "winapi/resource.h"

#include <QDebug>
#include <QString>

// A resource name: empty, a string name, or a 16-bit numeric id.
class WinResourceName
{
public:
    WinResourceName() = default;
    explicit WinResourceName(quint16 id) : m_kind(Id), m_id(id) {}
    // From what an enumeration callback receives: an id below 0x10000 or a name, which is copied.
    WinResourceName& operator=(winapi::LPCWSTR name);

    bool isEmpty() const { return m_kind == Empty; }
    bool isId() const { return m_kind == Id; }
    quint16 id() const { return m_id; }
    // The name for resource calls: the string's data, the id in the integer-resource form, or null.
    winapi::LPCWSTR resourceNamePtr() const;
    // "#5" for an id, the name itself, "<empty>".
    QString toString() const;

    bool operator==(const WinResourceName& other) const;
    bool operator!=(const WinResourceName& other) const { return !(*this == other); }

private:
    enum Kind { Empty, Name, Id };
    Kind m_kind = Empty;
    quint16 m_id = 0;
    QString m_name;
};

QDebug operator<<(QDebug debug, const WinResourceName& name);
