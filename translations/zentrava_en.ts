<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
    <context>
        <name>BackInfo</name>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="14" />
            <source>Enter code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="14" />
            <source>Recover code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="14" />
            <source>Select server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="14" />
            <source>Select rate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="15" />
            <source>Check order</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="15" />
            <source>Support</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="15" />
            <source>Chat with support</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="15" />
            <source>Settings</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="16" />
            <source>My codes</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="16" />
            <source>Payment history</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="16" />
            <source>Autostart</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="16" />
            <source>Extra</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="17" />
            <source>Proxy Settings</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="17" />
            <source>Logs</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="17" />
            <source>OpenVPN Logs</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="17" />
            <source>Speedtest</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="18" />
            <source>Check proxy server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="18" />
            <source>Optimal server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="18" />
            <source>Apps list</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="19" />
            <source>Connection parameters</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="19" />
            <source>Ip list</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>BigButton</name>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="17" />
            <source>Connect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="17" />
            <source>Activate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="17" />
            <source>Recover code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="18" />
            <source>I have code alredy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="18" />
            <source>Purchase</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="18" />
            <source>Order test code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="19" />
            <source>Connecting</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="19" />
            <source>Disconnect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="19" />
            <source>Reconnecting</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="20" />
            <source>Canсel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="20" />
            <source>Start test</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="20" />
            <source>Continue test</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="20" />
            <source>Stop test</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>ButtonToNext</name>
        <message>
            <location filename="../qml/components/prefooters/ButtonToNext.qml" line="11" />
            <source>I forgot the code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/ButtonToNext.qml" line="11" />
            <source>Contact support</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/ButtonToNext.qml" line="12" />
            <source>I have no code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/ButtonToNext.qml" line="12" />
            <source>Update purchase history</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>ConnectedTime</name>
        <message>
            <location filename="../qml/components/footers/ConnectedTime.qml" line="14" />
            <source>Optimal server</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>CountriesDelegate</name>
        <message numerus="yes">
            <source>%n server(s)</source>
            <translation>
                <numerusform>%n server</numerusform>
                <numerusform>%n servers</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>CrashWindow</name>
        <message>
            <location filename="../qml/CrashWindow.qml" line="4" />
            <source>App crashed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/CrashWindow.qml" line="6" />
            <source>Error Code: %1 Error Address: %2</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>DialogCodeSelect</name>
        <message numerus="yes">
            <source>%n day(s)</source>
            <translation>
                <numerusform>%n day</numerusform>
                <numerusform>%n days</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>DialogInput</name>
        <message>
            <location filename="../qml/pages/settings/popups/DialogInput.qml" line="14" />
            <source>OK</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogInput.qml" line="15" />
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>DialogRestoreCode</name>
        <message numerus="yes">
            <source>%n day(s)</source>
            <translation>
                <numerusform>%n day</numerusform>
                <numerusform>%n days</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>DialogRootPwd</name>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="8" />
            <source>Password is not correct. Please try again.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="9" />
            <source>Password is same</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="11" />
            <source>Password for L2TP/PPTP</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="12" />
            <source>Create password for L2TP/PPTP connection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="14" />
            <source>Enter</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="15" />
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>DialogYesNo</name>
        <message>
            <location filename="../qml/pages/settings/popups/DialogYesNo.qml" line="13" />
            <source>Yes</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogYesNo.qml" line="14" />
            <source>No</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>HalfButtons</name>
        <message>
            <location filename="../qml/components/footers/HalfButtons.qml" line="9" />
            <source>Skip</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/HalfButtons.qml" line="9" />
            <source>Back</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/HalfButtons.qml" line="10" />
            <source>Next</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/footers/HalfButtons.qml" line="10" />
            <source>Start</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>IPList</name>
        <message>
            <location filename="../qml/components/IPList.qml" line="44" />
            <source>Ожидается синхронизация для доступа к этой функции. Это займёт не больше минуты.</source>
            <translation>Synchronization is required to access this function. It will take no more than a minute.</translation>
        </message>
        <message>
            <location filename="../qml/components/IPList.qml" line="113" />
            <source>Please wait...</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>ImageWithText</name>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="17" />
            <source>Secure connection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="18" />
            <source>Blocked content is fully available</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="19" />
            <source>Fast internet connection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="20" />
            <source>Just connect to uncensored and secure internet</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="21" />
            <source>Enter the mail to which you want to recover the code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="22" />
            <source>Your connection is completely anonymous and secure</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="23" />
            <source>Enter the code in the field below to activate it</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="24" />
            <source>Create a secure connection to the VPN server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="25" />
            <source>Enter the code in the box below to regain access</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>InfoText</name>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="13" />
            <source>We do not store or share your online history with anyone</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="14" />
            <source>You have full access to all information that is not available     in your country</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="15" />
            <source>Using a VPN has virtually no effect on speed of your network</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="16" />
            <source>Using the application is absolutely safe and anonymous</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="17" />
            <source>If you haven’t received or don’t remember your access code, try to     &lt;a href="restore"&gt;restore&lt;/a&gt; it</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="18" />
            <source>Enter your mail or contact support for assistance with a code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="19" />
            <source>Choose a tariff convenient for you, or enter the code if you     already have one</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="20" />
            <source>Choose a tariff convenient for you</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="21" />
            <source>If you did not receive or do not have your recovery code - try to recover it again.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Input</name>
        <message>
            <location filename="../qml/components/prefooters/Input.qml" line="19" />
            <source>Enter code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/Input.qml" line="19" />
            <source>Enter e-mail</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/Input.qml" line="19" />
            <source>Search</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/Input.qml" line="19" />
            <source>Enter your message</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>LoadingError</name>
        <message>
            <location filename="../qml/LoadingError.qml" line="7" />
            <source>Warning!
The server list could not be loaded. Check your internet connection or proxy settings; the list is loaded again as soon as the connection works.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>MainError</name>
        <message>
            <location filename="../qml/MainError.qml" line="10" />
            <source>OK</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/MainError.qml" line="11" />
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>OptimalServer</name>
        <message numerus="yes">
            <source>%n server(s)</source>
            <translation>
                <numerusform>%n server</numerusform>
                <numerusform>%n servers</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>Params</name>
        <message>
            <location filename="../qml/components/Params.qml" line="23" />
            <source>Unknown</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="24" />
            <source>mb</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="28" />
            <source>not available</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="30" />
            <source>Check in progress...</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="57" />
            <source>Connect the application in order to see information about your connection here</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="68" />
            <source>Uptime</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="69" />
            <source>Country</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="70" />
            <source>City</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="71" />
            <source>Sended</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="72" />
            <source>Received</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="73" />
            <source>IP-address</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="129" />
            <source>Remove from favourites</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="129" />
            <source>Save in favorites</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="130" />
            <source>Copy IP-address</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="130" />
            <source>Check IP-address</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="130" />
            <source>Select IP-address</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/Params.qml" line="163" />
            <source>IP address was copied to clipboard</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>PaymentRate</name>
        <message numerus="yes">
            <source>per %n year(s)</source>
            <translation>
                <numerusform>per %n year</numerusform>
                <numerusform>per %n years</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>per %n mounth(s)</source>
            <translation>
                <numerusform>per %n month</numerusform>
                <numerusform>per %n months</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>ProgressAlertDialog</name>
        <message>
            <location filename="../qml/pages/settings/popups/ProgressAlertDialog.qml" line="56" />
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>SelectedServer</name>
        <message>
            <location filename="../qml/components/prefooters/SelectedServer.qml" line="19" />
            <source>Optimal</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/SelectedServer.qml" line="36" />
            <source>Server:</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>SettingsStatusInfo</name>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="20" />
            <source>not available</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="22" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="23" />
            <source>Check in progress...</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="23" />
            <source>%1: %2</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="33" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="35" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="37" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="40" />
            <source>Remain</source>
            <translation type="unfinished" />
        </message>
        <message numerus="yes">
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="33" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="35" />
            <source>%n day(s)</source>
            <translation>
                <numerusform>%n day</numerusform>
                <numerusform>%n days</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="33" />
            <source>and</source>
            <translation type="unfinished" />
        </message>
        <message numerus="yes">
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="33" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="37" />
            <source>%n hour(s)</source>
            <translation>
                <numerusform>%n hour</numerusform>
                <numerusform>%n hours</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="40" />
            <source>%n minute(s)</source>
            <translation>
                <numerusform>%n minute</numerusform>
                <numerusform>%n minutes</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="44" />
            <source>expired</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="46" />
            <source>activation code is not entered</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="48" />
            <source>not activated</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Sort</name>
        <message>
            <location filename="../qml/components/prefooters/Sort.qml" line="9" />
            <source>by name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/Sort.qml" line="9" />
            <source>ping</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/prefooters/Sort.qml" line="30" />
            <source>Sort</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>TimeOfConnected</name>
        <message>
            <location filename="../qml/components/TimeOfConnected.qml" line="10" />
            <source>VPN not connected</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>ZTVTextInput</name>
        <message>
            <location filename="../qml/parts/ZTVTextInput.qml" line="37" />
            <source>Copy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/parts/ZTVTextInput.qml" line="46" />
            <source>Paste</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>main</name>
        <message>
            <location filename="../qml/main.qml" line="102" />
            <source>Code %1 is expired</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/main.qml" line="103" />
            <source>Code is expired, renew it or buy new one</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/main.qml" line="104" />
            <source>OK</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/main.qml" line="120" />
            <source>Connected</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>mainErrorWindow619</name>
        <message>
            <location filename="../qml/mainErrorWindow619.qml" line="6" />
            <source>Warning!
The connection was interrupted by the remote computer, or something is preventing the connection on the local computer, such as running applications, antivirus programs, Windows Defender, network problems/conflicts.
Switch to Auto mode?</source>
            <translation type="unfinished" />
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
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>mainErrorWindow789</name>
        <message>
            <location filename="../qml/mainErrorWindow789.qml" line="6" />
            <source>Warning!
L2TP connection error has been fixed. Please restart your computer for the changes to take effect.
Switch to Auto?</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>mainErrorWindow809</name>
        <message>
            <location filename="../qml/mainErrorWindow809.qml" line="6" />
            <source>Warning!
L2TP connection failed. There may be a problem sending data to the server.
Switch to Auto mode?</source>
            <translation type="unfinished" />
        </message>
    </context>
</TS>
