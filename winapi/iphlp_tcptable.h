#pragma once
#include "winapi/errors.h"
#include "winapi/iphlp.h"

#include <QHostAddress>
#include <cstdint>
#include <vector>

// IP Helper: the IPv4 TCP connection table with the owning process of each connection.
namespace winapi {

// TCP_TABLE_CLASS value the program asks for.
constexpr int TCP_TABLE_OWNER_PID_ALL = 5;

// MIB_TCP_STATE values.
constexpr std::uint32_t MIB_TCP_STATE_CLOSED = 1;
constexpr std::uint32_t MIB_TCP_STATE_LISTEN = 2;
constexpr std::uint32_t MIB_TCP_STATE_SYN_SENT = 3;
constexpr std::uint32_t MIB_TCP_STATE_SYN_RCVD = 4;
constexpr std::uint32_t MIB_TCP_STATE_ESTAB = 5;
constexpr std::uint32_t MIB_TCP_STATE_FIN_WAIT1 = 6;
constexpr std::uint32_t MIB_TCP_STATE_FIN_WAIT2 = 7;
constexpr std::uint32_t MIB_TCP_STATE_CLOSE_WAIT = 8;
constexpr std::uint32_t MIB_TCP_STATE_CLOSING = 9;
constexpr std::uint32_t MIB_TCP_STATE_LAST_ACK = 10;
constexpr std::uint32_t MIB_TCP_STATE_TIME_WAIT = 11;

// MIB_TCPROW_OWNER_PID, with addresses as QHostAddress and ports in host order.
struct MIB_TCPROW_OWNER_PID
{
    std::uint32_t dwState = 0;
    QHostAddress LocalAddr;
    std::uint16_t LocalPort = 0;
    QHostAddress RemoteAddr;
    std::uint16_t RemotePort = 0;
    std::uint32_t dwOwningPid = 0;
};

// GetExtendedTcpTable for AF_INET and TCP_TABLE_OWNER_PID_ALL: every IPv4 TCP endpoint.
// ERROR_INVALID_PARAMETER for any other family or class.
Status GetExtendedTcpTable(std::vector<MIB_TCPROW_OWNER_PID>* table, bool order, ADDRESS_FAMILY af, int tableClass);

// The rows of that table owned by one process (on Windows the table above kept to dwOwningPid == pid),
// without finding the owner of every other connection on the machine. ERROR_NOT_FOUND when no such
// process runs, ERROR_INVALID_PARAMETER for pid 0.
Status GetProcessTcpTable(std::uint32_t pid, std::vector<MIB_TCPROW_OWNER_PID>* table);

} // namespace winapi
