#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class QProcess;

// Repairs, on Windows older than 8, what the VPN protocols need at run time: starts the services they
// depend on, resets TCP/IP and Winsock when the DNS client cannot start for a broken Winsock catalogue,
// lets the program through the Windows Firewall and enables the built-in firewall rules that L2TP/IPsec
// and PPTP need. Every step is a command-line tool in a child process; the steps are chained by their
// ends on the GUI thread, and each command has its own process so that independent ones run side by side.
class SystemManager : public QObject
{
    Q_OBJECT
public:
    enum CodePage { CodePageUnknown = 0, CodePage866 = 1, CodePage437 = 2, CodePage850 = 3 };
    Q_ENUM(CodePage)

    // The wait for each command; a command still running then is stopped.
    static int commandTimeoutMs;

    // The parent is the application object.
    explicit SystemManager(QObject* parent = nullptr);
    ~SystemManager() override;

    void setProgramData(const QString& programPath, const QStringList& arguments);
    CodePage codePage() const { return m_codePage; }

public slots:
    // The two chains; AppCore::init() starts each once.
    void queryCodePage();
    void queryRunningServices();

    // The program's own inbound rule for progName.
    void fromQML_GetSettedDataFirewall(const QString& progName);

    // Completion handlers, each connected to its process for one command.
    void gettedAnsCodecPage();
    void checkedRunningServices();
    void gettedResStartDnscache();
    void gettedResStartRasMan();
    void gettedResStartTapiSrv();
    void gettedResNetshIntIP_reset();
    void gettedResNetshWinsock_reset();
    void resDeleteFirewall();
    void resSettedFirewall();
    void gettedResStartServices();

private slots:
    void ownRuleAdded();

private:
    using Handler = void (SystemManager::*)();

    // Starts tool on process; handler runs when it ends (also after a crash or the time limit). A tool
    // that cannot be started is a warning in the log, and its chain ends there.
    void run(QProcess* process, const QString& tool, const QStringList& arguments, Handler handler);
    void runNetsh(QProcess* process, const QString& command, Handler handler);
    void setBuiltinRules();
    QString output(QProcess* process) const;

    static constexpr int kServiceCount = 7;
    static constexpr int kRuleCount = 13;

    QString m_programPath;
    QStringList m_arguments; // kept as given, not used
    CodePage m_codePage = CodePageUnknown;
    QString m_rulePath;  // for the next add command
    QString m_addedPath; // of the add command running now

    QProcess* m_codePageProcess;
    QProcess* m_servicesProcess;
    std::array<QProcess*, kServiceCount> m_serviceStarts;
    QProcess* m_dnsChainProcess;
    QProcess* m_ownRuleProcess;
    std::array<QProcess*, kRuleCount> m_ruleProcesses;
};
