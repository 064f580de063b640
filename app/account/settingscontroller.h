#pragma once
#include "backend/answerparsers.h"
#include "account/codeinfo.h"
#include "account/ipinfo.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <functional>

class ApiKeyRequest;
class ChameleonConfigRequest;
class ChangeCodeAuthRequest;
class CheckTestCodeRequest;
class ConfigZipRequest;
class GeolocationRequest;
class GetRequest;
class GetTestCodeRequest;
class OpenVpnAuthRequest;
class PostRequest;
class PublicIpRequest;
class QNetworkReply;
class RestoreCodeRequest;
class ServerListRequest;
class SetOpenIpRequest;
class StatisticsRequest;
class TariffsRequest;
class TestProxyServer;

// The account controller: owns every backend request, signs in with the access code and keeps
// the downloads that follow a sign-in, the Chameleon list, the domain map and the PPTP/L2TP
// password in step with the settings. Outcomes reach the pages by signals only.
class SettingsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConfigs READ isConfigs WRITE setIsConfigs NOTIFY isConfigsChanged)
    Q_PROPERTY(CodeInfo* currentCode READ currentCode CONSTANT)
    Q_PROPERTY(IpInfo* ipInfo READ ipInfo CONSTANT)
    Q_PROPERTY(TestProxyServer* checkProxyServer READ checkProxyServer CONSTANT)
    Q_PROPERTY(bool isValidL2TPPass READ isValidL2TPPass WRITE setIsValidL2TPPass NOTIFY isValidL2TPPassChanged)
    Q_PROPERTY(bool isLogin READ isLogin WRITE setIsLogin NOTIFY isLoginChanged)
    Q_PROPERTY(QString startCountry READ startCountry NOTIFY startCountryChanged)
    Q_PROPERTY(bool blockedInput READ blockedInput WRITE setBlockedInput NOTIFY blockedInputChanged)
    Q_PROPERTY(QVariantList paymentsHistory READ paymentsHistory NOTIFY userCodesChanged)
    Q_PROPERTY(QVariantList tariffs READ tariffs NOTIFY tariffsChanged)
    Q_PROPERTY(bool authorized READ authorized NOTIFY authorizedChanged)
    Q_PROPERTY(QStringList privateIps READ privateIps NOTIFY privateIpsChanged)
    Q_PROPERTY(QString currentSelectedIP READ currentSelectedIP NOTIFY currentSelectedIPChanged)
public:
    // What the account needs of the catalogue, the connection controller and the configuration
    // manager. AppCore fills these in when it builds the object graph; an unset link does nothing.
    struct Links
    {
        std::function<void()> resetServers;                      // ServersController::resetServers
        std::function<void(const QByteArray&)> processServersData;  // ServersController::processServersData
        std::function<void()> disconnect;                        // ConnectionController::disconnect(Disconnected)
        std::function<int()> currentConType;                     // ConnectionController::currentConType
        std::function<void(int)> setCurrentConType;              // ConnectionController::setCurrentConType
        std::function<void(const QByteArray&)> prepareConfigs;   // ConfigsManager::prepareConfigs
        std::function<bool()> configsPresent;                    // ConfigsManager::hasConfigs
        std::function<int()> connectionStatus;                   // ConnectionController::status
        std::function<void(const QString&)> setTestPortPublicIp; // TestTcpServer::setPublicIp
    };
    // ConnectionController::ConnectType values the Chameleon rule looks at.
    static constexpr int ConnectTypeAuto = 1;
    static constexpr int ConnectTypeOpenVPNTCP = 2;

    static constexpr int blockIntervalMs = 300000;
    static constexpr int chameleonIntervalMs = 1800000;
    static constexpr int emptyAnswerRetryMs = 2000;
    // ConnectionController::Connected.
    static constexpr int ConnectionStatusConnected = 2;
    static constexpr int authRetryMs = 60000;
    // A refused configuration archive is asked for again, later each time, up to the cap.
    static constexpr int configsRetryMs = 60000;
    static constexpr int configsRetryMaxMs = 1800000;

    // Builds the requests and sends the first ones (domain map, tariffs, Chameleon list, public
    // address, the stored code's check). Links given here are in place before any answer arrives.
    explicit SettingsController(QObject* parent = nullptr, const Links& links = Links());
    ~SettingsController() override;

    void setLinks(const Links& links) { m_links = links; }

    bool isConfigs() const { return m_isConfigs; }
    void setIsConfigs(bool value);
    CodeInfo* currentCode() { return &m_currentCode; }
    IpInfo* ipInfo() { return &m_ipInfo; }
    TestProxyServer* checkProxyServer() const { return m_checkProxyServer; }
    bool isValidL2TPPass() const { return m_isValidL2TPPass; }
    void setIsValidL2TPPass(bool value);
    bool isLogin() const;
    void setIsLogin(bool value);
    QString startCountry() const { return m_startCountry; }
    QString langName() const { return m_langName; }
    bool blockedInput() const { return m_blockedInput; }
    void setBlockedInput(bool value);

    QStringList chameleonCountries() const { return m_chameleonCountries; }
    QMap<QString, QString> domainMap() const { return m_domainMap; }
    QList<Tariff> tariffRecords() const { return m_tariffRecords; }

    // The timers, so tests need not wait minutes.
    QTimer* blockTimer() { return &m_blockTimer; }
    QTimer* chameleonTimer() { return &m_chameleonTimer; }
    // Spacing of the re-sends after an empty server list or public address.
    void setEmptyAnswerRetryInterval(int ms)
    {
        m_serverListRetry.setInterval(ms);
        m_publicIpRetry.setInterval(ms);
    }

    // The request objects, for the other duties of the account and for tests.
    ChangeCodeAuthRequest* codeCheckRequest() const { return changeCodeAuth; }
    ConfigZipRequest* configZipRequest() const { return m_configZipRequest; }
    ServerListRequest* serverListRequest() const { return m_serverListRequest; }
    ChameleonConfigRequest* chameleonConfigRequest() const { return m_chameleonConfigRequest; }
    PublicIpRequest* publicIpRequest() const { return m_publicIpRequest; }
    GeolocationRequest* geolocationRequest() const { return getGeolocation_IP; }
    TariffsRequest* tariffsRequest() const { return getTarrifRequest; }
    GetRequest* domainRequestObject() const { return domainRequest; }
    PostRequest* setPptpPassRequestObject() const { return setPptpPassRequest; }
    PostRequest* getPptpPassRequestObject() const { return getPptpPassRequest; }
    CheckTestCodeRequest* demoCodeRequest() const { return checkTestCodeRequest; }
    GetTestCodeRequest* codesListRequest() const { return getTestCodeRequest; }
    RestoreCodeRequest* restoreCodeRequest() const { return m_restoreCodeRequest; }
    ApiKeyRequest* apiKeyRequestObject() const { return apiKeyRequest; }
    OpenVpnAuthRequest* inTunnelAuthRequest() const { return checkOpenVPN_Auth; }
    StatisticsRequest* statisticsRequest() const { return m_statisticsRequest; }
    SetOpenIpRequest* setOpenIpRequest() const { return m_setOpenIpRequest; }

    // In-tunnel session and public address.
    bool authorized() const { return !m_authCookie.isEmpty(); }
    QStringList privateIps() const { return m_privateIps; }
    QString currentSelectedIP() const { return m_currentSelectedIP; }
    QTimer* authRetryTimer() { return &m_authRetry; }
    QTimer* configsRetryTimer() { return &m_configsRetry; }
    QTimer* authNetworkRetryTimer() { return &m_authNetworkRetry; }

    // Codes history, tariffs and web pages.
    QVariantList paymentsHistory() const;
    QVariantList tariffs() const;
    QString apiKey() const { return m_apiKey; }
    void storeUserCodes(const QList<UserCode>& codes);
    static QList<UserCode> storedUserCodes();
    // The element the history marks as selected, or -1.
    static int markSelectedCode(const QList<UserCode>& codes, const QDateTime& now);

public slots:
    // Sign in with a code.
    void sendCheckCodeRemain(const QString& code);
    void logout();
    // Sets "Chameleon" by whether the start country is in the Chameleon list.
    void enableChameleon();
    // Changes the PPTP/L2TP password the backend holds.
    void setRpwd(const QString& pwd);
    // The configuration manager's verdict on the last archive.
    void onPrepareConfigsFinished(bool ok);

    // In-tunnel API and public address.
    void auth();
    void setCurrentIP(const QString& ip);
    void updateIP();
    void setAuthCookie(const QString& cookie);
    void setCurrentSelectedIP(const QString& ip);

    // Codes history, demo code, web pages.
    void sendRestoreCodeToEmail(const QString& email);
    void requestForApiKey(const QString& restoreCode);
    void getCodeList(const QString& email, const QString& key);
    void askForTestCode(const QString& email);
    void openPaymentInBrowser(int days = 1);
    void openChatInBrowser();
    void openHelpLinkInBrowser();
    void openTermsOfUseInBrowser();
    void shareApplicationLink();
    void copyTextToClipboard(const QString& text);

signals:
    void isLoginChanged();
    void isConfigsChanged();
    void blockedInputChanged();
    void codeExpired();
    void codeInvalid();
    void sameCodeEnteredError();
    void authErrorOccured();
    void isValidL2TPPassChanged();
    void rpwdChanged(bool result);
    void l2tpPptpPwdIsSame();
    void l2tpPptpPwdIsNotCorrect();
    void startCountryChanged();
    void langNameChanged();
    void tariffsChanged();
    void privateIpsChanged();
    void userCodesChanged();
    void authorizedChanged();
    void currentSelectedIPChanged();
    void changeIPCompleted(bool successful);
    void restoreCodeToEmailComplete(bool complete);
    void wrongRestoreCode();
    void getCodesError();
    void askTestCodeResult(bool isSended);
    void goToPageEmptyError();

private slots:
    void onCodeRemainReplyReceived(QNetworkReply* reply);
    void onConfigsRequestReceived(QNetworkReply* reply);
    void onServerListReceived(QNetworkReply* reply);
    void onIsLoginChanged();
    void onChameleonConfigReceived(QNetworkReply* reply);
    void onRequestDomainFinished(QNetworkReply* reply);
    void onRequestGetPassFinished(QNetworkReply* reply);
    void onRequestSetPptpPassFinished(QNetworkReply* reply);
    void onReceivedTariff(QNetworkReply* reply);
    void onPublicIPRequestFinished(QNetworkReply* reply);
    void onGeolocationRequestReceived(QNetworkReply* reply);
    void onBlockTimeout();
    void onRequestAuthFinished(QNetworkReply* reply);
    void onAuthRequestError();
    void onStatReqFinished(QNetworkReply* reply);
    void onChangeIPRequestFinished(QNetworkReply* reply);
    void onAuthorizedChanged();
    void onChangeIPCompleted(bool successful);
    void onReceivedRestoreCodeToEmail(QNetworkReply* reply);
    void onApiKeyReceived(QNetworkReply* reply);
    void gettedTestCodeList(QNetworkReply* reply);
    void askedForTestCode(QNetworkReply* reply);

private:
    void sendPublicIpRequest();
    void clearUserCodes();
    // The in-tunnel, codes-history and demo-code answers and reactions.
    void connectAccountDuties();
    bool vpnConnected() const;
    void sendAuthRequest();
    QVariantList tariffsToVariantList(const QList<Tariff>& records) const;
    // The web site for the pages, or empty (after goToPageEmptyError) when there is none.
    QString webSiteHost();
    void openWebPage(const QString& addressPattern);

    Links m_links;

    // The backend requests, named as the backend's protocol names them.
    CheckTestCodeRequest* checkTestCodeRequest = nullptr;
    GetTestCodeRequest* getTestCodeRequest = nullptr;
    RestoreCodeRequest* m_restoreCodeRequest = nullptr;
    ApiKeyRequest* apiKeyRequest = nullptr;
    ChangeCodeAuthRequest* changeCodeAuth = nullptr;
    ChameleonConfigRequest* m_chameleonConfigRequest = nullptr;
    GeolocationRequest* getGeolocation_IP = nullptr;
    OpenVpnAuthRequest* checkOpenVPN_Auth = nullptr;
    StatisticsRequest* m_statisticsRequest = nullptr;
    SetOpenIpRequest* m_setOpenIpRequest = nullptr;
    PublicIpRequest* m_publicIpRequest = nullptr;
    ConfigZipRequest* m_configZipRequest = nullptr;
    ServerListRequest* m_serverListRequest = nullptr;
    TariffsRequest* getTarrifRequest = nullptr;
    PostRequest* setPptpPassRequest = nullptr;
    PostRequest* getPptpPassRequest = nullptr;
    GetRequest* domainRequest = nullptr;
    TestProxyServer* m_checkProxyServer = nullptr;

    QMap<QString, QString> m_domainMap;
    bool m_isValidL2TPPass = false;
    QList<Tariff> m_tariffRecords;
    bool m_isConfigs = false;
    QStringList m_chameleonCountries;
    QString m_startCountry;
    QString m_langName;
    QStringList m_privateIps;
    bool m_blockedInput = false;
    QTimer m_blockTimer;
    QTimer m_chameleonTimer;
    QTimer m_serverListRetry;
    QTimer m_configsRetry;
    int m_configsRetryNext = configsRetryMs;
    QTimer m_publicIpRetry;
    CodeInfo m_currentCode;
    IpInfo m_ipInfo;

    QString m_authCookie;
    QString m_currentSelectedIP;
    QTimer m_authRetry;
    QTimer m_authNetworkRetry;
    QString m_apiKey;
};
