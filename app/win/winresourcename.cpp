/*
 * Turns the Windows resource-name pointer, which is either a string or a small integer, into a
 * tagged value that owns its text, and back again for resource calls. Assignment sets the tag, and
 * the other members branch on it.
 */
#include "win/winresourcename.h"

WinResourceName& WinResourceName::operator=(winapi::LPCWSTR name)
{
    if (!name) {
        // m_id keeps its old value here, so id() means something only while isId() holds.
        m_kind = Empty;
        m_name.clear();
    } else if (winapi::IS_INTRESOURCE(name)) {
        m_kind = Id;
        m_id = winapi::RESOURCE_ID(name);
        m_name.clear();
    } else {
        m_kind = Name;
        m_name = QString::fromUtf16(name);
    }
    return *this;
}

winapi::LPCWSTR WinResourceName::resourceNamePtr() const
{
    switch (m_kind) {
    case Name:
        // Points into m_name's own buffer, so it is valid only until this object changes or is
        // destroyed.
        return reinterpret_cast<winapi::LPCWSTR>(m_name.utf16());
    case Id:
        return winapi::MAKEINTRESOURCE(m_id);
    default:
        return nullptr;
    }
}

QString WinResourceName::toString() const
{
    switch (m_kind) {
    case Name:
        return m_name;
    case Id:
        return QStringLiteral("#%1").arg(m_id);
    default:
        return QStringLiteral("<empty>");
    }
}

bool WinResourceName::operator==(const WinResourceName& other) const
{
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == Id)
        return m_id == other.m_id;
    return m_kind == Empty || m_name.compare(other.m_name, Qt::CaseInsensitive) == 0;
}

QDebug operator<<(QDebug debug, const WinResourceName& name)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << name.toString();
    return debug;
}
