#pragma once
#include "winapi/errors.h"

#include <QString>

#include <cstdint>
#include <vector>

// Remote Access Service (rasapi32): phone-book entries, their credentials, dialling and hanging up.
namespace winapi {

// The handle of one RAS connection; null before a dial.
struct RasConnection;
using HRASCONN = RasConnection*;

// RAS status codes (the RASBASE range) the program and the simulation name.
constexpr Status PENDING = 600;
constexpr Status ERROR_BUFFER_TOO_SMALL = 603;
constexpr Status ERROR_PORT_DISCONNECTED = 619;
constexpr Status ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
constexpr Status ERROR_DISCONNECTION = 628;
constexpr Status ERROR_USER_DISCONNECTION = 631;
constexpr Status ERROR_INVALID_SIZE = 632;
constexpr Status ERROR_NO_CONNECTION = 668;
constexpr Status ERROR_AUTHENTICATION_FAILURE = 691;

// RASCONNSTATE.
enum RASCONNSTATE : std::uint32_t {
    RASCS_OpenPort = 0,
    RASCS_PortOpened = 1,
    RASCS_ConnectDevice = 2,
    RASCS_DeviceConnected = 3,
    RASCS_AllDevicesConnected = 4,
    RASCS_Authenticate = 5,
    RASCS_AuthNotify = 6,
    RASCS_AuthRetry = 7,
    RASCS_AuthCallback = 8,
    RASCS_AuthChangePassword = 9,
    RASCS_AuthProject = 10,
    RASCS_AuthLinkSpeed = 11,
    RASCS_AuthAck = 12,
    RASCS_ReAuthenticate = 13,
    RASCS_Authenticated = 14,
    RASCS_PrepareForCallback = 15,
    RASCS_WaitForModemReset = 16,
    RASCS_WaitForCallback = 17,
    RASCS_Projected = 18,
    RASCS_StartAuthentication = 19,
    RASCS_CallbackComplete = 20,
    RASCS_LogonNetwork = 21,
    RASCS_SubEntryConnected = 22,
    RASCS_SubEntryDisconnected = 23,
    RASCS_ApplySettings = 24,
    RASCS_Interactive = 0x1000,
    RASCS_RetryAuthentication = 0x1001,
    RASCS_CallbackSetByCaller = 0x1002,
    RASCS_PasswordExpired = 0x1003,
    RASCS_InvokeEapUI = 0x1004,
    RASCS_Connected = 0x2000,
    RASCS_Disconnected = 0x2001,
};

// The structure sizes the 32-bit program passes; a call with another dwSize fails with ERROR_INVALID_SIZE.
constexpr std::uint32_t RASENTRYW_SIZE = 6724;
constexpr std::uint32_t RASCREDENTIALSW_SIZE = 1068;
constexpr std::uint32_t RASDIALPARAMSW_SIZE = 2112;
constexpr std::uint32_t RASCONNSTATUSW_SIZE = 608;
constexpr std::uint32_t RASCONNW_SIZE = 1384;
constexpr std::uint32_t RAS_STATS_SIZE = 60;

// RASENTRY options.
constexpr std::uint32_t RASEO_RemoteDefaultGateway = 0x00000010;
constexpr std::uint32_t RASEO_SecureLocalFiles = 0x00010000;
constexpr std::uint32_t RASEO_RequireCHAP = 0x08000000;
constexpr std::uint32_t RASEO_RequireMsCHAP2 = 0x20000000;
constexpr std::uint32_t RASEO2_DontNegotiateMultilink = 0x00000004;
constexpr std::uint32_t RASEO2_UsePreSharedKey = 0x00000010;
constexpr std::uint32_t RASEO2_UseGlobalDeviceSettings = 0x00000080;
constexpr std::uint32_t RASEO2_ReconnectIfDropped = 0x00000100;
constexpr std::uint32_t RASNP_Ip = 0x00000004;
constexpr std::uint32_t RASFP_Ppp = 0x00000001;
constexpr std::uint32_t RASET_Vpn = 2;
constexpr std::uint32_t ET_Require = 1;
constexpr std::uint32_t RASEDM_DialAll = 1;
constexpr std::uint32_t VS_Default = 0;
constexpr std::uint32_t VS_PptpOnly = 1;
constexpr std::uint32_t VS_L2tpOnly = 3;

// RASENTRYW with the fields the program sets; the rest are zero.
struct RASENTRYW
{
    std::uint32_t dwSize = 0;
    std::uint32_t dwfOptions = 0;
    std::uint32_t dwfOptions2 = 0;
    std::uint32_t dwfNetProtocols = 0;
    std::uint32_t dwFramingProtocol = 0;
    std::uint32_t dwType = 0;
    std::uint32_t dwEncryptionType = 0;
    std::uint32_t dwDialMode = 0;
    std::uint32_t dwVpnStrategy = 0;
    std::uint32_t dwRedialCount = 0;
    std::uint32_t dwRedialPause = 0;
    QString szLocalPhoneNumber;
    QString szDeviceType;
    QString szDeviceName;
};

// RASCREDENTIALS masks.
constexpr std::uint32_t RASCM_UserName = 0x00000001;
constexpr std::uint32_t RASCM_Password = 0x00000002;
constexpr std::uint32_t RASCM_Domain = 0x00000004;
constexpr std::uint32_t RASCM_PreSharedKey = 0x00000010;

struct RASCREDENTIALSW
{
    std::uint32_t dwSize = 0;
    std::uint32_t dwMask = 0;
    QString szUserName;
    QString szPassword;
    QString szDomain;
};

struct RASDIALPARAMSW
{
    std::uint32_t dwSize = 0;
    QString szEntryName;
    QString szPhoneNumber;
    QString szCallbackNumber;
    QString szUserName;
    QString szPassword;
    QString szDomain;
    // Handed back to a RasDialFunc2 notifier with each of the dial's notifications.
    quintptr dwCallbackId = 0;
};

struct RASCONNSTATUSW
{
    std::uint32_t dwSize = 0;
    RASCONNSTATE rasconnstate = RASCS_OpenPort;
    Status dwError = 0;
    QString szDeviceType;
    QString szDeviceName;
    QString szPhoneNumber;
};

struct RASCONNW
{
    std::uint32_t dwSize = 0;
    HRASCONN hrasconn = nullptr;
    QString szEntryName;
    QString szDeviceType;
    QString szDeviceName;
};

struct RAS_STATS
{
    std::uint32_t dwSize = 0;
    std::uint32_t dwBytesXmited = 0;
    std::uint32_t dwBytesRcved = 0;
    std::uint32_t dwFramesXmited = 0;
    std::uint32_t dwFramesRcved = 0;
    std::uint32_t dwConnectDuration = 0; // milliseconds
};

// Notifier type 0: runs on a thread of the Remote Access Service for every step of the dial. unMsg is
// WM_RASDIALEVENT. The end report of a dial hung up while dialling may come after RasHangUp returned.
constexpr std::uint32_t WM_RASDIALEVENT = 0xCCCD;
using RasDialFunc = void (*)(std::uint32_t unMsg, RASCONNSTATE state, Status error);
// Notifier type 2: also the dial's own callback id (RASDIALPARAMSW::dwCallbackId) and handle, so a
// notification names the dial it belongs to even when it comes late. Returns nonzero to go on being called.
using RasDialFunc2 = std::uint32_t (*)(quintptr callbackId, std::uint32_t subEntry, HRASCONN rasConn,
                                       std::uint32_t unMsg, RASCONNSTATE state, Status error, Status extendedError);

// A null phoneBook is the default phone book. Results are RAS status codes (ERROR_SUCCESS on success).
// entrySize must equal entry.dwSize.
Status RasSetEntryProperties(const QString& phoneBook, const QString& entryName, const RASENTRYW& entry,
                             std::uint32_t entrySize, const void* deviceInfo, std::uint32_t deviceInfoSize);
Status RasSetCredentials(const QString& phoneBook, const QString& entryName, const RASCREDENTIALSW& credentials,
                         bool clearCredentials);
Status RasDeleteEntry(const QString& phoneBook, const QString& entryName);

// Starts the dial and returns at once (ERROR_SUCCESS) with *rasConn set; the steps, and a failure, reach the
// notifier. A dial that cannot start returns its error and leaves *rasConn null.
Status RasDial(const void* dialExtensions, const QString& phoneBook, const RASDIALPARAMSW& params,
               std::uint32_t notifierType, RasDialFunc notifier, HRASCONN* rasConn);
// The same with notifier type 2.
Status RasDial(const void* dialExtensions, const QString& phoneBook, const RASDIALPARAMSW& params,
               std::uint32_t notifierType, RasDialFunc2 notifier, HRASCONN* rasConn);
Status RasHangUp(HRASCONN rasConn);
Status RasGetConnectStatus(HRASCONN rasConn, RASCONNSTATUSW* status);
Status RasGetConnectionStatistics(HRASCONN rasConn, RAS_STATS* statistics);

// connections->size() is the buffer's capacity in entries on entry; each entry's dwSize must be set to
// RASCONNW_SIZE. *bufferSize is the buffer's size in bytes; when the connections do not fit, ERROR_BUFFER_TOO_SMALL
// with *bufferSize the bytes needed. On success *count connections fill the front of the buffer.
Status RasEnumConnections(std::vector<RASCONNW>* connections, std::uint32_t* bufferSize, std::uint32_t* count);

// The text of a RAS error; ERROR_INVALID_PARAMETER for a code without one. bufferChars counts the terminator.
Status RasGetErrorString(Status error, QString* text, std::uint32_t bufferChars);

} // namespace winapi
