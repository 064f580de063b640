/*
 * Owns the application's server requests and turns their answers into settings, signals and calls
 * through m_links. A code goes out through changeCodeAuth; its answer sets the stored "isLogin"
 * flag, and a change of that flag starts the downloads of configurations, servers and the PPTP
 * password. A second chain runs from the public address to its geolocation, which fixes the start
 * country and with it whether Chameleon is offered. The callbacks in m_links are optional and are
 * tested before use.
 */
#include "settingscontroller.h"

#include "apikeyrequest.h"
#include "appsettings.h"
#include "backendaddress.h"
#include "chameleonconfigrequest.h"
#include "changecodeauthrequest.h"
#include "checktestcoderequest.h"
#include "configziprequest.h"
#include "geolocationrequest.h"
#include "getrequest.h"
#include "gettestcoderequest.h"
#include "logswriter.h"
#include "openvpnauthrequest.h"
#include "postrequest.h"
#include "publiciprequest.h"
#include "requestmanager.h"
#include "restorecoderequest.h"
#include "serverlistrequest.h"
#include "setopeniprequest.h"
#include "statisticsrequest.h"
#include "tariffsrequest.h"
#include "testproxyserver.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkReply>

namespace {
// Keys under which the values are kept in the settings; a renamed key no longer finds what earlier
// runs stored.
const QString kIsLogin = QStringLiteral("isLogin");
const QString kUserCodes = QStringLiteral("userCodes");
}

// The order matters: requests and timers exist before they are connected, and the connections
// stand before the first send and before the first change of "isLogin". The requests are children
// of this object, which deletes them.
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
    // These three talk to the in-tunnel address, the neighbouring ones to the backend address.
    // Both addresses are read once, here, so a later change in the settings does not reach
    // requests already made.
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
    // Single shot, because a retry is armed by an unusable answer and not by the clock: the
    // handler starts the timer again if the next answer is no better.
    m_serverListRetry.setSingleShot(true);
    m_serverListRetry.setInterval(emptyAnswerRetryMs);
    m_publicIpRetry.setSingleShot(true);
    m_publicIpRetry.setInterval(emptyAnswerRetryMs);

    // 2. The Chameleon list is refreshed for the whole run.
    m_chameleonTimer.setInterval(chameleonIntervalMs);
    // The timer is started in step 5, right after a first send, since its own first tick comes a
    // full interval later.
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
    // Connected before step 7, where setIsLogin may already emit. The same slot serves the direct
    // call in step 8.
    connect(this, &SettingsController::isLoginChanged, this, &SettingsController::onIsLoginChanged);
    // The country and the Chameleon list arrive in either order. This covers the country coming
    // last; onChameleonConfigReceived covers the list coming last.
    connect(this, &SettingsController::startCountryChanged, this, &SettingsController::enableChameleon);
    // Nothing is fetched for a new language: the tariff records stay as they are and their users
    // are told to read them again.
    connect(this, &SettingsController::langNameChanged, this, &SettingsController::tariffsChanged);
    connect(&m_blockTimer, &QTimer::timeout, this, &SettingsController::onBlockTimeout);
    connect(&m_serverListRetry, &QTimer::timeout, m_serverListRequest, &Request::send);
    connect(&m_publicIpRetry, &QTimer::timeout, m_publicIpRequest, &Request::send);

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
        // Without a code a sign-in left from the last run cannot stand, so the stored flag is
        // cleared before step 8 reads it.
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

// Read from the settings at each call and not kept in a member, so the sign-in survives a restart;
// false when nothing is stored.
bool SettingsController::isLogin() const { return AppSettings::readSetting<bool>(QString(), kIsLogin, false); }

// Writes before it emits, because onIsLoginChanged runs inside the emit and reads the flag back.
// Setting the value already stored does nothing, so it starts no second download.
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

// The code in use is not sent again while signed in. When signed out the same code does go out, so
// that it can be checked once more.
void SettingsController::sendCheckCodeRemain(const QString& code)
{
    if (isLogin() && code == AppSettings::instance()->getCode()) {
        emit sameCodeEnteredError();
        return;
    }
    changeCodeAuth->setCode(code);
    changeCodeAuth->send();
}

// The answers are matched by words anywhere in the result, ignoring case, with "OK" tested first.
// A reply with none of the known words, such as an empty one, ends in codeInvalid.
void SettingsController::onCodeRemainReplyReceived(QNetworkReply* reply)
{
    const CodeCheckAnswer answer = parseCodeCheck(reply->readAll());
    if (answer.result.contains(QLatin1String("OK"), Qt::CaseInsensitive)) {
        LogsWriter::writeLog(
            QStringLiteral("Checking code validity complete - Received count of sessions and time remaining"));
        // The code comes from the request because the reply does not carry it to this handler.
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
        // Comes last because it may run onIsLoginChanged before it returns, which starts the
        // downloads. An "OK" with a remaining time of 0 is accepted as an answer but leaves the
        // user signed out.
        setIsLogin(answer.timeRemaining != 0);
        return;
    }

    const QString errorText = changeCodeAuth->takeErrorString();
    if (changeCodeAuth->lastError() != 0 && !errorText.isEmpty())
        LogsWriter::writeLog(errorText);
    if (answer.result.contains(QLatin1String("TOOFAST"), Qt::CaseInsensitive)) {
        qDebug() << "setting blocked input";
        setBlockedInput(true);
        // A refusal that arrives during a block does not lengthen it; the period counts from the
        // first one.
        if (!m_blockTimer.isActive())
            m_blockTimer.start();
    } else if (answer.result.contains(QLatin1String("NOTVPN"), Qt::CaseInsensitive)
               || answer.result.contains(QLatin1String("EXPIRED"), Qt::CaseInsensitive)) {
        emit codeExpired();
        m_currentCode.setStatus(CodeInfo::Expired);
    } else {
        emit codeInvalid();
    }
}

void SettingsController::onBlockTimeout() { setBlockedInput(false); }

// Reached through the signal and once directly from the constructor, where a flag that was already
// true would raise no signal. The three downloads are independent: each answer goes to its own
// handler, in any order.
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
        m_currentCode.reset();
        m_chameleonConfigRequest->send();
    }
}

// The expired notice comes as text in place of the configurations, so it is recognised by its
// wording and not passed on. isConfigs does not change here, but in onPrepareConfigsFinished, once
// the outcome is known.
void SettingsController::onConfigsRequestReceived(QNetworkReply* reply)
{
    const QByteArray body = reply->readAll();
    if (body.contains("Your code is already expired"))
        return;
    LogsWriter::writeLog(QStringLiteral("Received list servers for OpenVPN"));
    if (m_links.prepareConfigs)
        m_links.prepareConfigs(body);
}

void SettingsController::onPrepareConfigsFinished(bool ok)
{
    qDebug() << "Is configs:" << ok;
    setIsConfigs(ok);
}

void SettingsController::onServerListReceived(QNetworkReply* reply)
{
    const QByteArray body = reply->readAll();
    if (body.isEmpty()) {
        // Asked again, spaced like a failed transfer rather than at once.
        LogsWriter::writeLog(QStringLiteral("Countries lists is empty."));
        // The request keeps the code set in onIsLoginChanged, so the timer can simply send it
        // again.
        m_serverListRetry.start();
        return;
    }
    // A list the catalogue could not use must not wipe the servers it holds.
    const ServerListCheck check = checkServerList(body);
    if (!check.usable) {
        qWarning() << "Server list not used:" << check.error;
        LogsWriter::writeLog(QStringLiteral("Received countries lists are not usable."));
        return;
    }
    LogsWriter::writeLog(QStringLiteral("Getted countries lists."));
    // The old servers go first, so that the new list replaces them and is not added to them. Both
    // calls come after the check above, as there is no way back from here.
    if (m_links.resetServers)
        m_links.resetServers();
    if (m_links.processServersData)
        m_links.processServersData(body);
}

void SettingsController::clearUserCodes()
{
    AppSettings::removeSetting(QString(), kUserCodes);
    emit userCodesChanged();
}

// Ends the session and clears what belongs to it. Also used by onCodeRemainReplyReceived when
// another code takes over, so it must not touch the request that is being answered.
void SettingsController::logout()
{
    clearUserCodes();
    m_privateIps.clear();
    emit privateIpsChanged();
    // Called while the servers are still held; they are reset just after it.
    if (m_links.disconnect)
        m_links.disconnect();
    if (m_links.resetServers)
        m_links.resetServers();
    m_currentCode.reset();
    setIsConfigs(false);
    // Last, so that the slots it runs find codes, addresses and configurations already cleared. It
    // emits nothing if the user was signed out before.
    setIsLogin(false);
}

void SettingsController::onChameleonConfigReceived(QNetworkReply* reply)
{
    const QStringList countries = parseChameleonCountries(reply->readAll());
    // An empty list is taken as a failed answer, not as "offered nowhere": the countries from the
    // last good answer stay in use until the timer asks again.
    if (countries.isEmpty()) {
        qDebug() << "ERROR WHILE GETTING CHAMELEON CONFIG";
        return;
    }
    m_chameleonCountries = countries;
    // The type in use comes from the link when there is one, otherwise from the settings.
    const int type = m_links.currentConType ? m_links.currentConType() : AppSettings::instance()->getTypeCon();
    // enableChameleon can switch the connection type to Auto, so a refreshed list is applied just
    // for Auto and OpenVPN over TCP and leaves a user of another type alone.
    if (type == ConnectTypeAuto || type == ConnectTypeOpenVPNTCP)
        enableChameleon();
}

void SettingsController::enableChameleon()
{
    // Until the start country is known there is nothing to decide; deciding anyway would switch
    // the user's connection type to Auto at every start, since the list normally arrives first.
    if (m_startCountry.isEmpty())
        return;
    // With the list AA, BB and the start country CC the result is false: the setting is turned off
    // and the type goes to Auto. With the start country AA just the setting is turned on, and the
    // type stays as the user chose it.
    const bool offered = m_chameleonCountries.contains(m_startCountry);
    AppSettings::instance()->setChameleon(offered);
    if (!offered && m_links.setCurrentConType)
        m_links.setCurrentConType(ConnectTypeAuto);
}

// Merges into the map: a key that is already there gets the new value, and keys missing from the
// answer are kept.
void SettingsController::onRequestDomainFinished(QNetworkReply* reply)
{
    const QMap<QString, QString> entries = parseDomainMap(reply->readAll());
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        m_domainMap.insert(it.key(), it.value());
}

void SettingsController::onRequestGetPassFinished(QNetworkReply* reply)
{
    const PptpPassAnswer answer = parsePptpPass(reply->readAll());
    // An answer that could not be used says nothing about the password, so the last verdict stays.
    if (!answer.ok)
        return;
    // The server's password against the stored one; no password word means none is held.
    const bool valid = answer.hasPassword && QString::fromUtf8(answer.password) == AppSettings::instance()->pptpPwd();
    setIsValidL2TPPass(valid);
    qDebug() << "VALID PPTP PASS =>" << valid;
}

// Checks locally before anything is sent: fewer than two characters or the password already stored
// ends in its own signal. The new password is not stored here but after the server has accepted
// it.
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
        // Taken from the form that was sent, as no other copy is kept between request and answer.
        // Stored before the signal, so that receivers can read the new password.
        AppSettings::instance()->setPptpPwd(setPptpPassRequest->form().value(QStringLiteral("pass")).toString());
        emit rpwdChanged(true);
    } else {
        LogsWriter::writeLog(QStringLiteral("PPTP/L2TP password not setted"));
        emit rpwdChanged(false);
    }
}

// Replaces the whole list before the signal, so receivers that read the tariffs get the new ones.
void SettingsController::onReceivedTariff(QNetworkReply* reply)
{
    m_tariffRecords = parseTariffs(reply->readAll());
    emit tariffsChanged();
    LogsWriter::writeLog(QStringLiteral("Received tariffs lists."));
}

// The old result is dropped before the request goes out, so an address from before is not taken
// for the current one while the answer is awaited.
void SettingsController::sendPublicIpRequest()
{
    m_ipInfo.reset();
    m_ipInfo.setState(IpInfo::Checking);
    m_publicIpRequest->send();
}

// First half of the address lookup: a good address is stored and handed to the geolocation
// request, whose answer completes m_ipInfo.
void SettingsController::onPublicIPRequestFinished(QNetworkReply* reply)
{
    // The in-tunnel address selection and the test port's copy come with the in-tunnel duties.
    const QString address = parsePublicIp(reply->readAll());
    // The second test catches text that is not an address, such as an HTML error page, which would
    // otherwise be stored and sent on for geolocation.
    if (address.isEmpty() || QHostAddress(address).isNull()) {
        // An answer that is not an address is no address either.
        qDebug() << "Public IP is empty!!!";
        // The timer sends the request itself and does not go through sendPublicIpRequest, so
        // m_ipInfo is left as it is between tries.
        m_publicIpRetry.start();
        return;
    }
    m_ipInfo.setIp(address);
    LogsWriter::writeLog(QStringLiteral("Received current IP: %1").arg(m_ipInfo.ip()));
    getGeolocation_IP->setIp(address);
    qDebug() << "SetCurrIP for geolocation: " << address;
    getGeolocation_IP->send();
}

void SettingsController::onGeolocationRequestReceived(QNetworkReply* reply)
{
    const GeolocationAnswer answer = parseGeolocation(reply->readAll());
    if (!answer.valid) {
        // Resets the whole record, including the address set just before, and asks for nothing
        // again. The start country is not affected.
        m_ipInfo.reset();
        LogsWriter::writeLog(QStringLiteral("Current geolocation: unknown"));
        return;
    }
    m_ipInfo.setCountryCode(answer.countryCode);
    m_ipInfo.setCountry(answer.countryName);
    // Set by the first answer with a country code and then kept for the run, so a later lookup
    // from another address does not move it.
    if (m_startCountry.isEmpty()) {
        m_startCountry = answer.countryCode;
        // Emitted after the assignment because enableChameleon runs inside it and returns early
        // while the country is empty.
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
