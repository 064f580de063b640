#include "system/systemmanager.h"

#include "core/appsettings.h"
#include "core/logswriter.h"
#include "system/systemtool.h"
#include "winapi/errors.h"
#include "winapi/kernel.h"

#include <QDebug>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

int SystemManager::commandTimeoutMs = 30000;

namespace {

const QString kSc = QStringLiteral("sc");
const QString kNetsh = QStringLiteral("netsh");
const QString kOwnRuleName = QStringLiteral("Zentrava");

// The services started when they are not running, in this order; the DNS client comes last and has a chain
// of its own.
const std::array<QString, 7> kServices = {
    QStringLiteral("iphlpsvc"), QStringLiteral("lmhosts"), QStringLiteral("eaphost"),
    QStringLiteral("netTcpPortSharing"), QStringLiteral("TapiSrv"), QStringLiteral("RasMan"),
    QStringLiteral("MpsSvc"),
};
const QString kDnsClient = QStringLiteral("dnscache");

struct BuiltinRule
{
    const char* russian;
    const char* english;
    bool inbound;
};

// The built-in Windows Firewall rules that L2TP/IPsec and PPTP need, by the names of a Russian-language and
// of an English-language Windows.
const std::array<BuiltinRule, 13> kBuiltinRules = {{
    {"Инфраструктура одноранговых подключений Windows (TCP - входящий)",
     "Windows Peer to Peer Collaboration Foundation (TCP-In)", true},
    {"Координатор распределенных транзакций (TCP - входящий)", "Distributed Transaction Coordinator (TCP-In)", true},
    {"Маршрутизация и удаленный доступ (GRE - входящий)", "Routing and Remote Access (GRE-In)", true},
    {"Маршрутизация и удаленный доступ (PPTP - входящий)", "Routing and Remote Access (PPTP-In)", true},
    {"Подключения к сетевому проектору (TCP - входящий)", "Connect to a Network Projector (TCP-In)", true},
    {"Обнаружение сети (имена NetBios - входящий)", "Network Discovery (NB-Name-In)", true},
    {"Обнаружение сети (датаграммы NetBios - входящий)", "Network Discovery (NB-Datagram-In)", true},
    {"Маршрутизация и удаленный доступ (PPTP - исходящий)", "Routing and Remote Access (PPTP-Out)", false},
    {"Инфраструктура одноранговых подключений Windows (TCP - Исходящий)",
     "Windows Peer to Peer Collaboration Foundation (TCP-Out)", false},
    {"Маршрутизация и удаленный доступ (GRE - исходящий)", "Routing and Remote Access (GRE-Out)", false},
    {"Координатор распределенных транзакций (TCP - исходящий)", "Distributed Transaction Coordinator (TCP-Out)", false},
    {"Беспроводные переносные устройства (TCP - исходящий)", "Wireless Portable Devices (TCP-Out)", false},
    {"Подключения к сетевому проектору (TCP - исходящий)", "Connect to a Network Projector (TCP-Out)", false},
}};

// The error sc reports for a failed start ("[SC] StartService FAILED 1058:"); 0 when it reports none.
quint32 startServiceError(const QString& text)
{
    static const QRegularExpression failed(QStringLiteral("StartService\\D*(\\d+)"));
    const QRegularExpressionMatch m = failed.match(text);
    return m.hasMatch() ? m.captured(1).toUInt() : 0;
}

void switchLocalCodec(const QByteArray& name)
{
    if (!winapi::setLocal8BitCodec(name))
        qWarning() << "No codec" << name;
}

} // namespace

SystemManager::SystemManager(QObject* parent)
    : QObject(parent),
      m_codePageProcess(new QProcess(this)),
      m_servicesProcess(new QProcess(this)),
      m_dnsChainProcess(new QProcess(this)),
      m_ownRuleProcess(new QProcess(this))
{
    for (QProcess*& p : m_serviceStarts)
        p = new QProcess(this);
    for (QProcess*& p : m_ruleProcesses)
        p = new QProcess(this);
}

SystemManager::~SystemManager()
{
    // Ends every command still running, without running its handler.
    for (QProcess* p : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
        disconnect(p, nullptr, this, nullptr);
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
}

void SystemManager::setProgramData(const QString& programPath, const QStringList& arguments)
{
    m_programPath = programPath;
    m_arguments = arguments;
}

void SystemManager::run(QProcess* process, const QString& tool, const QStringList& arguments, Handler handler)
{
    disconnect(process, nullptr, this, nullptr);
    const auto cannotStart = [tool](const QString& why) {
        qWarning() << "Cannot start" << tool << why;
        LogsWriter::writeLog(QStringLiteral("Cannot start %1: %2").arg(tool, why));
    };
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, handler);
    connect(process, &QProcess::errorOccurred, this, [process, cannotStart](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            cannotStart(process->errorString());
    });

    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, process, [process, tool] {
        qWarning() << tool << "did not end within" << commandTimeoutMs << "ms; stopping it";
        process->kill();
    });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), timer, &QObject::deleteLater);
    connect(process, &QProcess::errorOccurred, timer, [timer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            timer->deleteLater();
    });

    if (!SystemTool::start(process, tool, arguments)) {
        timer->deleteLater();
        cannotStart(QStringLiteral("(no system directory)"));
        return;
    }
    timer->start(commandTimeoutMs);
}

// netsh reads its whole command line: the command goes as one argument.
void SystemManager::runNetsh(QProcess* process, const QString& command, Handler handler)
{
    run(process, kNetsh, {command}, handler);
}

QString SystemManager::output(QProcess* process) const { return QString::fromUtf8(process->readAllStandardOutput()); }

void SystemManager::queryCodePage() { run(m_codePageProcess, QStringLiteral("chcp"), {}, &SystemManager::gettedAnsCodecPage); }

void SystemManager::gettedAnsCodecPage()
{
    const QString text = output(m_codePageProcess);
    qDebug() << "Current code page: " << text;
    if (text.contains(QLatin1String("866"))) {
        m_codePage = CodePage866;
        qDebug() << "Current Code Page 866: ";
    } else if (text.contains(QLatin1String("437"))) {
        m_codePage = CodePage437;
        qDebug() << "Current Code Page 437: ";
    } else if (text.contains(QLatin1String("850"))) {
        m_codePage = CodePage850;
        qDebug() << "Current Code Page 850: ";
    }
    fromQML_GetSettedDataFirewall(m_programPath);
    if (m_codePage != CodePageUnknown)
        setBuiltinRules();
}

void SystemManager::setBuiltinRules()
{
    for (int i = 0; i < kRuleCount; ++i) {
        const BuiltinRule& rule = kBuiltinRules.at(i);
        const QString name = QString::fromUtf8(m_codePage == CodePage866 ? rule.russian : rule.english);
        if (m_codePage == CodePage866)
            switchLocalCodec("IBM 866");
        else if (m_codePage == CodePage850)
            switchLocalCodec("IBM 850");
        else if (i == kRuleCount - 1)
            switchLocalCodec("IBM 866");
        runNetsh(m_ruleProcesses.at(i),
                 QStringLiteral("advfirewall firewall set rule name=\"%1\" dir=%2 new action=allow enable=yes")
                     .arg(name, rule.inbound ? QStringLiteral("in") : QStringLiteral("out")),
                 &SystemManager::resSettedFirewall);
    }
}

void SystemManager::resSettedFirewall()
{
    if (auto* process = qobject_cast<QProcess*>(sender()))
        qDebug() << "Firewall rule set:" << process->exitCode() << output(process);
}

void SystemManager::fromQML_GetSettedDataFirewall(const QString& progName)
{
    const QString stored = AppSettings::instance()->getSetFirewall();
    m_rulePath = progName;
    qDebug() << "Set value fromQML_GetSettedDataFirewall: " << progName;
    if (stored.isEmpty()) {
        resDeleteFirewall();
    } else if (stored.compare(progName, Qt::CaseInsensitive) != 0) {
        // The rule of the old path goes before the one of the new path is added.
        runNetsh(m_ownRuleProcess,
                 QStringLiteral("advfirewall firewall delete rule name=\"%1\" program=\"%2\"").arg(kOwnRuleName, stored),
                 &SystemManager::resDeleteFirewall);
    }
}

void SystemManager::resDeleteFirewall()
{
    qDebug() << "Set value resDeleteFirewall: " << m_rulePath;
    switchLocalCodec("IBM 866");
    m_addedPath = m_rulePath;
    runNetsh(m_ownRuleProcess,
             QStringLiteral("advfirewall firewall add rule name=\"%1\" dir=in action=allow enable=yes edge=yes program=\"%2\"")
                 .arg(kOwnRuleName, m_rulePath),
             &SystemManager::ownRuleAdded);
    m_rulePath.clear();
}

void SystemManager::ownRuleAdded()
{
    // Stored only once the rule is there, so that a failed add is tried again at the next start.
    if (m_ownRuleProcess->exitStatus() == QProcess::NormalExit && m_ownRuleProcess->exitCode() == 0)
        AppSettings::instance()->setFirewall(m_addedPath);
    else
        qWarning() << "Cannot add the firewall rule for" << m_addedPath << output(m_ownRuleProcess);
}

void SystemManager::queryRunningServices()
{
    run(m_servicesProcess, QStringLiteral("wmic"),
        {QStringLiteral("service"), QStringLiteral("where"), QStringLiteral("(state=\"running\")"),
         QStringLiteral("get"), QStringLiteral("name")},
        &SystemManager::checkedRunningServices);
}

void SystemManager::checkedRunningServices()
{
    const QString text = output(m_servicesProcess);
    for (int i = 0; i < kServiceCount; ++i)
        if (!text.contains(kServices.at(i), Qt::CaseInsensitive))
            run(m_serviceStarts.at(i), kSc, {QStringLiteral("start"), kServices.at(i)},
                &SystemManager::gettedResStartServices);
    if (!text.contains(kDnsClient, Qt::CaseInsensitive))
        run(m_dnsChainProcess, kSc, {QStringLiteral("start"), kDnsClient}, &SystemManager::gettedResStartDnscache);
}

void SystemManager::gettedResStartServices()
{
    if (auto* process = qobject_cast<QProcess*>(sender()))
        qDebug() << "Service start:" << process->exitCode() << output(process);
}

void SystemManager::gettedResStartDnscache()
{
    const QString text = output(m_dnsChainProcess);
    qDebug() << "Dnscache start:" << text;
    // Only a DNS client that cannot start because the Winsock catalogue is broken gets the stack reset.
    const bool failed = m_dnsChainProcess->exitStatus() == QProcess::NormalExit && m_dnsChainProcess->exitCode() != 0;
    if (failed && startServiceError(text) == winapi::WSAEINVALIDPROVIDER) {
        run(m_dnsChainProcess, kNetsh,
            {QStringLiteral("int"), QStringLiteral("IP"), QStringLiteral("reset"), QStringLiteral("C:\\resetlog.txt")},
            &SystemManager::gettedResNetshIntIP_reset);
        LogsWriter::writeLog(QStringLiteral("Reset TCP/IP driver"));
    } else {
        run(m_dnsChainProcess, kSc, {QStringLiteral("start"), QStringLiteral("RasMan")},
            &SystemManager::gettedResStartRasMan);
    }
}

void SystemManager::gettedResNetshIntIP_reset()
{
    qDebug() << "TCP/IP reset:" << output(m_dnsChainProcess);
    run(m_dnsChainProcess, kNetsh, {QStringLiteral("winsock"), QStringLiteral("reset")},
        &SystemManager::gettedResNetshWinsock_reset);
}

void SystemManager::gettedResNetshWinsock_reset() { qDebug() << "Winsock reset:" << output(m_dnsChainProcess); }

void SystemManager::gettedResStartRasMan()
{
    qDebug() << "RasMan start:" << output(m_dnsChainProcess);
    run(m_dnsChainProcess, kSc, {QStringLiteral("start"), QStringLiteral("TapiSrv")}, &SystemManager::gettedResStartTapiSrv);
}

void SystemManager::gettedResStartTapiSrv() { qDebug() << "TapiSrv start:" << output(m_dnsChainProcess); }
