/*
 * Lists the network adapters of the machine and lets the IPv4 and IPv6 interface metrics of one
 * adapter be lowered and later put back. getAllNetworkAdapters builds the adapter objects from the
 * system list, and findTapAdapter takes the first with the TAP description. A metric is changed by
 * reading the interface row, altering it and writing it back. The former values are kept only in
 * the object, so the restore must be called on the same object that lowered them.
 */
#include "network/winnetworkadapter.h"

#include "core/error.h"

#include <QDebug>

namespace {
constexpr int kLowestMetric = 3;
constexpr std::uint32_t kInitialBufferSize = 15000;
constexpr int kMaxListCalls = 3;

// Reads the interface's row of one family; false, with a warning, when the system has none.
bool readIpInterfaceRow(const winapi::NET_LUID& luid, winapi::ADDRESS_FAMILY family, winapi::MIB_IPINTERFACE_ROW* row)
{
    // The row is initialised first and then given its family and LUID, the key by which
    // GetIpInterfaceEntry finds the entry.
    winapi::InitializeIpInterfaceEntry(row);
    row->Family = family;
    row->InterfaceLuid = luid;
    const winapi::Status status = winapi::GetIpInterfaceEntry(row);
    if (status != winapi::NO_ERROR) {
        qWarning() << "Error retrieving interface with GetIpInterfaceEntry: code:" << status;
        return false;
    }
    return true;
}
} // namespace

const QString kTapAdapterDescription = QStringLiteral("TAP-Windows Adapter V9");

WinNetworkAdapter::WinNetworkAdapter(const winapi::IP_ADAPTER_ADDRESSES& entry)
    : NetworkAdapter(QString::fromLatin1(entry.AdapterName)),
      m_luid(entry.Luid),
      m_ifIndex(entry.IfIndex),
      m_description(entry.Description),
      m_friendlyName(entry.FriendlyName)
{
}

WinNetworkAdapter::~WinNetworkAdapter() = default;

int WinNetworkAdapter::interfaceMetric(winapi::ADDRESS_FAMILY family) const
{
    winapi::MIB_IPINTERFACE_ROW row;
    if (!readIpInterfaceRow(m_luid, family, &row))
        return -1;
    // Reporting 0 for an automatic metric lets the value be written back later as automatic,
    // instead of fixing the number the system had worked out.
    return row.UseAutomaticMetric ? 0 : static_cast<int>(row.Metric);
}

void WinNetworkAdapter::setInterfaceMetric(winapi::ADDRESS_FAMILY family, int metric)
{
    winapi::MIB_IPINTERFACE_ROW row;
    // The current row is read first so that the write carries the other settings of the interface
    // along with the new metric.
    if (!readIpInterfaceRow(m_luid, family, &row))
        return;
    // The system hands back a site prefix for IPv4 rows that it then refuses to take.
    if (family == winapi::AF_INET)
        row.SitePrefixLength = 0;
    row.Metric = static_cast<std::uint32_t>(metric);
    row.UseAutomaticMetric = metric == 0;
    const winapi::Status status = winapi::SetIpInterfaceEntry(row);
    if (status != winapi::NO_ERROR)
        qWarning() << "Error setting interface metric with SetIpInterfaceEntry: code:" << status;
}

void WinNetworkAdapter::setMetricToLowest()
{
    if (m_luid.Value == 0)
        return;
    const int ipv4 = interfaceMetric(winapi::AF_INET);
    const int ipv6 = interfaceMetric(winapi::AF_INET6);
    qInfo() << "Update metrics from" << ipv4 << "/" << ipv6 << "to" << kLowestMetric;
    // Skipping a family already at 3 also protects the saved value: with a metric of 25, the first
    // call saves 25 and sets 3, and a second call finds 3 and leaves the 25 in place.
    if (ipv4 != kLowestMetric && ipv4 != -1) {
        m_savedIpv4Metric = ipv4;
        setInterfaceMetric(winapi::AF_INET, kLowestMetric);
        qInfo() << "Set interface IPv4 metric from" << ipv4 << "to" << kLowestMetric;
    }
    if (ipv6 != kLowestMetric && ipv6 != -1) {
        m_savedIpv6Metric = ipv6;
        setInterfaceMetric(winapi::AF_INET6, kLowestMetric);
        qInfo() << "Set interface IPv6 metric from" << ipv6 << "to" << kLowestMetric;
    }
}

void WinNetworkAdapter::restoreOriginalMetric()
{
    if (m_luid.Value == 0)
        return;
    qInfo() << "Restore saved metrics:" << m_savedIpv4Metric << "/" << m_savedIpv6Metric;
    // A saved 0 is valid and brings back the automatic metric, while -1 means nothing was saved.
    // Going back to -1 afterwards keeps a second call from writing again.
    if (m_savedIpv4Metric >= 0) {
        setInterfaceMetric(winapi::AF_INET, m_savedIpv4Metric);
        m_savedIpv4Metric = -1;
    }
    if (m_savedIpv6Metric >= 0) {
        setInterfaceMetric(winapi::AF_INET6, m_savedIpv6Metric);
        m_savedIpv6Metric = -1;
    }
}

QList<std::shared_ptr<NetworkAdapter>> getAllNetworkAdapters(const QString& pattern)
{
    std::vector<winapi::IP_ADAPTER_ADDRESSES> entries;
    std::uint32_t size = kInitialBufferSize;
    winapi::Status status = winapi::ERROR_BUFFER_OVERFLOW;
    // A call whose buffer is too small puts the needed size into size for the next pass. The list
    // can grow between two calls, hence a loop, and an overflow that remains after the third call
    // is thrown like any other error.
    for (int call = 0; call < kMaxListCalls && status == winapi::ERROR_BUFFER_OVERFLOW; ++call) {
        status = winapi::GetAdaptersAddresses(winapi::AF_UNSPEC,
                                              winapi::GAA_FLAG_INCLUDE_PREFIX | winapi::GAA_FLAG_INCLUDE_WINS_INFO |
                                                  winapi::GAA_FLAG_INCLUDE_GATEWAYS,
                                              nullptr, &entries, &size);
    }
    if (status != winapi::NO_ERROR)
        throw SystemError(ZV_HERE, static_cast<int>(status));

    QList<std::shared_ptr<NetworkAdapter>> result;
    for (const auto& entry : entries) {
        // An adapter without a description is left out even for an empty pattern, which would
        // match any text.
        if (!entry.Description.isEmpty() && entry.Description.contains(pattern, Qt::CaseSensitive))
            result.append(std::make_shared<WinNetworkAdapter>(entry));
    }
    return result;
}

std::shared_ptr<NetworkAdapter> findTapAdapter()
{
    const QList<std::shared_ptr<NetworkAdapter>> adapters = getAllNetworkAdapters(kTapAdapterDescription);
    if (adapters.isEmpty())
        throw Error(ZV_HERE, Error::NetworkAdapterNotFound, QStringLiteral("Unable to locate TAP adapter"));
    return adapters.first();
}
