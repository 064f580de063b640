#include "core/error.h"

#include "winapi/kernel.h"

#include <QMetaEnum>
#include <QTextCodec>

namespace {
// Registered before main so errors can be queued and held in QVariants from the start.
const int s_errorMetaType = qRegisterMetaType<Error>("Error");
} // namespace

Error::Error() : location{QLoggingCategory::defaultCategory(), nullptr, 0} {}

Error::Error(ErrorLocation loc, Code code) : location(loc), m_code(code) {}

Error::Error(ErrorLocation loc, Code code, const QString& text) : location(loc), params{text}, m_code(code) {}

Error::~Error() = default;

const char* Error::what() const noexcept
{
    // The standard default text of the platform the program is made for; errorString() reads.
    return "Unknown exception";
}

QString Error::codeName(int code)
{
    const QMetaEnum e = QMetaEnum::fromType<Code>();
    // valueToKey gives null for an unnamed value, which becomes an empty string.
    return QString::fromLatin1(e.valueToKey(code));
}

QString Error::errorString() const
{
    switch (m_code) {
    case Unknown:
        if (params.isEmpty() || params.at(0).isEmpty())
            return QStringLiteral("Unknown error");
        return QStringLiteral("%1: %2").arg(QStringLiteral("Unknown error"), params.at(0));
    case System: {
        // value() yields an empty string for a missing index, so a short list is allowed here. The
        // third entry, when present, is printed before the message.
        const QString p0 = params.value(0), p1 = params.value(1), p2 = params.value(2);
        if (p2.isEmpty())
            return QStringLiteral("System error %1: %2").arg(p0, p1);
        return QStringLiteral("System error %1 inside %3: %2").arg(p0, p1, p2);
    }
    default:
        return QStringLiteral("Unknown error code %1: %2").arg(QString::number(int(m_code)), codeName(m_code));
    }
}

QString errorCodeText(int code)
{
    const quint32 u = static_cast<quint32>(code);
    // Hex needs a non-zero top byte and a zero byte below it: 0xC0000005 prints as "0xc0000005", 5
    // as "5" and -1 as "4294967295".
    if ((u & 0xFF000000u) != 0 && (u & 0x00FF0000u) == 0)
        return QStringLiteral("0x%1").arg(u, 8, 16, QLatin1Char('0'));
    return QString::number(u);
}

QString systemErrorText(quint32 code)
{
    return winapi::local8BitCodec()->toUnicode(winapi::FormatMessage(code));
}

QString systemMessageText(int code)
{
    const QString text = systemErrorText(static_cast<quint32>(code));
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

SystemError::SystemError(ErrorLocation loc, int windowsError) : Error(loc, System)
{
    systemCode = windowsError;
    params = QStringList{errorCodeText(windowsError), systemMessageText(windowsError), QString()};
}

// The last-error value is read here, so construct this right after the failed call, before another
// Windows call can overwrite it.
SystemError::SystemError(ErrorLocation loc) : SystemError(loc, static_cast<int>(winapi::GetLastError())) {}

QDebug operator<<(QDebug debug, const Error& error)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << error.errorString() << " [" << (error.location.category ? error.location.category->categoryName() : "") << "] "
                    << error.location.file << ":" << error.location.line;
    return debug;
}
