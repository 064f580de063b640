<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
    <context>
        <name>BackInfo</name>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="14" />
            <source>Enter code</source>
            <translation>Enter code</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="14" />
            <source>Recover code</source>
            <translation>Recover code</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="14" />
            <source>Select server</source>
            <translation>Select server</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="14" />
            <source>Select rate</source>
            <translation>Select rate</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="15" />
            <source>Check order</source>
            <translation>Check order</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="15" />
            <source>Support</source>
            <translation>Support</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="15" />
            <source>Chat with support</source>
            <translation>Chat with support</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="15" />
            <source>Settings</source>
            <translation>Settings</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="16" />
            <source>My codes</source>
            <translation>My codes</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="16" />
            <source>Payment history</source>
            <translation>Payment history</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="16" />
            <source>Autostart</source>
            <translation>Autostart</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="16" />
            <source>Extra</source>
            <translation>Extra</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="17" />
            <source>Proxy Settings</source>
            <translation>Proxy Settings</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="17" />
            <source>Logs</source>
            <translation>Logs</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="17" />
            <source>OpenVPN Logs</source>
            <translation>OpenVPN Logs</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="17" />
            <source>Speedtest</source>
            <translation>Speedtest</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="18" />
            <source>Check proxy server</source>
            <translation>Check proxy server</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="18" />
            <source>Optimal server</source>
            <translation>Optimal server</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="18" />
            <source>Apps list</source>
            <translation>Apps list</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="19" />
            <source>Connection parameters</source>
            <translation>Connection parameters</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="19" />
            <source>Ip list</source>
            <translation>Ip list</translation>
        </message>
    </context>
    <context>
        <name>BigButton</name>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="17" />
            <source>Connect</source>
            <translation>Connect</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="17" />
            <source>Activate</source>
            <translation>Activate</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="17" />
            <source>Recover code</source>
            <translation>Recover code</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="18" />
            <source>I have code alredy</source>
            <translation>I have code alredy</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="18" />
            <source>Purchase</source>
            <translation>Purchase</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="18" />
            <source>Order test code</source>
            <translation>Order test code</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="19" />
            <source>Connecting</source>
            <translation>Connecting</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="19" />
            <source>Disconnect</source>
            <translation>Disconnect</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="19" />
            <source>Reconnecting</source>
            <translation>Reconnecting</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="20" />
            <source>Canсel</source>
            <translation>Canсel</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="20" />
            <source>Start test</source>
            <translation>Start test</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="20" />
            <source>Continue test</source>
            <translation>Continue test</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="20" />
            <source>Stop test</source>
            <translation>Stop test</translation>
        </message>
    </context>
    <context>
        <name>ButtonToNext</name>
        <message>
            <location filename="../qml/components/prefooters/ButtonToNext.qml" line="11" />
            <source>I forgot the code</source>
            <translation>I forgot the code</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/ButtonToNext.qml" line="11" />
            <source>Contact support</source>
            <translation>Contact support</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/ButtonToNext.qml" line="12" />
            <source>I have no code</source>
            <translation>I have no code</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/ButtonToNext.qml" line="12" />
            <source>Update purchase history</source>
            <translation>Update purchase history</translation>
        </message>
    </context>
    <context>
        <name>ConnectedTime</name>
        <message>
            <location filename="../qml/components/footers/ConnectedTime.qml" line="14" />
            <source>Optimal server</source>
            <translation>Optimal server</translation>
        </message>
    </context>
    <context>
        <name>CountriesDelegate</name>
        <message numerus="yes">
            <source>%n server(s)</source>
            <translation>
                <numerusform>%n server(s)</numerusform>
                <numerusform>%n server(s)</numerusform>
                <numerusform>%n server(s)</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>CrashWindow</name>
        <message>
            <location filename="../qml/CrashWindow.qml" line="4" />
            <source>App crashed</source>
            <translation>App crashed</translation>
        </message>
        <message>
            <location filename="../qml/CrashWindow.qml" line="6" />
            <source>Error Code: %1 Error Address: %2</source>
            <translation>Error Code: %1 Error Address: %2</translation>
        </message>
    </context>
    <context>
        <name>DialogCodeSelect</name>
        <message numerus="yes">
            <source>%n day(s)</source>
            <translation>
                <numerusform>%n day(s)</numerusform>
                <numerusform>%n day(s)</numerusform>
                <numerusform>%n day(s)</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>DialogInput</name>
        <message>
            <location filename="../qml/pages/settings/popups/DialogInput.qml" line="14" />
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogInput.qml" line="15" />
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
    </context>
    <context>
        <name>DialogRestoreCode</name>
        <message numerus="yes">
            <source>%n day(s)</source>
            <translation>
                <numerusform>%n day(s)</numerusform>
                <numerusform>%n day(s)</numerusform>
                <numerusform>%n day(s)</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>DialogRootPwd</name>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="8" />
            <source>Password is not correct. Please try again.</source>
            <translation>Password is not correct. Please try again.</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="9" />
            <source>Password is same</source>
            <translation>Password is same</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="11" />
            <source>Password for L2TP/PPTP</source>
            <translation>Password for L2TP/PPTP</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="12" />
            <source>Create password for L2TP/PPTP connection</source>
            <translation>Create password for L2TP/PPTP connection</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="14" />
            <source>Enter</source>
            <translation>Enter</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="15" />
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
    </context>
    <context>
        <name>DialogYesNo</name>
        <message>
            <location filename="../qml/pages/settings/popups/DialogYesNo.qml" line="13" />
            <source>Yes</source>
            <translation>Yes</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogYesNo.qml" line="14" />
            <source>No</source>
            <translation>No</translation>
        </message>
    </context>
    <context>
        <name>HalfButtons</name>
        <message>
            <location filename="../qml/components/footers/HalfButtons.qml" line="9" />
            <source>Skip</source>
            <translation>Skip</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/HalfButtons.qml" line="9" />
            <source>Back</source>
            <translation>Back</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/HalfButtons.qml" line="10" />
            <source>Next</source>
            <translation>Next</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/HalfButtons.qml" line="10" />
            <source>Start</source>
            <translation>Start</translation>
        </message>
    </context>
    <context>
        <name>IPList</name>
        <message>
            <location filename="../qml/components/IPList.qml" line="44" />
            <source>Ожидается синхронизация для доступа к этой функции. Это займёт не больше минуты.</source>
            <translation>Ожидается синхронизация для доступа к этой функции. Это займёт не больше минуты.</translation>
        </message>
        <message>
            <location filename="../qml/components/IPList.qml" line="113" />
            <source>Please wait...</source>
            <translation>Please wait...</translation>
        </message>
    </context>
    <context>
        <name>ImageWithText</name>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="17" />
            <source>Secure connection</source>
            <translation>Secure connection</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="18" />
            <source>Blocked content is fully available</source>
            <translation>Blocked content is fully available</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="19" />
            <source>Fast internet connection</source>
            <translation>Fast internet connection</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="20" />
            <source>Just connect to uncensored and secure internet</source>
            <translation>Just connect to uncensored and secure internet</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="21" />
            <source>Enter the mail to which you want to recover the code</source>
            <translation>Enter the mail to which you want to recover the code</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="22" />
            <source>Your connection is completely anonymous and secure</source>
            <translation>Your connection is completely anonymous and secure</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="23" />
            <source>Enter the code in the field below to activate it</source>
            <translation>Enter the code in the field below to activate it</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="24" />
            <source>Create a secure connection to the VPN server</source>
            <translation>Create a secure connection to the VPN server</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="25" />
            <source>Enter the code in the box below to regain access</source>
            <translation>Enter the code in the box below to regain access</translation>
        </message>
    </context>
    <context>
        <name>InfoText</name>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="13" />
            <source>We do not store or share your online history with anyone</source>
            <translation>We do not store or share your online history with anyone</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="14" />
            <source>You have full access to all information that is not available     in your country</source>
            <translation>You have full access to all information that is not available     in your country</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="15" />
            <source>Using a VPN has virtually no effect on speed of your network</source>
            <translation>Using a VPN has virtually no effect on speed of your network</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="16" />
            <source>Using the application is absolutely safe and anonymous</source>
            <translation>Using the application is absolutely safe and anonymous</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="17" />
            <source>If you haven’t received or don’t remember your access code, try to     &lt;a href="restore"&gt;restore&lt;/a&gt; it</source>
            <translation>If you haven’t received or don’t remember your access code, try to     &lt;a href="restore"&gt;restore&lt;/a&gt; it</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="18" />
            <source>Enter your mail or contact support for assistance with a code</source>
            <translation>Enter your mail or contact support for assistance with a code</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="19" />
            <source>Choose a tariff convenient for you, or enter the code if you     already have one</source>
            <translation>Choose a tariff convenient for you, or enter the code if you     already have one</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="20" />
            <source>Choose a tariff convenient for you</source>
            <translation>Choose a tariff convenient for you</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="21" />
            <source>If you did not receive or do not have your recovery code - try to recover it again.</source>
            <translation>If you did not receive or do not have your recovery code - try to recover it again.</translation>
        </message>
    </context>
    <context>
        <name>Input</name>
        <message>
            <location filename="../qml/components/prefooters/Input.qml" line="19" />
            <source>Enter code</source>
            <translation>Enter code</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/Input.qml" line="19" />
            <source>Enter e-mail</source>
            <translation>Enter e-mail</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/Input.qml" line="19" />
            <source>Search</source>
            <translation>Search</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/Input.qml" line="19" />
            <source>Enter your message</source>
            <translation>Enter your message</translation>
        </message>
    </context>
    <context>
        <name>LoadingError</name>
        <message>
            <location filename="../qml/LoadingError.qml" line="7" />
            <source>Warning!
The server list could not be loaded. Check your internet connection or proxy settings; the list is loaded again as soon as the connection works.</source>
            <translation>Warning!
The server list could not be loaded. Check your internet connection or proxy settings; the list is loaded again as soon as the connection works.</translation>
        </message>
    </context>
    <context>
        <name>MainError</name>
        <message>
            <location filename="../qml/MainError.qml" line="10" />
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <location filename="../qml/MainError.qml" line="11" />
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
    </context>
    <context>
        <name>OptimalServer</name>
        <message numerus="yes">
            <source>%n server(s)</source>
            <translation>
                <numerusform>%n server(s)</numerusform>
                <numerusform>%n server(s)</numerusform>
                <numerusform>%n server(s)</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>Params</name>
        <message>
            <location filename="../qml/components/Params.qml" line="23" />
            <source>Unknown</source>
            <translation>Unknown</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="24" />
            <source>mb</source>
            <translation>mb</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="28" />
            <source>not available</source>
            <translation>not available</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="30" />
            <source>Check in progress...</source>
            <translation>Check in progress...</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="57" />
            <source>Connect the application in order to see information about your connection here</source>
            <translation>Connect the application in order to see information about your connection here</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="68" />
            <source>Uptime</source>
            <translation>Uptime</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="69" />
            <source>Country</source>
            <translation>Country</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="70" />
            <source>City</source>
            <translation>City</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="71" />
            <source>Sended</source>
            <translation>Sended</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="72" />
            <source>Received</source>
            <translation>Received</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="73" />
            <source>IP-address</source>
            <translation>IP-address</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="129" />
            <source>Remove from favourites</source>
            <translation>Remove from favourites</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="129" />
            <source>Save in favorites</source>
            <translation>Save in favorites</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="130" />
            <source>Copy IP-address</source>
            <translation>Copy IP-address</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="130" />
            <source>Check IP-address</source>
            <translation>Check IP-address</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="130" />
            <source>Select IP-address</source>
            <translation>Select IP-address</translation>
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="163" />
            <source>IP address was copied to clipboard</source>
            <translation>IP address was copied to clipboard</translation>
        </message>
    </context>
    <context>
        <name>PaymentRate</name>
        <message numerus="yes">
            <source>per %n year(s)</source>
            <translation>
                <numerusform>per %n year(s)</numerusform>
                <numerusform>per %n year(s)</numerusform>
                <numerusform>per %n year(s)</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>per %n mounth(s)</source>
            <translation>
                <numerusform>per %n mounth(s)</numerusform>
                <numerusform>per %n mounth(s)</numerusform>
                <numerusform>per %n mounth(s)</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>ProgressAlertDialog</name>
        <message>
            <location filename="../qml/pages/settings/popups/ProgressAlertDialog.qml" line="56" />
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
    </context>
    <context>
        <name>SelectedServer</name>
        <message>
            <location filename="../qml/components/prefooters/SelectedServer.qml" line="19" />
            <source>Optimal</source>
            <translation>Optimal</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/SelectedServer.qml" line="36" />
            <source>Server:</source>
            <translation>Server:</translation>
        </message>
    </context>
    <context>
        <name>SettingsStatusInfo</name>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="20" />
            <source>not available</source>
            <translation>not available</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="22" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="23" />
            <source>Check in progress...</source>
            <translation>Check in progress...</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="23" />
            <source>%1: %2</source>
            <translation>%1: %2</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="33" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="35" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="37" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="40" />
            <source>Remain</source>
            <translation>Remain</translation>
        </message>
        <message numerus="yes">
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="33" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="35" />
            <source>%n day(s)</source>
            <translation>
                <numerusform>%n day(s)</numerusform>
                <numerusform>%n day(s)</numerusform>
                <numerusform>%n day(s)</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="33" />
            <source>and</source>
            <translation>and</translation>
        </message>
        <message numerus="yes">
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="33" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="37" />
            <source>%n hour(s)</source>
            <translation>
                <numerusform>%n hour(s)</numerusform>
                <numerusform>%n hour(s)</numerusform>
                <numerusform>%n hour(s)</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="40" />
            <source>%n minute(s)</source>
            <translation>
                <numerusform>%n minute(s)</numerusform>
                <numerusform>%n minute(s)</numerusform>
                <numerusform>%n minute(s)</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="44" />
            <source>expired</source>
            <translation>expired</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="46" />
            <source>activation code is not entered</source>
            <translation>activation code is not entered</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="48" />
            <source>not activated</source>
            <translation>not activated</translation>
        </message>
    </context>
    <context>
        <name>Sort</name>
        <message>
            <location filename="../qml/components/prefooters/Sort.qml" line="9" />
            <source>by name</source>
            <translation>by name</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/Sort.qml" line="9" />
            <source>ping</source>
            <translation>ping</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/Sort.qml" line="30" />
            <source>Sort</source>
            <translation>Sort</translation>
        </message>
    </context>
    <context>
        <name>TimeOfConnected</name>
        <message>
            <location filename="../qml/components/TimeOfConnected.qml" line="10" />
            <source>VPN not connected</source>
            <translation>VPN not connected</translation>
        </message>
    </context>
    <context>
        <name>ZTVTextInput</name>
        <message>
            <location filename="../qml/parts/ZTVTextInput.qml" line="37" />
            <source>Copy</source>
            <translation>Copy</translation>
        </message>
        <message>
            <location filename="../qml/parts/ZTVTextInput.qml" line="46" />
            <source>Paste</source>
            <translation>Paste</translation>
        </message>
    </context>
    <context>
        <name>main</name>
        <message>
            <location filename="../qml/main.qml" line="102" />
            <source>Code %1 is expired</source>
            <translation>Code %1 is expired</translation>
        </message>
        <message>
            <location filename="../qml/main.qml" line="103" />
            <source>Code is expired, renew it or buy new one</source>
            <translation>Code is expired, renew it or buy new one</translation>
        </message>
        <message>
            <location filename="../qml/main.qml" line="104" />
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <location filename="../qml/main.qml" line="120" />
            <source>Connected</source>
            <translation>Connected</translation>
        </message>
    </context>
    <context>
        <name>mainErrorWindow619</name>
        <message>
            <location filename="../qml/mainErrorWindow619.qml" line="6" />
            <source>Warning!
The connection was interrupted by the remote computer, or something is preventing the connection on the local computer, such as running applications, antivirus programs, Windows Defender, network problems/conflicts.
Switch to Auto mode?</source>
            <translation>Warning!
The connection was interrupted by the remote computer, or something is preventing the connection on the local computer, such as running applications, antivirus programs, Windows Defender, network problems/conflicts.
Switch to Auto mode?</translation>
        </message>
    </context>
    <context>
        <name>mainErrorWindow628</name>
        <message>
            <location filename="../qml/mainErrorWindow628.qml" line="6" />
            <source>Warning!
The connection was interrupted by the remote computer, or something on the 
local computer is preventing the connection, such as running applications, firewalls, network problems/conflicts. If the applications are running in a virtual machine, 
look at the network settings. L2TP/PPTP may not work with NAT technology.
Switch to Auto?</source>
            <translation>Warning!
The connection was interrupted by the remote computer, or something on the 
local computer is preventing the connection, such as running applications, firewalls, network problems/conflicts. If the applications are running in a virtual machine, 
look at the network settings. L2TP/PPTP may not work with NAT technology.
Switch to Auto?</translation>
        </message>
    </context>
    <context>
        <name>mainErrorWindow789</name>
        <message>
            <location filename="../qml/mainErrorWindow789.qml" line="6" />
            <source>Warning!
L2TP connection error has been fixed. Please restart your computer for the changes to take effect.
Switch to Auto?</source>
            <translation>Warning!
L2TP connection error has been fixed. Please restart your computer for the changes to take effect.
Switch to Auto?</translation>
        </message>
    </context>
    <context>
        <name>mainErrorWindow809</name>
        <message>
            <location filename="../qml/mainErrorWindow809.qml" line="6" />
            <source>Warning!
L2TP connection failed. There may be a problem sending data to the server.
Switch to Auto mode?</source>
            <translation>Warning!
L2TP connection failed. There may be a problem sending data to the server.
Switch to Auto mode?</translation>
        </message>
    </context>
</TS>
