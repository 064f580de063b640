#include "account/settingscontroller.h"

#include "backend/requests/apikeyrequest.h"
#include "core/appsettings.h"
#include "backend/backendaddress.h"
#include "backend/requests/chameleonconfigrequest.h"
#include "backend/requests/changecodeauthrequest.h"
#include "backend/requests/checktestcoderequest.h"
#include "backend/requests/configziprequest.h"
#include "backend/requests/geolocationrequest.h"
#include "backend/getrequest.h"
#include "backend/requests/gettestcoderequest.h"
#include "core/logswriter.h"
#include "backend/requests/openvpnauthrequest.h"
#include "backend/postrequest.h"
#include "backend/requests/publiciprequest.h"
#include "backend/requestmanager.h"
#include "backend/requests/restorecoderequest.h"
#include "backend/requests/serverlistrequest.h"
#include "backend/requests/setopeniprequest.h"
#include "backend/requests/statisticsrequest.h"
#include "backend/requests/tariffsrequest.h"
#include "account/testproxyserver.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDebug>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkReply>
#include <QSettings>
#include <QUrl>

namespace {
const QString kIsLogin = QStringLiteral("isLogin");
const QString kUserCodes = QStringLiteral("userCodes");
}

// The order of the steps matters: requests exist before they are connected, and the slots are
// connected before anything is sent or setIsLogin() is called, because its signal has to reach
// onIsLoginChanged().
SettingsController::SettingsController(QObject* parent, const Links& links) : QObject(parent), m_links(links)
{
    AppSettings* settings = AppSettings::instance();
    const QString backend = settings->backendBaseAddress();
    const QString inTunnel = settings->inTunnelAddress();

    // 1. The requests.
    checkTestCodeRequest = new CheckTestCodeRequest(backend, this);
    getTestCodeRequest = new GetTestCodeRequest(backend, this);
    m_restoreCodeRequest = new RestoreCodeRequest(backend, this);
    apiKeyRequest = new ApiKeyRequest(backend, this);
    changeCodeAuth = new ChangeCodeAuthRequest(backend, this);
    m_chameleonConfigRequest = new ChameleonConfigRequest(backend, this);
    getGeolocation_IP = new GeolocationRequest(backend, this);
    checkOpenVPN_Auth = new OpenVpnAuthRequest(inTunnel, this);
    m_statisticsRequest = new StatisticsRequest(inTunnel, this);
    m_setOpenIpRequest = new SetOpenIpRequest(inTunnel, this);
    m_publicIpRequest = new PublicIpRequest(backend, this);
    m_configZipRequest = new ConfigZipRequest(backend, this);
    m_serverListRequest = new ServerListRequest(backend, this);
    getTarrifRequest = new TariffsRequest(backend, this);
    checkTestCodeRequest->setContentType(1);
    m_checkProxyServer = new TestProxyServer(this);
    setPptpPassRequest = new PostRequest(backendUrl(backend, QStringLiteral("/api/setpass.php")), this);
    getPptpPassRequest = new PostRequest(backendUrl(backend, QStringLiteral("/api/pptp.php")), this);
    domainRequest = new GetRequest(backendUrl(backend, QStringLiteral("/api/domains/windows_km1.conf")), this);

    m_blockTimer.setInterval(blockIntervalMs);
    // One block per refusal: the next "TOOFAST" after a block has ended starts a full period.
    m_blockTimer.setSingleShot(true);
    m_configsRetry.setSingleShot(true);
    // logout() stops this timer, but the flag can also fall without logout(), when a code turns
    // out to have no time left. So the login is checked again when the timer fires.
    connect(&m_configsRetry, &QTimer::timeout, this, [this] {
        if (isLogin())
            m_configZipRequest->send();
    });
    m_serverListRetry.setSingleShot(true);
    m_serverListRetry.setInterval(emptyAnswerRetryMs);
    m_publicIpRetry.setSingleShot(true);
    m_publicIpRetry.setInterval(emptyAnswerRetryMs);

    // 2. The Chameleon list is refreshed for the whole run.
    m_chameleonTimer.setInterval(chameleonIntervalMs);
    connect(&m_chameleonTimer, &QTimer::timeout, m_chameleonConfigRequest, &Request::send);

    // 3. Requests the pages follow by name.
    RequestManager* manager = RequestManager::instance();
    manager->addRequest(QStringLiteral("set_pptp_pass"), setPptpPassRequest);
    manager->addRequest(QStringLiteral("get_pptp_pass"), getPptpPassRequest);
    m_restoreCodeRequest->setRetryOnError(false);
    manager->addRequest(QStringLiteral("restore_code"), m_restoreCodeRequest);

    // 4. Answers. The codes history, demo code, key, in-tunnel and statistics answers are
    // handled with those duties.
    connect(changeCodeAuth, &Request::responceReceived, this, &SettingsController::onCodeRemainReplyReceived);
    connect(changeCodeAuth, &Request::errorOccured, this, &SettingsController::authErrorOccured);
    connect(m_configZipRequest, &Request::responceReceived, this, &SettingsController::onConfigsRequestReceived);
    connect(m_serverListRequest, &Request::responceReceived, this, &SettingsController::onServerListReceived);
    connect(m_chameleonConfigRequest, &Request::responceReceived, this, &SettingsController::onChameleonConfigReceived);
    connect(domainRequest, &Request::responceReceived, this, &SettingsController::onRequestDomainFinished);
    connect(getPptpPassRequest, &Request::responceReceived, this, &SettingsController::onRequestGetPassFinished);
    connect(setPptpPassRequest, &Request::responceReceived, this, &SettingsController::onRequestSetPptpPassFinished);
    connect(getTarrifRequest, &Request::responceReceived, this, &SettingsController::onReceivedTariff);
    connect(m_publicIpRequest, &Request::responceReceived, this, &SettingsController::onPublicIPRequestFinished);
    connect(getGeolocation_IP, &Request::responceReceived, this, &SettingsController::onGeolocationRequestReceived);
    connect(this, &SettingsController::isLoginChanged, this, &SettingsController::onIsLoginChanged);
    // When the Chameleon list arrives before the country, enableChameleon() returns undecided;
    // this connection runs it again once the country is known.
    connect(this, &SettingsController::startCountryChanged, this, &SettingsController::enableChameleon);
    // tariffs() picks the price by language on each read, so a new language needs only this signal
    // and no new request.
    connect(this, &SettingsController::langNameChanged, this, &SettingsController::tariffsChanged);
    connect(&m_blockTimer, &QTimer::timeout, this, &SettingsController::onBlockTimeout);
    connect(&m_serverListRetry, &QTimer::timeout, m_serverListRequest, &Request::send);
    connect(&m_publicIpRetry, &QTimer::timeout, m_publicIpRequest, &Request::send);
    connectAccountDuties();

    // 5. The first requests.
    domainRequest->send();
    getTarrifRequest->send();
    m_chameleonConfigRequest->send();
    m_chameleonTimer.start();

    // 6. The public address.
    sendPublicIpRequest();

    // 7. The stored code is checked again at every start; its answer decides "isLogin".
    const QString storedCode = settings->getCode();
    if (!storedCode.isEmpty()) {
        LogsWriter::writeLog(QStringLiteral("Checking code validity"));
        changeCodeAuth->setCode(storedCode);
        changeCodeAuth->send();
    } else {
        LogsWriter::writeLog(QStringLiteral("Code Autorization is empty"));
        m_currentCode.setRemain(0);
        setIsLogin(false);
    }

    // 8. A session signed in at the last run fetches its downloads at once.
    onIsLoginChanged();
}

SettingsController::~SettingsController() = default;

void SettingsController::setIsConfigs(bool value)
{
    if (m_isConfigs == value)
        return;
    m_isConfigs = value;
    emit isConfigsChanged();
}

void SettingsController::setIsValidL2TPPass(bool value)
{
    if (m_isValidL2TPPass == value)
        return;
    m_isValidL2TPPass = value;
    emit isValidL2TPPassChanged();
}

// Read from the settings at each call, so the value outlives the process; a missing entry means
// signed out.
bool SettingsController::isLogin() const { return AppSettings::readSetting<bool>(QString(), kIsLogin, false); }

void SettingsController::setIsLogin(bool value)
{
    if (isLogin() == value)
        return;
    AppSettings::writeSetting(QString(), kIsLogin, value);
    emit isLoginChanged();
}

void SettingsController::setBlockedInput(bool value)
{
    if (m_blockedInput == value)
        return;
    m_blockedInput = value;
    emit blockedInputChanged();
}

// The code is only sent here; it is stored when the answer accepts it. A signed-out user may send
// the stored code again, and only a signed-in one is told that it is the same.
void SettingsController::sendCheckCodeRemain(const QString& code)
{
    if (isLogin() && code == AppSettings::instance()->getCode()) {
        emit sameCodeEnteredError();
        return;
    }
    changeCodeAuth->setCode(code);
    changeCodeAuth->send();
}

void SettingsController::onCodeRemainReplyReceived(QNetworkReply* reply)
{
    const CodeCheckAnswer answer = parseCodeCheck(reply->readAll());
    if (answer.result.contains(QLatin1String("OK"), Qt::CaseInsensitive)) {
        LogsWriter::writeLog(
            QStringLiteral("Checking code validity complete - Received count of sessions and time remaining"));
        const QString sentCode = changeCodeAuth->code();
        const QString storedCode = AppSettings::instance()->getCode();
        // Another code replaces the current one. With no code stored there is nothing to replace,
        // and the codes history the user may just have restored stays.
        if (!storedCode.isEmpty() && sentCode != storedCode)
            logout();
        m_currentCode.setRemain(int(answer.timeRemaining));
        m_currentCode.setSessionsCount(uint(answer.sessionCount));
        m_currentCode.setCode(sentCode);
        m_currentCode.setStatus(CodeInfo::Activated);
        LogsWriter::writeLog(QStringLiteral("Signed in with the access code"));
        setIsLogin(answer.timeRemaining != 0);
        // A code without time left signs nobody in; say so, or the code page waits for ever.
        if (answer.timeRemaining == 0)
            emit codeExpired();
        return;
    }

    // A refusal arrives as an answer, so the transfer's own error text says nothing ("Unknown
    // error"): the log gets the reason the sign-in page shows, in the page's English words.
    changeCodeAuth->takeErrorString();
    const auto logRefusal = [](const QString& reason) {
        LogsWriter::writeLog(QStringLiteral("Checking code validity failed: ") + reason);
    };
    if (answer.result.contains(QLatin1String("TOOFAST"), Qt::CaseInsensitive)) {
        logRefusal(QStringLiteral("Input blocked. Try again after 5 minutes."));
        qDebug() << "setting blocked input";
        setBlockedInput(true);
        if (!m_blockTimer.isActive())
            m_blockTimer.start();
    } else if (answer.result.contains(QLatin1String("NOTVPN"), Qt::CaseInsensitive)
               || answer.result.contains(QLatin1String("EXPIRED"), Qt::CaseInsensitive)) {
        logRefusal(QStringLiteral("Code expired. Please enter active code."));
        emit codeExpired();
        m_currentCode.setStatus(CodeInfo::Expired);
    } else {
        logRefusal(QStringLiteral("Invalid code. Please check your code and try again."));
        emit codeInvalid();
    }
}

void SettingsController::onBlockTimeout() { setBlockedInput(false); }

// Runs on each change of the flag and once at start. The three requests get the code from the
// settings, so it must be stored before the flag becomes true.
void SettingsController::onIsLoginChanged()
{
    if (isLogin()) {
        const QString code = AppSettings::instance()->getCode();
        m_configZipRequest->setCode(code);
        m_configZipRequest->send();
        m_serverListRequest->setCode(code);
        m_serverListRequest->send();
        getPptpPassRequest->setFormItem(QStringLiteral("code"), code);
        getPptpPassRequest->send();
    } else {
        // After logout() this repeats a reset already done and emits nothing new. It is needed
        // when the flag falls without logout(), as for a code with no time left.
        m_currentCode.reset();
        m_chameleonConfigRequest->send();
    }
}

void SettingsController::onConfigsRequestReceived(QNetworkReply* reply)
{
    const QByteArray body = reply->readAll();
    // This text comes in place of an archive. Returning here keeps it away from the preparation
    // step.
    if (body.contains("Your code is already expired"))
        return;
    // The isConfigs flag is not touched here: receiving the archive is not enough, and
    // onPrepareConfigsFinished() sets it from the outcome.
    LogsWriter::writeLog(QStringLiteral("Received list servers for OpenVPN"));
    if (m_links.prepareConfigs)
        m_links.prepareConfigs(body);
}

// Takes the outcome of preparing the archive and spaces the retries after failures. With a first
// delay d, the waits are d, 2d, 4d and so on, up to configsRetryMaxMs; a success or logout()
// brings the wait back to d.
void SettingsController::onPrepareConfigsFinished(bool ok)
{
    qDebug() << "Is configs:" << ok;
    if (ok) {
        m_configsRetry.stop();
        m_configsRetryNext = configsRetryMs;
        setIsConfigs(true);
        return;
    }
    // A refused archive leaves the set in force, which still serves connections.
    setIsConfigs(m_links.configsPresent && m_links.configsPresent());
    // A further failure while a retry is already waiting neither restarts the timer nor doubles
    // the delay.
    if (isLogin() && !m_configsRetry.isActive()) {
        m_configsRetry.start(m_configsRetryNext);
        m_configsRetryNext = qMin(m_configsRetryNext * 2, configsRetryMaxMs);
    }
}

void SettingsController::onServerListReceived(QNetworkReply* reply)
{
    const QByteArray body = reply->readAll();
    if (body.isEmpty()) {
        // Asked again, spaced like a failed transfer rather than at once.
        LogsWriter::writeLog(QStringLiteral("Countries lists is empty."));
        m_serverListRetry.start();
        return;
    }
    // A list the catalogue could not use must not wipe the servers it holds.
    const ServerListCheck check = checkServerList(body);
    // Unlike an empty answer, an unusable list starts no retry timer; the servers already held
    // stay in use.
    if (!check.usable) {
        qWarning() << "Server list not used:" << check.error;
        LogsWriter::writeLog(QStringLiteral("Received countries lists are not usable."));
        return;
    }
    LogsWriter::writeLog(QStringLiteral("Getted countries lists."));
    // The catalogue replaces its servers itself once the new list parsed; resetting first would
    // lose them when it does not.
    if (m_links.processServersData)
        m_links.processServersData(body);
}

void SettingsController::clearUserCodes()
{
    AppSettings::removeSetting(QString(), kUserCodes);
    emit userCodesChanged();
}

// Ends the session of the current code: history, private addresses, connection, servers and
// configs all belong to it. The flag is cleared last, so slots of isLoginChanged find the rest
// already emptied. That signal also asks for the Chameleon list again through onIsLoginChanged().
void SettingsController::logout()
{
    clearUserCodes();
    m_privateIps.clear();
    emit privateIpsChanged();
    if (m_links.disconnect)
        m_links.disconnect();
    if (m_links.resetServers)
        m_links.resetServers();
    m_currentCode.reset();
    m_configsRetry.stop();
    // The next code starts with the short delay, not with the one the last code's failures had
    // built up.
    m_configsRetryNext = configsRetryMs;
    setIsConfigs(false);
    setIsLogin(false);
}

void SettingsController::onChameleonConfigReceived(QNetworkReply* reply)
{
    const QStringList countries = parseChameleonCountries(reply->readAll());
    // An empty result keeps the earlier list, so one bad refresh does not withdraw Chameleon from
    // a country that had it.
    if (countries.isEmpty()) {
        qDebug() << "ERROR WHILE GETTING CHAMELEON CONFIG";
        return;
    }
    m_chameleonCountries = countries;
    // The type in use is asked for where the callback is set, otherwise the stored one counts. A
    // refreshed list leads to a new decision only for Auto and OpenVPN over TCP; with another type
    // the user's choice is left alone.
    const int type = m_links.currentConType ? m_links.currentConType() : AppSettings::instance()->getTypeCon();
    if (type == ConnectTypeAuto || type == ConnectTypeOpenVPNTCP)
        enableChameleon();
}

void SettingsController::enableChameleon()
{
    // Until the start country is known there is nothing to decide; deciding anyway would switch
    // the user's connection type to Auto at every start, since the list normally arrives first.
    if (m_startCountry.isEmpty())
        return;
    // The match is exact and case-sensitive, so the list and the geolocation answer must write the
    // country code in the same way.
    const bool offered = m_chameleonCountries.contains(m_startCountry);
    AppSettings::instance()->setChameleon(offered);
    // Only the negative case changes the connection type. Where Chameleon is offered, the flag is
    // set and the type stays as it is.
    if (!offered && m_links.setCurrentConType)
        m_links.setCurrentConType(ConnectTypeAuto);
}

// Fills the map that webSiteHost() searches by language, by country and then by "en". Entries are
// merged: a repeated key takes the new host, and keys missing from this answer stay.
void SettingsController::onRequestDomainFinished(QNetworkReply* reply)
{
    const QMap<QString, QString> entries = parseDomainMap(reply->readAll());
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        m_domainMap.insert(it.key(), it.value());
}

void SettingsController::onRequestGetPassFinished(QNetworkReply* reply)
{
    const PptpPassAnswer answer = parsePptpPass(reply->readAll());
    // An answer that could not be used says nothing about the password, so the earlier verdict
    // stays.
    if (!answer.ok)
        return;
    // The server's password against the stored one; no password word means none is held.
    const bool valid = answer.hasPassword && QString::fromUtf8(answer.password) == AppSettings::instance()->pptpPwd();
    setIsValidL2TPPass(valid);
    qDebug() << "VALID PPTP PASS =>" << valid;
}

// Asks the server to take a new PPTP/L2TP password. Nothing is stored yet:
// onRequestSetPptpPassFinished() does that after an "OK", so a refused password never replaces the
// working one. The length is counted in characters: "a" is refused and "ab" is accepted.
void SettingsController::setRpwd(const QString& pwd)
{
    if (pwd.size() < 2) {
        emit l2tpPptpPwdIsNotCorrect();
        return;
    }
    if (pwd == AppSettings::instance()->pptpPwd()) {
        emit l2tpPptpPwdIsSame();
        return;
    }
    setPptpPassRequest->setFormItem(QStringLiteral("code"), AppSettings::instance()->getCode());
    setPptpPassRequest->setFormItem(QStringLiteral("pass"), pwd);
    LogsWriter::writeLog(QStringLiteral("Send request for set PPTP/L2TP password"));
    setPptpPassRequest->send();
}

void SettingsController::onRequestSetPptpPassFinished(QNetworkReply* reply)
{
    if (answerContains(reply->readAll(), QStringLiteral("OK"))) {
        LogsWriter::writeLog(QStringLiteral("PPTP/L2TP password setted successfully"));
        // The answer is only searched for "OK", so the password comes from the request's form,
        // where setRpwd() put it. It is stored before the signal, so slots read the new one.
        AppSettings::instance()->setPptpPwd(setPptpPassRequest->form().value(QStringLiteral("pass")).toString());
        emit rpwdChanged(true);
    } else {
        LogsWriter::writeLog(QStringLiteral("PPTP/L2TP password not setted"));
        emit rpwdChanged(false);
    }
}

void SettingsController::onReceivedTariff(QNetworkReply* reply)
{
    // The new records replace the old ones as a whole and keep both prices; the choice between
    // them is made on reading.
    m_tariffRecords = parseTariffs(reply->readAll());
    emit tariffsChanged();
    LogsWriter::writeLog(QStringLiteral("Received tariffs lists."));
}

void SettingsController::sendPublicIpRequest()
{
    // The reset comes first for two reasons. It ends with NotAvailable, which would overwrite
    // Checking. It also empties the address, so that setIp() sees a change and moves on to
    // Available even when the answer brings the same address as before.
    m_ipInfo.reset();
    m_ipInfo.setState(IpInfo::Checking);
    m_publicIpRequest->send();
}

// Checks the address, publishes it and asks for its country. A bad answer leaves the state at
// Checking and starts a timer that sends the request again without another reset.
void SettingsController::onPublicIPRequestFinished(QNetworkReply* reply)
{
    // Surrounding white space, such as a final line break, is cut off before the text is tested as
    // an address.
    const QString address = parsePublicIp(reply->readAll()).trimmed();
    if (address.isEmpty() || QHostAddress(address).isNull()) {
        // An answer that is not an address is no address either.
        qDebug() << "Public IP is empty!!!";
        m_publicIpRetry.start();
    } else {
        m_ipInfo.setIp(address);
        // With no private address selected yet, the one the tunnel shows to the outside counts as
        // selected. A selection already made is not overwritten.
        if (m_currentSelectedIP.isEmpty() && vpnConnected())
            setCurrentSelectedIP(m_ipInfo.ip());
        LogsWriter::writeLog(QStringLiteral("Received current IP: %1").arg(m_ipInfo.ip()));
        getGeolocation_IP->setIp(address);
        qDebug() << "SetCurrIP for geolocation: " << address;
        getGeolocation_IP->send();
    }
    // Runs after both outcomes, so the callback also gets the empty address that follows a failed
    // lookup.
    if (vpnConnected() && m_links.setTestPortPublicIp)
        m_links.setTestPortPublicIp(m_ipInfo.ip());
}

void SettingsController::onGeolocationRequestReceived(QNetworkReply* reply)
{
    const GeolocationAnswer answer = parseGeolocation(reply->readAll());
    if (!answer.valid) {
        // The address is known even when its country is not: it stays.
        LogsWriter::writeLog(QStringLiteral("Current geolocation: unknown"));
        return;
    }
    // The code goes in before the name: countryChanged makes its listeners read country(), and
    // that looks up the Russian name by the code. In the other order they would look it up by the
    // previous code.
    m_ipInfo.setCountryCode(answer.countryCode);
    m_ipInfo.setCountry(answer.countryName);
    // Only the first valid answer sets the start country. Later ones, which may come through the
    // VPN and name the server's country, update just the address information.
    if (m_startCountry.isEmpty()) {
        m_startCountry = answer.countryCode;
        emit startCountryChanged();
        // Names and prices follow the user's own language, not one guessed from the country.
        const QString language = uiLanguage();
        if (m_langName != language) {
            m_langName = language;
            emit langNameChanged();
        }
    }
    LogsWriter::writeLog(QStringLiteral("Current geolocation: %1")
                             .arg(m_ipInfo.state() == IpInfo::Available ? m_ipInfo.ip() : QStringLiteral("unknown")));
}

// ---- In-tunnel API and public address ----

void SettingsController::connectAccountDuties()
{
    // There are two separate waits. An empty or refused answer waits authRetryMs and goes through
    // auth(); a failed transfer waits the request's own interval and goes straight to
    // sendAuthRequest(). Both paths check the VPN before sending.
    m_authRetry.setSingleShot(true);
    m_authRetry.setInterval(authRetryMs);
    connect(&m_authRetry, &QTimer::timeout, this, &SettingsController::auth);
    // The request's own resend would carry the code on after a disconnect; this one checks first.
    checkOpenVPN_Auth->setRetryOnError(false);
    m_authNetworkRetry.setSingleShot(true);
    m_authNetworkRetry.setInterval(checkOpenVPN_Auth->retryInterval());
    connect(&m_authNetworkRetry, &QTimer::timeout, this, &SettingsController::sendAuthRequest);

    connect(checkOpenVPN_Auth, &Request::responceReceived, this, &SettingsController::onRequestAuthFinished);
    connect(checkOpenVPN_Auth, &Request::errorOccured, this, &SettingsController::onAuthRequestError);
    connect(m_statisticsRequest, &Request::responceReceived, this, &SettingsController::onStatReqFinished);
    connect(m_setOpenIpRequest, &Request::responceReceived, this, &SettingsController::onChangeIPRequestFinished);
    connect(this, &SettingsController::authorizedChanged, this, &SettingsController::onAuthorizedChanged);
    connect(this, &SettingsController::changeIPCompleted, this, &SettingsController::onChangeIPCompleted);

    connect(m_restoreCodeRequest, &Request::responceReceived, this, &SettingsController::onReceivedRestoreCodeToEmail);
    connect(apiKeyRequest, &Request::responceReceived, this, &SettingsController::onApiKeyReceived);
    connect(getTestCodeRequest, &Request::responceReceived, this, &SettingsController::gettedTestCodeList);
    connect(checkTestCodeRequest, &Request::responceReceived, this, &SettingsController::askedForTestCode);
}

// A callback that is not set counts as "not connected", so nothing is sent into the tunnel without
// a known state.
bool SettingsController::vpnConnected() const
{
    return m_links.connectionStatus && m_links.connectionStatus() == ConnectionStatusConnected;
}

void SettingsController::auth()
{
    // Pending retries are dropped first, or one of them would send a second request soon after
    // this one.
    m_authRetry.stop();
    m_authNetworkRetry.stop();
    // The access code goes only into a tunnel that is up: the in-tunnel address is a private one
    // that any machine of the local network may hold while the VPN is down.
    if (!vpnConnected()) {
        qDebug() << "In-tunnel authorisation skipped: the VPN is not connected";
        return;
    }
    LogsWriter::writeLog(QStringLiteral("Sending authentification request."));
    sendAuthRequest();
}

void SettingsController::sendAuthRequest()
{
    // Checked here as well, because the network retry timer enters at this point and the tunnel
    // may have gone down during the wait.
    if (!vpnConnected())
        return;
    // The code is read at the moment of sending, so a retry carries the one stored now and not the
    // one of the first attempt.
    checkOpenVPN_Auth->setCode(AppSettings::instance()->getCode());
    checkOpenVPN_Auth->send();
}

void SettingsController::onAuthRequestError()
{
    // While the VPN is down no retry is planned; a new call of auth() is needed once it is up.
    if (vpnConnected())
        m_authNetworkRetry.start();
}

// Turns the answer into a session. Success needs a body that is not empty, no "Error" in it and a
// session cookie in the header; otherwise m_authRetry starts. The cookie then goes to both
// requests that depend on it, and the private addresses are fetched.
void SettingsController::onRequestAuthFinished(QNetworkReply* reply)
{
    if (!vpnConnected())
        return;   // an answer from a tunnel that is gone
    const QByteArray body = reply->readAll();
    if (body.isEmpty()) {
        qDebug() << "Authorization code is empty!!!";
        m_authRetry.start();
        LogsWriter::writeLog(QStringLiteral(
            "Authentification request responce is empty. Sending authentification request after 1 minute."));
        return;
    }
    const QString cookie = parseSessionCookie(reply->rawHeader("Set-Cookie"));
    // An accepted answer without a session cookie gives nothing to work with: it counts as refused.
    if (answerContains(body, QStringLiteral("Error")) || cookie.isEmpty()) {
        m_authRetry.start();
        LogsWriter::writeLog(QStringLiteral("Error authentification. Sending authentification request after 1 minute."));
        return;
    }
    m_setOpenIpRequest->setAuthCookie(cookie);
    // Set before the statistics request is sent: a changed cookie empties the list of private
    // addresses through authorizedChanged, and onStatReqFinished() ignores answers while no cookie
    // is held.
    setAuthCookie(cookie);
    m_statisticsRequest->setAuthCookie(cookie);
    m_statisticsRequest->send();
    LogsWriter::writeLog(QStringLiteral("Authentification complete."));
}

// Starts a session with a cookie or ends it with an empty string. The clean-up for the empty
// string stands before the comparison on purpose: during a first sign-in that keeps failing the
// cookie is already empty, and an early return would leave the retry timers running.
void SettingsController::setAuthCookie(const QString& cookie)
{
    if (cookie.isEmpty()) {
        // The session ends with the tunnel: no retry may carry the code on, and the requests keep
        // no cookie of a session that is gone.
        m_authRetry.stop();
        m_authNetworkRetry.stop();
        m_setOpenIpRequest->setAuthCookie(QString());
        m_statisticsRequest->setAuthCookie(QString());
    }
    if (m_authCookie == cookie)
        return;
    m_authCookie = cookie;
    emit authorizedChanged();
}

// The private addresses belong to one session, so they go when it begins, changes or ends.
void SettingsController::onAuthorizedChanged()
{
    if (!m_privateIps.isEmpty())
        m_privateIps.clear();
    emit privateIpsChanged();
}

void SettingsController::onStatReqFinished(QNetworkReply* reply)
{
    if (m_authCookie.isEmpty())
        return;   // the session ended while the answer was on its way
    const QStringList ips = parsePrivateIps(reply->readAll());
    if (ips.isEmpty())
        return;
    m_privateIps.append(ips);
    emit privateIpsChanged();
}

// Asks for another outgoing address, which needs a session. The choice is not shown as selected
// yet; onChangeIPRequestFinished() reads it back from the request after an "OK".
void SettingsController::setCurrentIP(const QString& ip)
{
    if (m_authCookie.isEmpty())
        return;
    m_setOpenIpRequest->setTo(ip);
    qDebug() << "current set ip " << ip;
    m_setOpenIpRequest->send();
}

void SettingsController::onChangeIPRequestFinished(QNetworkReply* reply)
{
    if (m_authCookie.isEmpty())
        return;
    const QByteArray body = reply->readAll();
    if (body.contains("OK")) {
        LogsWriter::writeLog(QStringLiteral("Successful setted Private IP."));
        // Updated before changeIPCompleted, so that slots of that signal already find the new
        // selection.
        setCurrentSelectedIP(m_setOpenIpRequest->to());
        emit changeIPCompleted(true);
    } else if (body.contains("EXECUTING_ERROR")) {
        LogsWriter::writeLog(QStringLiteral("Executing error occured while setting Private IP. Try later."));
        emit changeIPCompleted(false);
    } else {
        // Empty or anything else: a failure the page must hear of, or it waits for ever.
        LogsWriter::writeLog(QStringLiteral("Unknown error occured while setting Private IP. Try later."));
        emit changeIPCompleted(false);
    }
}

// By now the selected address is set, so the public address that updateIP() brings does not
// replace it.
void SettingsController::onChangeIPCompleted(bool successful)
{
    // The new outgoing address and its country are shown.
    if (successful)
        updateIP();
}

void SettingsController::setCurrentSelectedIP(const QString& ip)
{
    if (m_currentSelectedIP == ip)
        return;
    m_currentSelectedIP = ip;
    emit currentSelectedIPChanged();
}

void SettingsController::updateIP()
{
    // A retry still waiting from an earlier empty answer would send a second request beside this
    // one.
    m_publicIpRetry.stop();
    sendPublicIpRequest();
}

// ---- Codes history, demo code, tariffs and web pages ----

namespace {

// QSettings numbers array entries from 1, so index 0 becomes "userCodes/1". This puts the secret
// in the same group as the fields written with setArrayIndex(0).
QString codeGroup(int index) { return kUserCodes + QLatin1Char('/') + QString::number(index + 1); }

// For example, 9 March 2024 gives "09.03.2024"; an invalid date gives an empty string, which a
// page can show as it is.
QString shortDate(const QDateTime& dt) { return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

} // namespace

// First step of restoring the history: the backend mails a restore code. requestForApiKey()
// exchanges that code for a key, and getCodeList() uses the key to fetch the codes.
void SettingsController::sendRestoreCodeToEmail(const QString& email)
{
    m_restoreCodeRequest->setEmail(email);
    m_restoreCodeRequest->send();
}

void SettingsController::onReceivedRestoreCodeToEmail(QNetworkReply* reply)
{
    const QByteArray body = reply->readAll();
    if (body.isEmpty() || body.contains("ERROR:")) {
        emit restoreCodeToEmailComplete(false);
        LogsWriter::writeLog(QStringLiteral("Wrong entered email"));
        return;
    }
    LogsWriter::writeLog(QStringLiteral("Sended code to email for restoring buy history"));
    emit restoreCodeToEmailComplete(true);
}

void SettingsController::requestForApiKey(const QString& restoreCode)
{
    // The address is the one kept by the restore request, so sendRestoreCodeToEmail() has to come
    // before this call.
    apiKeyRequest->setData(m_restoreCodeRequest->email(), restoreCode);
    apiKeyRequest->send();
}

void SettingsController::onApiKeyReceived(QNetworkReply* reply)
{
    // The body is either the key itself or an error word, so both kinds of error are ruled out
    // before it is used. "ERROR:" may stand anywhere in the text, while "NOTFOUND" must be the
    // whole of it.
    m_apiKey = QString::fromUtf8(reply->readAll());
    const QString error = apiKeyRequest->takeErrorString();
    if (!error.isEmpty())
        qDebug() << "Key request:" << error;
    if (m_apiKey.isEmpty() || m_apiKey.contains(QLatin1String("ERROR:"))) {
        emit wrongRestoreCode();
        LogsWriter::writeLog(QStringLiteral("Error occured while extracting buy history"));
        return;
    }
    if (m_apiKey == QLatin1String("NOTFOUND")) {
        LogsWriter::writeLog(QStringLiteral("Buy history was not found"));
        emit wrongRestoreCode();
        return;
    }
    LogsWriter::writeLog(QStringLiteral("Received buy history"));
    // The address is taken from the key request, so the key is used with the address it was asked
    // for.
    getCodeList(apiKeyRequest->email(), m_apiKey);
}

void SettingsController::getCodeList(const QString& email, const QString& key)
{
    getTestCodeRequest->setData(email, key);
    getTestCodeRequest->send();
}

void SettingsController::gettedTestCodeList(QNetworkReply* reply)
{
    const QByteArray body = reply->readAll();
    // A refusal, and an answer that is no list at all, keep the history that is stored.
    if (body.startsWith("ERROR") || !QJsonDocument::fromJson(body).isArray()) {
        emit getCodesError();
        return;
    }
    // An empty array is still a list: it passes the test above and replaces the stored history.
    storeUserCodes(parseUserCodes(body));
}

// Replaces the stored history. The old entries are removed first, because writing two codes over
// five would leave groups 3 to 5 behind. The dates and days go into a QSettings array, while the
// codes themselves are written separately as secrets.
void SettingsController::storeUserCodes(const QList<UserCode>& codes)
{
    AppSettings::removeSetting(QString(), kUserCodes);
    {
        // The inner block ends this object's life before the secrets are written. Its destructor
        // writes the pending values to the file, so two writers do not hold changes to it at the
        // same time.
        QSettings settings(AppSettings::defaultFileName(), QSettings::IniFormat);
        settings.beginWriteArray(kUserCodes, codes.size());
        for (int i = 0; i < codes.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue(QStringLiteral("activated"), codes[i].activated);
            settings.setValue(QStringLiteral("created"), codes[i].generated);
            settings.setValue(QStringLiteral("days"), codes[i].days);
        }
        settings.endArray();
    }
    for (int i = 0; i < codes.size(); ++i)
        AppSettings::writeSecret(codeGroup(i), QStringLiteral("code"), codes[i].code);
    emit userCodesChanged();
}

// The counterpart of storeUserCodes(), in the same two passes: first the array's plain fields,
// then each code from its secret. The order of the entries is kept, so an index means the same
// code in both passes. With nothing stored the array size is 0 and the list is empty.
QList<UserCode> SettingsController::storedUserCodes()
{
    QList<UserCode> codes;
    {
        QSettings settings(AppSettings::defaultFileName(), QSettings::IniFormat);
        const int size = settings.beginReadArray(kUserCodes);
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            UserCode code;
            code.activated = settings.value(QStringLiteral("activated")).toDateTime();
            code.generated = settings.value(QStringLiteral("created")).toDateTime();
            code.days = settings.value(QStringLiteral("days")).toInt();
            codes.append(code);
        }
        settings.endArray();
    }
    for (int i = 0; i < codes.size(); ++i)
        codes[i].code = AppSettings::readSecret(codeGroup(i), QStringLiteral("code"));
    return codes;
}

// Returns the index of the code to highlight, or -1 for none. A running code wins over an unused
// one, wherever they stand. Example: code 0 is unused and code 1 was activated on 1 January for 31
// days, so it ends on 1 February. On 15 January the result is 1; on 10 February it is 0. A code
// that ends exactly now has already ended.
int SettingsController::markSelectedCode(const QList<UserCode>& codes, const QDateTime& now)
{
    for (int i = 0; i < codes.size(); ++i)
        if (codes[i].activated.isValid() && codes[i].activated.addDays(codes[i].days) > now)
            return i;
    for (int i = 0; i < codes.size(); ++i)
        if (!codes[i].activated.isValid())
            return i;
    return -1;
}

// Builds the history for the pages from the stored codes at each call, so userCodesChanged is
// enough to refresh it. The key "selected" exists only in the highlighted entry, and "activated"
// only in entries whose code has been activated.
QVariantList SettingsController::paymentsHistory() const
{
    const QList<UserCode> codes = storedUserCodes();
    const QDateTime now = QDateTime::currentDateTime();
    const int selected = markSelectedCode(codes, now);
    QVariantList history;
    for (int i = 0; i < codes.size(); ++i) {
        const UserCode& c = codes[i];
        QVariantMap entry;
        entry.insert(QStringLiteral("code"), c.code);
        entry.insert(QStringLiteral("days"), c.days);
        entry.insert(QStringLiteral("created"), shortDate(c.generated));
        if (c.activated.isValid()) {
            const QDateTime end = c.activated.addDays(c.days);
            entry.insert(QStringLiteral("activated"), shortDate(c.activated));
            entry.insert(QStringLiteral("expired"), shortDate(end));
            // daysTo() counts changes of date, not full 24-hour periods: from 1 March 23:00 to 3
            // March 01:00 gives 2. A code that ends later today therefore shows 0 although it
            // still runs. Codes long ended would give a negative number, which qMax() turns into
            // 0.
            entry.insert(QStringLiteral("remain"), int(qMax<qint64>(0, now.daysTo(end))));
        } else {
            entry.insert(QStringLiteral("expired"), QString());
            // -1 marks a code that has not been started, as distinct from 0 for one with no days
            // left.
            entry.insert(QStringLiteral("remain"), -1);
        }
        if (i == selected)
            entry.insert(QStringLiteral("selected"), true);
        history.append(entry);
    }
    return history;
}

// Requests a demo code for the address. The result reaches the page through askTestCodeResult,
// either from here when the secret is absent or from askedForTestCode() after the answer.
void SettingsController::askForTestCode(const QString& email)
{
    const QString lang = backendLanguage(uiLanguage());
    QString missing;
    const QString secret = AppSettings::instance()->testCodeSigningSecret(&missing);
    if (secret.isEmpty()) {
        // Without the shared secret the backend refuses anyway: say so instead of asking.
        LogsWriter::writeLog(missing.isEmpty() ? QStringLiteral("The demo code cannot be requested.") : missing);
        emit askTestCodeResult(false);
        return;
    }
    // The signature is the MD5 of the address followed directly by the secret, both as UTF-8,
    // written as 32 hex digits. The address that is sent must be the same string that was signed.
    const QByteArray sig = QCryptographicHash::hash((email + secret).toUtf8(), QCryptographicHash::Md5).toHex();
    checkTestCodeRequest->setData(email, QString::fromLatin1(sig), lang);
    checkTestCodeRequest->send();
}

void SettingsController::askedForTestCode(QNetworkReply* reply)
{
    emit askTestCodeResult(parseDemoAnswer(reply->readAll()));
}

QVariantList SettingsController::tariffs() const
{
    if (isLogin())
        return tariffsToVariantList(m_tariffRecords);
    // Signed out, the free day leads the list: no title, no price.
    Tariff demo;
    // One day is also the value that openPaymentInBrowser() sends to the demo page instead of the
    // order page.
    demo.days = 1;
    return tariffsToVariantList(QList<Tariff>{demo} + m_tariffRecords);
}

QVariantList SettingsController::tariffsToVariantList(const QList<Tariff>& records) const
{
    // The first price is for Russian and the second for all other languages: "ru_RU" takes
    // prices[0], "en" takes prices[1]. Before the first geolocation answer the language is still
    // empty, which also gives prices[1].
    const bool russian = !m_langName.isEmpty() && QLocale(m_langName).language() == QLocale::Russian;
    QVariantList list;
    for (const Tariff& t : records) {
        QVariantMap entry;
        // Readers find the values by these exact keys, "tittle" included, so a renamed key has to
        // be changed on both sides.
        entry.insert(QStringLiteral("tittle"), t.title);
        entry.insert(QStringLiteral("locale"), m_langName);
        entry.insert(QStringLiteral("price"), russian ? t.prices[0] : t.prices[1]);
        entry.insert(QStringLiteral("days"), t.days);
        entry.insert(QStringLiteral("desc"), t.desc);
        entry.insert(QStringLiteral("banner"), t.banner);
        list.append(entry);
    }
    return list;
}

// Chooses the web-site host by language, then by start country, then by "en". With language "de"
// and country "AT" it tries "de", then "at", then "en". An empty return means that
// goToPageEmptyError has already been emitted, so callers just stop.
QString SettingsController::webSiteHost()
{
    // Both values come from network answers, so for a while after the start no page can be opened.
    if (m_domainMap.isEmpty() || m_startCountry.isEmpty()) {
        emit goToPageEmptyError();
        return QString();
    }
    const QString country = m_startCountry.toLower();
    QString site;
    if (m_domainMap.contains(m_langName))
        site = m_domainMap.value(m_langName);
    else if (m_domainMap.contains(country))
        site = m_domainMap.value(country);
    else
        site = m_domainMap.value(QStringLiteral("en"));
    // The host ends up in an address the browser opens: only a plain host name is taken.
    if (!isPlainHostName(site))
        site = AppSettings::instance()->defaultWebSiteHost();
    // The default host has to pass the same test as the received one, since it ends up in the same
    // addresses.
    if (!isPlainHostName(site)) {
        qWarning() << "No usable web-site host";
        emit goToPageEmptyError();
        return QString();
    }
    return site;
}

// The pattern holds %1 where the host belongs.
void SettingsController::openWebPage(const QString& addressPattern)
{
    const QString site = webSiteHost();
    if (!site.isEmpty())
        QDesktopServices::openUrl(QUrl(addressPattern.arg(site)));
}

// Opens the demo page for 1 day and the order page for other periods, with the plan already chosen
// where the table knows it. For example, 366 days ends in "choose=5"; 90 days is not in the table,
// so the address ends in "choose=" and no plan is named.
void SettingsController::openPaymentInBrowser(int days)
{
    const QString site = webSiteHost();
    if (site.isEmpty())
        return;
    QString address;
    if (days == 1) {
        address = QStringLiteral("https://%1/demo/").arg(site);
    } else {
        static const QMap<int, int> plans{{31, 2}, {183, 4}, {366, 5}, {732, 6}, {1098, 7}, {1830, 8}};
        address = QStringLiteral("https://%1/order/vpn/?choose=").arg(site);
        if (plans.contains(days))
            address += QString::number(plans.value(days));
    }
    qDebug() << "SettingsController::openPaymentInBrowser: " << address;
    QDesktopServices::openUrl(QUrl(address));
}

void SettingsController::openChatInBrowser() { openWebPage(QStringLiteral("https://%1/feedback/")); }

void SettingsController::openHelpLinkInBrowser() { openWebPage(QStringLiteral("https://%1/faq/")); }

void SettingsController::openTermsOfUseInBrowser() { openWebPage(QStringLiteral("https://%1/docs/agreement/")); }

void SettingsController::shareApplicationLink()
{
    // The link is only copied to the clipboard; no browser is opened.
    const QString site = webSiteHost();
    if (!site.isEmpty())
        copyTextToClipboard(QStringLiteral("https://%1/vpn/windows/").arg(site));
}

void SettingsController::copyTextToClipboard(const QString& text)
{
    // The clipboard belongs to QGuiApplication. With a plain QCoreApplication, or with no
    // application object, the cast gives null and nothing is copied.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setText(text);
}
