#pragma once
#include <cstdint>

// Windows status codes with their real values and Windows names.
namespace winapi {

using Status = std::uint32_t;
using HRESULT = std::int32_t;

constexpr Status ERROR_SUCCESS = 0;
constexpr Status NO_ERROR = 0;
constexpr Status ERROR_INVALID_FUNCTION = 1;
constexpr Status ERROR_FILE_NOT_FOUND = 2;
constexpr Status ERROR_PATH_NOT_FOUND = 3;
constexpr Status ERROR_ACCESS_DENIED = 5;
constexpr Status ERROR_INVALID_HANDLE = 6;
constexpr Status ERROR_WRITE_FAULT = 29;
constexpr Status ERROR_FILE_EXISTS = 80;
constexpr Status ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr Status ERROR_INVALID_DATA = 13;
constexpr Status ERROR_LOCK_VIOLATION = 33;
constexpr Status ERROR_OUTOFMEMORY = 14;
constexpr Status ERROR_NOT_SUPPORTED = 50;
constexpr Status ERROR_BAD_NETPATH = 53;
constexpr Status ERROR_INVALID_PARAMETER = 87;
// Three codes here tell a caller that its buffer is too small, and they are not interchangeable:
// GetAdaptersAddresses gives this one, GetUserName ERROR_INSUFFICIENT_BUFFER and DnsQueryConfig
// ERROR_MORE_DATA. A retry loop must test for the one its function uses.
constexpr Status ERROR_BUFFER_OVERFLOW = 111;
constexpr Status ERROR_MOD_NOT_FOUND = 126;
constexpr Status ERROR_PROC_NOT_FOUND = 127;
constexpr Status ERROR_INSUFFICIENT_BUFFER = 122;
constexpr Status ERROR_ALREADY_EXISTS = 183;
constexpr Status ERROR_ENVVAR_NOT_FOUND = 203;
constexpr Status ERROR_NO_DATA = 232;
constexpr Status ERROR_MORE_DATA = 234;
constexpr Status ERROR_NO_MORE_ITEMS = 259;
constexpr Status ERROR_MR_MID_NOT_FOUND = 317;
// Distinct from ERROR_TIMEOUT (1460); a check for one misses the other.
constexpr Status WAIT_TIMEOUT = 258;
constexpr Status ERROR_OPERATION_ABORTED = 995;
// Not a failure: IcmpSendEcho2 returns 0 with this as last error when the echo has started and its
// result is still to come.
constexpr Status ERROR_IO_PENDING = 997;
constexpr Status ERROR_SERVICE_REQUEST_TIMEOUT = 1053;
constexpr Status ERROR_SERVICE_ALREADY_RUNNING = 1056;
constexpr Status ERROR_SERVICE_DISABLED = 1058;
constexpr Status ERROR_SERVICE_DOES_NOT_EXIST = 1060;
constexpr Status ERROR_SERVICE_CANNOT_ACCEPT_CTRL = 1061;
constexpr Status ERROR_SERVICE_NOT_ACTIVE = 1062;
constexpr Status ERROR_SERVICE_MARKED_FOR_DELETE = 1072;
constexpr Status ERROR_SERVICE_EXISTS = 1073;
constexpr Status ERROR_NOT_FOUND = 1168;
constexpr Status ERROR_CANCELLED = 1223;
constexpr Status ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr Status ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr Status ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr Status ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr Status ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr Status ERROR_INVALID_INDEX = 1413;
constexpr Status ERROR_TIMEOUT = 1460;
constexpr Status ERROR_NETWORK_UNREACHABLE = 1231;
constexpr Status ERROR_HOST_UNREACHABLE = 1232;
constexpr Status ERROR_INVALID_STATE = 5023;
// The Winsock catalogue names a service provider that is not valid.
constexpr Status WSAEINVALIDPROVIDER = 10105;
constexpr Status ERROR_INVALID_NAME = 123;
constexpr Status ERROR_BADKEY = 1010;
constexpr Status ERROR_KEY_DELETED = 1018;
constexpr Status ERROR_INVALID_SERVICE_CONTROL = 1052;
constexpr Status ERROR_SERVICE_NO_THREAD = 1054;
constexpr Status ERROR_DATABASE_DOES_NOT_EXIST = 1065;
constexpr Status ERROR_SERVICE_SPECIFIC_ERROR = 1066;
constexpr Status ERROR_PROCESS_ABORTED = 1067;
constexpr Status ERROR_ALREADY_REGISTERED = 1242;
constexpr Status ERROR_DIFFERENT_SERVICE_ACCOUNT = 1290;
constexpr Status ERROR_SERVICE_NOTIFY_CLIENT_LAGGING = 1294;
constexpr Status ERROR_UNSUPPORTED_TYPE = 1630;

// IP Helper status values.
constexpr Status IP_SUCCESS = 0;
// The codes below lie above this base, as in 11000 + 10 for IP_REQ_TIMED_OUT. Each is written out
// in full, so changing the base moves none of them.
constexpr Status IP_STATUS_BASE = 11000;
constexpr Status IP_BUF_TOO_SMALL = 11001;
constexpr Status IP_DEST_NET_UNREACHABLE = 11002;
constexpr Status IP_DEST_HOST_UNREACHABLE = 11003;
constexpr Status IP_DEST_PROT_UNREACHABLE = 11004;
constexpr Status IP_DEST_PORT_UNREACHABLE = 11005;
constexpr Status IP_NO_RESOURCES = 11006;
constexpr Status IP_BAD_OPTION = 11007;
constexpr Status IP_HW_ERROR = 11008;
constexpr Status IP_PACKET_TOO_BIG = 11009;
constexpr Status IP_REQ_TIMED_OUT = 11010;
constexpr Status IP_BAD_REQ = 11011;
constexpr Status IP_BAD_ROUTE = 11012;
constexpr Status IP_TTL_EXPIRED_TRANSIT = 11013;
constexpr Status IP_TTL_EXPIRED_REASSEM = 11014;
constexpr Status IP_PARAM_PROBLEM = 11015;
constexpr Status IP_SOURCE_QUENCH = 11016;
constexpr Status IP_OPTION_TOO_BIG = 11017;
constexpr Status IP_BAD_DESTINATION = 11018;
constexpr Status IP_GENERAL_FAILURE = 11050;

// HRESULT values.
constexpr HRESULT S_OK = 0;
// A success code although it is not 0: SUCCEEDED(S_FALSE) is true, while a comparison with S_OK
// fails.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
// This value and the next two equal converted Win32 codes: 5 is ERROR_ACCESS_DENIED, 0x57 is
// ERROR_INVALID_PARAMETER (87) and 0x0E is ERROR_OUTOFMEMORY (14). ERROR_NOT_ENOUGH_MEMORY (8)
// converts to 0x80070008, which does not equal E_OUTOFMEMORY.
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

inline constexpr HRESULT HRESULT_FROM_WIN32(Status x)
{
    // The signed cast makes a value with the top bit set negative, so an HRESULT passed in by
    // mistake comes back unchanged, and 0 stays S_OK. Any other code keeps its low 16 bits and
    // gains facility 7 (Win32) and the failure bit: ERROR_NOT_FOUND, 1168 or 0x490, becomes
    // 0x80070490.
    return static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x)
                                        : static_cast<HRESULT>((x & 0x0000FFFFu) | (7u << 16) | 0x80000000u);
}
// Meant for an HRESULT only. A plain Status such as 5 is positive and would count as success, so
// convert it first.
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

} // namespace winapi
