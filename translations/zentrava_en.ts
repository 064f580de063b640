<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
    <context>
        <name>Autostart</name>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="20" />
            <source>Run at startup</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="21" />
            <source>The application starts when the device is turned on</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="28" />
            <source>Connect at application startup</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="29" />
            <source>Connect to last used server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="42" />
            <source>Minimize after connecting</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="43" />
            <source>Do not show the screen of the running application</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="49" />
            <source>Server select: </source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="50" />
            <source>optimal</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="51" />
            <source>The server to which the application will connect automatically</source>
            <translation type="unfinished" />
        </message>
    </context>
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
        <name>BlockedServerDialog</name>
        <message>
            <location filename="../qml/pages/settings/popups/BlockedServerDialog.qml" line="7" />
            <source>Attention</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/BlockedServerDialog.qml" line="8" />
            <source>The servers in Russia are added at the request of a client. Please contact our technical support to file a request.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/BlockedServerDialog.qml" line="9" />
            <source>Close</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/BlockedServerDialog.qml" line="10" />
            <source>Contact support</source>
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
        <name>CodeDialog</name>
        <message numerus="yes">
            <location filename="../qml/pages/settings/popups/CodeDialog.qml" line="13" />
            <source>%n day(s)</source>
            <translation>
                <numerusform>%n day</numerusform>
                <numerusform>%n days</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/CodeDialog.qml" line="23" />
            <source>Don't do anything</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>CodesPage</name>
        <message numerus="yes">
            <location filename="../qml/pages/settings/CodesPage.qml" line="23" />
            <source>%n day(s)</source>
            <translation>
                <numerusform>%n day</numerusform>
                <numerusform>%n days</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <location filename="../qml/pages/settings/CodesPage.qml" line="25" />
            <source>%n hour(s)</source>
            <translation>
                <numerusform>%n hour</numerusform>
                <numerusform>%n hours</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="26" />
            <source>and</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="42" />
            <source>Status: </source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="43" />
            <source>expired</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="43" />
            <source>activated</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="47" />
            <source>Remain:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="48" />
            <source>Connected devices:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="49" />
            <source>Current code:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="81" />
            <source>Code was copied to clipboard</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="91" />
            <source>Buy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="92" />
            <source>Choose a suitable rate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="96" />
            <source>Connection problem. Please try again later.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="103" />
            <source>Enter code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="104" />
            <source>Enter the code to activate or restore access</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="114" />
            <source>Restore</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="115" />
            <source>Order access recovery code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="120" />
            <source>Purchase history</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="121" />
            <source>View all codes available on this device</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="126" />
            <source>Logout</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="127" />
            <source>Disconnect code from this device</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="135" />
            <source>Warning</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="136" />
            <source>You already logged in. Do you want to log in with another code?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="137" />
            <source>Yes</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="138" />
            <source>No</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="149" />
            <source>Attention</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="150" />
            <source>Logging off will reset your activation code for this device and you will have to enter it again</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="151" />
            <source>Yes, I understand what I'm doing</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="152" />
            <source>No, I will not change anything</source>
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
            <location filename="../qml/parts/CountriesDelegate.qml" line="47" />
            <source>%n server(s)</source>
            <translation>
                <numerusform>%n server</numerusform>
                <numerusform>%n servers</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>CountriesList</name>
        <message>
            <location filename="../qml/components/contents/CountriesList.qml" line="33" />
            <source>Automatically</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/contents/CountriesList.qml" line="34" />
            <source>Selection of the optimal server with better performance</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/contents/CountriesList.qml" line="44" />
            <source>Manually</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/contents/CountriesList.qml" line="45" />
            <source>Choosing a server with the necessary parameters from the list</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/components/contents/CountriesList.qml" line="60" />
            <source>Loading servers data...</source>
            <translation type="unfinished" />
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
        <message>
            <location filename="../qml/pages/settings/popups/DialogCodeSelect.qml" line="9" />
            <source>Select code %1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogCodeSelect.qml" line="9" />
            <source>Code %1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogCodeSelect.qml" line="11" />
            <source>Code from %1 to %2 has not yet been activated. You can activate it now and start using the application or do it later.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogCodeSelect.qml" line="13" />
            <source>The validity period of the code from %1 for %2 has expired. You can buy a new code to use the secure internet</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogCodeSelect.qml" line="14" />
            <source>Code from %1 for %2. Use it?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogCodeSelect.qml" line="15" />
            <source>Activate now</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogCodeSelect.qml" line="15" />
            <source>Buy new code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogCodeSelect.qml" line="15" />
            <source>Use this code</source>
            <translation type="unfinished" />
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
        <message>
            <location filename="../qml/pages/settings/popups/DialogRestoreCode.qml" line="10" />
            <source>Restore successful</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRestoreCode.qml" line="11" />
            <source>You have not used code from %1 to %2. Use it?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRestoreCode.qml" line="12" />
            <source>You have no codes to use. You can buy new code to use safe network.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRestoreCode.qml" line="13" />
            <source>You have active code from %1 for %2. Use it?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRestoreCode.qml" line="14" />
            <source>You can see all you purchase at history.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRestoreCode.qml" line="15" />
            <source>Activate now</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRestoreCode.qml" line="15" />
            <source>Buy new code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRestoreCode.qml" line="16" />
            <source>Use it</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRestoreCode.qml" line="16" />
            <source>Go to history</source>
            <translation type="unfinished" />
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
        <name>DownServerDialog</name>
        <message>
            <location filename="../qml/pages/settings/popups/DownServerDialog.qml" line="10" />
            <source>Attention</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DownServerDialog.qml" line="11" />
            <source>Server is temporarily unaccess, but you can try connect to it</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DownServerDialog.qml" line="12" />
            <source>TRY CONNECT</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DownServerDialog.qml" line="13" />
            <source>CANCEL</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>EnterRestoreCode</name>
        <message>
            <location filename="../qml/pages/EnterRestoreCode.qml" line="92" />
            <source>Incorrect verification code</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Extra</name>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="18" />
            <location filename="../qml/pages/settings/Extra.qml" line="239" />
            <source>Auto</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="18" />
            <source>OpenVPN(TCP)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="18" />
            <source>OpenVPN(UDP)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="18" />
            <location filename="../qml/pages/settings/Extra.qml" line="239" />
            <source>L2TP</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="18" />
            <location filename="../qml/pages/settings/Extra.qml" line="239" />
            <source>PPTP</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="19" />
            <source>AES-256-CBC (most secure)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="19" />
            <source>AES-128-CBC (faster)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="19" />
            <source>BF-CBC (old, not recommended)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="20" />
            <source>With connected VPN</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="20" />
            <source>During application launch</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="20" />
            <source>Never</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="27" />
            <source>Correct</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="51" />
            <source>DNS Server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="61" />
            <location filename="../qml/pages/settings/Extra.qml" line="159" />
            <source>Connection type</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="68" />
            <location filename="../qml/pages/settings/Extra.qml" line="167" />
            <source>Encryption</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="80" />
            <source>Chameleon</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="81" />
            <source>Encrypts headers at the time of connection of OpenVPN, allowing to bypass attempts to block this protocol</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="87" />
            <location filename="../qml/pages/settings/Extra.qml" line="179" />
            <source>Kill-Switch</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="98" />
            <source>Block IPv6</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="99" />
            <source>Prevents IPv6 connection bypassing VPN</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="105" />
            <source>Proxy settings</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="106" />
            <source>Use this setting if the application cannot access the Internet</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="111" />
            <source>Optimal server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="112" />
            <source>If you need some servers being excluded from optimal server list</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="117" />
            <source>Servers speed test</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="118" />
            <source>Running a server speed test can take a long time</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="124" />
            <source>Change password PPTP/L2TP</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="141" />
            <source>DNS server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="142" />
            <source>Enter ip address of DNS server, which suits your requirements</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="143" />
            <source>Accept</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="160" />
            <source>The OpenVPN protocol has a degree of reliability. Try both to choose the best option for yourself</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="168" />
            <source>Ecryption protocol which use to secure openVPN connection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="180" />
            <source>Enables kill-switch that kills Internet connection when VPN connection is off until VPN will establish connection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Extra.qml" line="239" />
            <source>OpenVPN</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>FirstPage</name>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="16" />
            <source>My codes</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="17" />
            <source>View, restore, buy application activation code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="22" />
            <source>Autostart</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="23" />
            <source>Application autorun settings</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="28" />
            <source>Extra</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="29" />
            <source>Encryption, DNS, connection type, proxy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="35" />
            <source>Default settings</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="36" />
            <source>Set all settings to defaults</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="42" />
            <source>Support</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="43" />
            <source>Help, connection log, write in support, terms of use</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="48" />
            <source>Share application</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="49" />
            <source>Send application link</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="52" />
            <source>Application link is copied to clipboard</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="57" />
            <source>Close application</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="58" />
            <source>Shut down the application</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="65" />
            <location filename="../qml/pages/settings/FirstPage.qml" line="79" />
            <source>Attention</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="66" />
            <source>All your settings will be removed and set to defaults.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="67" />
            <location filename="../qml/pages/settings/FirstPage.qml" line="81" />
            <source>Yes, I understand what I'm doing</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="68" />
            <location filename="../qml/pages/settings/FirstPage.qml" line="82" />
            <source>No, I will not change anything</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="80" />
            <source>If you close the application, your internet will become unsafe</source>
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
        <name>Logs</name>
        <message>
            <location filename="../qml/pages/Logs.qml" line="17" />
            <source>Application log</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/Logs.qml" line="17" />
            <source>Connection log</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/Logs.qml" line="22" />
            <source>Empty</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/Logs.qml" line="32" />
            <source>Cleared</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/Logs.qml" line="38" />
            <source>was copied to clipboard</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/Logs.qml" line="52" />
            <source>was exported to file</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/Logs.qml" line="105" />
            <source>Copy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/Logs.qml" line="151" />
            <source>Text file (*.txt)</source>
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
        <message>
            <location filename="../qml/pages/settings/OptimalServer.qml" line="38" />
            <source>Show optimal server on status bar</source>
            <translation type="unfinished" />
        </message>
        <message numerus="yes">
            <location filename="../qml/pages/settings/OptimalServer.qml" line="109" />
            <source>%n server(s)</source>
            <translation>
                <numerusform>%n server</numerusform>
                <numerusform>%n servers</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/OptimalServer.qml" line="187" />
            <source>Deselect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/OptimalServer.qml" line="187" />
            <source>Select all</source>
            <translation type="unfinished" />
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
        <name>PaymentHistory</name>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="103" />
            <source>Code was copied to clipboard</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="114" />
            <source>Status:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="115" />
            <source>activated</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="115" />
            <source>not activated</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="115" />
            <source>expired</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="125" />
            <source>Expired date:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="126" />
            <source>Remain:</source>
            <translation type="unfinished" />
        </message>
        <message numerus="yes">
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="127" />
            <source>%n day(s)</source>
            <translation>
                <numerusform>%n day</numerusform>
                <numerusform>%n days</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="140" />
            <source>You can upload your purchase history</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="141" />
            <source>Enter the mail to which you need to send you the code to download the story</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="142" />
            <source>If you did not receive or do not have your recovery code - try to recover it again.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="246" />
            <source>Network error happen. Check your connection or try again later.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="247" />
            <source>Incorrect verification code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/PaymentHistory.qml" line="250" />
            <source>Restore code not valid, please try again</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>PaymentRate</name>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="21" />
            <source>Free</source>
            <translation type="unfinished" />
        </message>
        <message numerus="yes">
            <location filename="../qml/parts/PaymentRate.qml" line="26" />
            <source>per %n year(s)</source>
            <translation>
                <numerusform>per %n year</numerusform>
                <numerusform>per %n years</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <location filename="../qml/parts/PaymentRate.qml" line="28" />
            <source>per %n mounth(s)</source>
            <translation>
                <numerusform>per %n month</numerusform>
                <numerusform>per %n months</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="29" />
            <source>per mounth</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="33" />
            <source> per year</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="74" />
            <source>1 day</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="125" />
            <source>You have time to think</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="139" />
            <source>Buy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="139" />
            <source>Try</source>
            <translation type="unfinished" />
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
        <name>ProxySettings</name>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="23" />
            <source>Enable proxy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="24" />
            <source>The proxy is used only for access to the API, this will not affect the VPN connection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="32" />
            <source>Enable proxy for OpenVPN connection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="33" />
            <source>Enables proxy for OpenVPN connection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="40" />
            <location filename="../qml/pages/settings/ProxySettings.qml" line="101" />
            <source>Proxy type</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="51" />
            <location filename="../qml/pages/settings/ProxySettings.qml" line="113" />
            <source>Proxy host</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="59" />
            <source>Port</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="68" />
            <source>Authorization</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="75" />
            <location filename="../qml/pages/settings/ProxySettings.qml" line="143" />
            <source>Login</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="83" />
            <location filename="../qml/pages/settings/ProxySettings.qml" line="157" />
            <source>Password</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="90" />
            <source>Check proxy server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="91" />
            <source>Valid</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="91" />
            <source>Not valid</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="102" />
            <source>Choose proxy type of server which one you want to connect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="114" />
            <source>Enter host address of proxy server which you want to connect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="115" />
            <location filename="../qml/pages/settings/ProxySettings.qml" line="130" />
            <location filename="../qml/pages/settings/ProxySettings.qml" line="144" />
            <location filename="../qml/pages/settings/ProxySettings.qml" line="158" />
            <source>Accept</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="128" />
            <source>Proxy port</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="129" />
            <source>Enter port of proxy server which you want to connect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="178" />
            <source>Server is not found</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="195" />
            <source>Proxy host is incorrect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="196" />
            <source>Proxy password is incorrect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="197" />
            <source>Proxy username is incorrect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/ProxySettings.qml" line="198" />
            <source>Proxy server is not working</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>RestoreCode</name>
        <message>
            <location filename="../qml/pages/RestoreCode.qml" line="23" />
            <location filename="../qml/pages/RestoreCode.qml" line="81" />
            <source>E-mail is entered wrong! Try again</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/RestoreCode.qml" line="83" />
            <location filename="../qml/pages/RestoreCode.qml" line="89" />
            <source>Connection problem. Please try again later.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>SelectPayment</name>
        <message>
            <location filename="../qml/pages/SelectPayment.qml" line="62" />
            <source>There was trouble trying to redirect on app page</source>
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
        <name>ServerDelegate</name>
        <message>
            <location filename="../qml/parts/ServerDelegate.qml" line="66" />
            <source>Ping in progress...</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/parts/ServerDelegate.qml" line="67" />
            <source>average - %1ms, min - %2ms, max - %3ms</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>ServerDelegateSpeedtest</name>
        <message>
            <location filename="../qml/parts/ServerDelegateSpeedtest.qml" line="59" />
            <source>average - %1ms, min - %2ms, max - %3ms</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>SettingsEnterCode</name>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="127" />
            <source>Code expired. Please enter active code.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="129" />
            <source>Invalid code. Please check your code and try again.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="130" />
            <source>You already logged in with this code.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="133" />
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="160" />
            <source>Input blocked. Try again after 5 minutes.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="135" />
            <source>Connection problem. Please try again later.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="142" />
            <source>Code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="143" />
            <source>The validity period of the code has expired. You can buy a new code to use the secure internet</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="144" />
            <source>Buy new code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="145" />
            <source>Do nothing</source>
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
        <name>Speedtest</name>
        <message>
            <location filename="../qml/pages/Speedtest.qml" line="53" />
            <source>Test</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/Speedtest.qml" line="54" />
            <source>After last test network was changed, continue or start test again?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/Speedtest.qml" line="55" />
            <source>Continue test</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/Speedtest.qml" line="56" />
            <source>Start again</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Support</name>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="13" />
            <source>Ask question</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="14" />
            <source>Write to us in support</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="19" />
            <source>Help</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="20" />
            <source>Answers to frequently asked questions</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="25" />
            <source>Logs</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="26" />
            <source>Application log</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="31" />
            <source>Terms of Use</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="32" />
            <source>User agreement and terms of use of the application</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>SystemTray</name>
        <message>
            <location filename="../app/shell/systemtray.cpp" line="12" />
            <location filename="../app/shell/systemtray.cpp" line="111" />
            <source>Connect</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../app/shell/systemtray.cpp" line="13" />
            <source>Settings</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../app/shell/systemtray.cpp" line="14" />
            <source>Exit</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../app/shell/systemtray.cpp" line="67" />
            <source>Show</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../app/shell/systemtray.cpp" line="67" />
            <source>Hide</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../app/shell/systemtray.cpp" line="111" />
            <source>Disconnect</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>TestTcpServer</name>
        <message>
            <location filename="../app/shell/testtcpserver.cpp" line="45" />
            <source>Unable to start the server: %1.</source>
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
    <context>
        <name>mainErrorWindowFirewall</name>
        <message>
            <location filename="../qml/mainErrorWindowFirewall.qml" line="8" />
            <source>Warning!
The firewall could not be set up, so the kill switch and leak protection are not in force.</source>
            <translation type="unfinished" />
        </message>
    </context>
</TS>
