#pragma once
#include <QDebug>
#include <QLoggingCategory>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <exception>

// Where an error was made.
struct ErrorLocation
{
    const QLoggingCategory* category = nullptr;
    const char* file = nullptr;
    int line = 0;
};

#define ZV_HERE (ErrorLocation{QLoggingCategory::defaultCategory(), __FILE__, __LINE__})

// The program's one error type: thrown inside a component, carried by value in signals and to QML.
class Error : public std::exception
{
    Q_GADGET
public:
    enum Code : int {
        Success = 0,
        Unknown = 1,
        System = 2,
        Check = 2,
        InvalidEnumValue = 3,
        CliInvalidArgs = -100,
        CliTimeout = -101,
        DaemonConnectionError = 500,
        OpenVPNError = 1000,
        OpenVPNProcessFailedToStart = 1001,
        OpenVPNProcessCrashed = 1002,
        OpenVPNManagementAcceptError = 1003,
        OpenVPNManagementListenError = 1004,
        OpenVPNManagementWriteError = 1005,
        OpenVPNTLSHandshakeError = 1006,
        OpenVPNConfigFileWriteError = 1007,
        OpenVPNAuthenticationError = 1008,
        OpenVPNDNSConfigError = 1009,
        OpenVPNProxyResolveError = 1010,
        OpenVPNProxyAuthenticationError = 1011,
        OpenVPNProxyError = 1012,
        OpenVPNHelperListenError = 1013,
        FirewallError = 1100,
        FirewallInitializationError = 1101,
        FirewallRuleFailed = 1102,
        VersionUnparseableError = 1300,
        TaskRejected = 1400,
        TaskStillPending = 1401,
        TaskDestroyedWhilePending = 1402,
        TaskRecipientDestroyed = 1403,
        TaskTimedOut = 1404,
        NetworkAdapterNotFound = 1600,
        L2TPPassIsEmpty = 1700,
        VPNConfigInvalid = 1800,
        LocalSocketNotFound = 1900,
        LocalSocketCannotConnect = 1901,
        LibraryUnavailable = 2000,
        WinServiceIncompatibleSidType = 2100,
    };
    Q_ENUM(Code)

    Error();
    Error(ErrorLocation location, Code code);
    Error(ErrorLocation location, Code code, const QString& text);
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
    ~Error() override;

    const char* what() const noexcept override;

    Q_INVOKABLE Code code() const { return m_code; }
    Q_INVOKABLE QString errorString() const;
    Q_INVOKABLE QString file() const { return QString::fromLocal8Bit(location.file); }
    Q_INVOKABLE int line() const { return location.line; }

    // Name of a code as the enum gives it; empty for a value without a name.
    static QString codeName(int code);

    ErrorLocation location;
    int systemCode = 0;
    QStringList params;

protected:
    Code m_code = Success;
};

// An error made from a failed Windows call.
class SystemError : public Error
{
public:
    SystemError(ErrorLocation location, int windowsError);
    explicit SystemError(ErrorLocation location);
};

// "0x%1" for codes shaped like HRESULTs or NTSTATUS values, the unsigned decimal otherwise.
QString errorCodeText(int code);

// The system's message for a Windows error code, as the system gives it (trailing line break included);
// empty when the system has none.
QString systemErrorText(quint32 code);

// The system's message for a Windows code, trimmed and decoded from the local code page.
QString systemMessageText(int code);

QDebug operator<<(QDebug debug, const Error& error);

Q_DECLARE_METATYPE(Error)
