<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
    <context>
        <name>Autostart</name>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="20" />
            <source>Run at startup</source>
            <translation>Запуск при старте системы</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="21" />
            <source>The application starts when the device is turned on</source>
            <translation>Приложение запускается при включении устройства</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="28" />
            <source>Connect at application startup</source>
            <translation>Подключаться при запуске</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="29" />
            <source>Connect to last used server</source>
            <translation>Подключаться к последнему серверу</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="42" />
            <source>Minimize after connecting</source>
            <translation>Сворачивать после подключения</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="43" />
            <source>Do not show the screen of the running application</source>
            <translation>Не показывать окно запущенного приложения</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="49" />
            <source>Server select: </source>
            <translation>Сервер: </translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="50" />
            <source>optimal</source>
            <translation>оптимальный</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Autostart.qml" line="51" />
            <source>The server to which the application will connect automatically</source>
            <translation>Сервер, к которому приложение подключится автоматически</translation>
        </message>
    </context>
    <context>
        <name>BackInfo</name>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="14" />
            <source>Enter code</source>
            <translation>Ввести код</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="14" />
            <source>Recover code</source>
            <translation>Восстановить код</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="14" />
            <source>Select server</source>
            <translation>Выбор сервера</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="14" />
            <source>Select rate</source>
            <translation>Выбор тарифа</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="15" />
            <source>Check order</source>
            <translation>Проверка заказа</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="15" />
            <source>Support</source>
            <translation>Поддержка</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="15" />
            <source>Chat with support</source>
            <translation>Чат с поддержкой</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="15" />
            <source>Settings</source>
            <translation>Настройки</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="16" />
            <source>My codes</source>
            <translation>Мои коды</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="16" />
            <source>Payment history</source>
            <translation>История покупок</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="16" />
            <source>Autostart</source>
            <translation>Автозапуск</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="16" />
            <source>Extra</source>
            <translation>Дополнительно</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="17" />
            <source>Proxy Settings</source>
            <translation>Настройки прокси</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="17" />
            <source>Logs</source>
            <translation>Журнал</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="17" />
            <source>OpenVPN Logs</source>
            <translation>Журнал OpenVPN</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="17" />
            <source>Speedtest</source>
            <translation>Тест скорости</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="18" />
            <source>Check proxy server</source>
            <translation>Проверка прокси</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="18" />
            <source>Optimal server</source>
            <translation>Оптимальный сервер</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="18" />
            <source>Apps list</source>
            <translation>Список приложений</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="19" />
            <source>Connection parameters</source>
            <translation>Параметры подключения</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/BackInfo.qml" line="19" />
            <source>Ip list</source>
            <translation>Список IP</translation>
        </message>
    </context>
    <context>
        <name>BigButton</name>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="17" />
            <source>Connect</source>
            <translation>Подключить</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="17" />
            <source>Activate</source>
            <translation>Активировать</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="17" />
            <source>Recover code</source>
            <translation>Восстановить код</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="18" />
            <source>I have code alredy</source>
            <translation>У меня уже есть код</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="18" />
            <source>Purchase</source>
            <translation>Купить</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="18" />
            <source>Order test code</source>
            <translation>Получить тестовый код</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="19" />
            <source>Connecting</source>
            <translation>Подключение</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="19" />
            <source>Disconnect</source>
            <translation>Отключить</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="19" />
            <source>Reconnecting</source>
            <translation>Переподключение</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="20" />
            <source>Canсel</source>
            <translation>Отмена</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="20" />
            <source>Start test</source>
            <translation>Начать тест</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="20" />
            <source>Continue test</source>
            <translation>Продолжить тест</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/BigButton.qml" line="20" />
            <source>Stop test</source>
            <translation>Остановить тест</translation>
        </message>
    </context>
    <context>
        <name>BlockedServerDialog</name>
        <message>
            <location filename="../qml/pages/settings/popups/BlockedServerDialog.qml" line="7" />
            <source>Attention</source>
            <translation>Внимание</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/BlockedServerDialog.qml" line="8" />
            <source>The servers in Russia are added at the request of a client. Please contact our technical support to file a request.</source>
            <translation>Серверы в России добавляются по запросу клиента. Чтобы оставить заявку, обратитесь в нашу техническую поддержку.</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/BlockedServerDialog.qml" line="9" />
            <source>Close</source>
            <translation>Закрыть</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/BlockedServerDialog.qml" line="10" />
            <source>Contact support</source>
            <translation>Написать в поддержку</translation>
        </message>
    </context>
    <context>
        <name>ButtonToNext</name>
        <message>
            <location filename="../qml/components/prefooters/ButtonToNext.qml" line="11" />
            <source>I forgot the code</source>
            <translation>Я забыл код</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/ButtonToNext.qml" line="11" />
            <source>Contact support</source>
            <translation>Написать в поддержку</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/ButtonToNext.qml" line="12" />
            <source>I have no code</source>
            <translation>У меня нет кода</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/ButtonToNext.qml" line="12" />
            <source>Update purchase history</source>
            <translation>Обновить историю покупок</translation>
        </message>
    </context>
    <context>
        <name>CodeDialog</name>
        <message numerus="yes">
            <location filename="../qml/pages/settings/popups/CodeDialog.qml" line="13" />
            <source>%n day(s)</source>
            <translation type="unfinished">
                <numerusform />
                <numerusform />
                <numerusform />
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
                <numerusform>%n день</numerusform>
                <numerusform>%n дня</numerusform>
                <numerusform>%n дней</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <location filename="../qml/pages/settings/CodesPage.qml" line="25" />
            <source>%n hour(s)</source>
            <translation>
                <numerusform>%n час</numerusform>
                <numerusform>%n часа</numerusform>
                <numerusform>%n часов</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="26" />
            <source>and</source>
            <translation>и</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="42" />
            <source>Status: </source>
            <translation>Статус: </translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="43" />
            <source>expired</source>
            <translation>истёк</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="43" />
            <source>activated</source>
            <translation>активирован</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="47" />
            <source>Remain:</source>
            <translation>Осталось:</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="48" />
            <source>Connected devices:</source>
            <translation>Подключено устройств:</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="49" />
            <source>Current code:</source>
            <translation>Текущий код:</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="81" />
            <source>Code was copied to clipboard</source>
            <translation>Код скопирован в буфер обмена</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="91" />
            <source>Buy</source>
            <translation>Купить</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="92" />
            <source>Choose a suitable rate</source>
            <translation>Выберите подходящий тариф</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="96" />
            <source>Connection problem. Please try again later.</source>
            <translation>Проблема с подключением. Повторите попытку позже.</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="103" />
            <source>Enter code</source>
            <translation>Ввести код</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="104" />
            <source>Enter the code to activate or restore access</source>
            <translation>Введите код, чтобы активировать или восстановить доступ</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="114" />
            <source>Restore</source>
            <translation>Восстановить</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="115" />
            <source>Order access recovery code</source>
            <translation>Запросить код восстановления доступа</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="120" />
            <source>Purchase history</source>
            <translation>История покупок</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="121" />
            <source>View all codes available on this device</source>
            <translation>Все коды, доступные на этом устройстве</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="126" />
            <source>Logout</source>
            <translation>Выйти</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="127" />
            <source>Disconnect code from this device</source>
            <translation>Отвязать код от этого устройства</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="135" />
            <source>Warning</source>
            <translation>Предупреждение</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="136" />
            <source>You already logged in. Do you want to log in with another code?</source>
            <translation>Вы уже вошли. Войти с другим кодом?</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="137" />
            <source>Yes</source>
            <translation>Да</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="138" />
            <source>No</source>
            <translation>Нет</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="149" />
            <source>Attention</source>
            <translation>Внимание</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="150" />
            <source>Logging off will reset your activation code for this device and you will have to enter it again</source>
            <translation>После выхода код активации на этом устройстве будет сброшен, и его придётся ввести заново</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="151" />
            <source>Yes, I understand what I'm doing</source>
            <translation>Да, я понимаю, что делаю</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/CodesPage.qml" line="152" />
            <source>No, I will not change anything</source>
            <translation>Нет, ничего не менять</translation>
        </message>
    </context>
    <context>
        <name>ConnectedTime</name>
        <message>
            <location filename="../qml/components/footers/ConnectedTime.qml" line="14" />
            <source>Optimal server</source>
            <translation>Оптимальный сервер</translation>
        </message>
    </context>
    <context>
        <name>CountriesDelegate</name>
        <message numerus="yes">
            <location filename="../qml/parts/CountriesDelegate.qml" line="47" />
            <source>%n server(s)</source>
            <translation>
                <numerusform>%n сервер</numerusform>
                <numerusform>%n сервера</numerusform>
                <numerusform>%n серверов</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>CountriesList</name>
        <message>
            <location filename="../qml/components/contents/CountriesList.qml" line="33" />
            <source>Automatically</source>
            <translation>Автоматически</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/CountriesList.qml" line="34" />
            <source>Selection of the optimal server with better performance</source>
            <translation>Выбор оптимального сервера с лучшей скоростью</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/CountriesList.qml" line="44" />
            <source>Manually</source>
            <translation>Вручную</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/CountriesList.qml" line="45" />
            <source>Choosing a server with the necessary parameters from the list</source>
            <translation>Выбор сервера с нужными параметрами из списка</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/CountriesList.qml" line="60" />
            <source>Loading servers data...</source>
            <translation>Загрузка списка серверов...</translation>
        </message>
    </context>
    <context>
        <name>CrashWindow</name>
        <message>
            <location filename="../qml/CrashWindow.qml" line="4" />
            <source>App crashed</source>
            <translation>Сбой приложения</translation>
        </message>
        <message>
            <location filename="../qml/CrashWindow.qml" line="6" />
            <source>Error Code: %1 Error Address: %2</source>
            <translation>Код ошибки: %1 Адрес ошибки: %2</translation>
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
            <translation>ОК</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogInput.qml" line="15" />
            <source>Cancel</source>
            <translation>Отмена</translation>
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
            <translation>Неверный пароль. Попробуйте ещё раз.</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="9" />
            <source>Password is same</source>
            <translation>Пароль совпадает с прежним</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="11" />
            <source>Password for L2TP/PPTP</source>
            <translation>Пароль для L2TP/PPTP</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="12" />
            <source>Create password for L2TP/PPTP connection</source>
            <translation>Придумайте пароль для подключения L2TP/PPTP</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="14" />
            <source>Enter</source>
            <translation>Ввести</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogRootPwd.qml" line="15" />
            <source>Cancel</source>
            <translation>Отмена</translation>
        </message>
    </context>
    <context>
        <name>DialogYesNo</name>
        <message>
            <location filename="../qml/pages/settings/popups/DialogYesNo.qml" line="13" />
            <source>Yes</source>
            <translation>Да</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/popups/DialogYesNo.qml" line="14" />
            <source>No</source>
            <translation>Нет</translation>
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
            <translation>Мои коды</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="17" />
            <source>View, restore, buy application activation code</source>
            <translation>Просмотр, восстановление и покупка кода активации</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="22" />
            <source>Autostart</source>
            <translation>Автозапуск</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="23" />
            <source>Application autorun settings</source>
            <translation>Настройки автозапуска приложения</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="28" />
            <source>Extra</source>
            <translation>Дополнительно</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="29" />
            <source>Encryption, DNS, connection type, proxy</source>
            <translation>Шифрование, DNS, тип подключения, прокси</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="35" />
            <source>Default settings</source>
            <translation>Сброс настроек</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="36" />
            <source>Set all settings to defaults</source>
            <translation>Вернуть все настройки по умолчанию</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="42" />
            <source>Support</source>
            <translation>Поддержка</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="43" />
            <source>Help, connection log, write in support, terms of use</source>
            <translation>Помощь, журнал подключения, поддержка, условия использования</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="48" />
            <source>Share application</source>
            <translation>Поделиться приложением</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="49" />
            <source>Send application link</source>
            <translation>Отправить ссылку на приложение</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="52" />
            <source>Application link is copied to clipboard</source>
            <translation>Ссылка на приложение скопирована в буфер обмена</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="57" />
            <source>Close application</source>
            <translation>Закрыть приложение</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="58" />
            <source>Shut down the application</source>
            <translation>Завершить работу приложения</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="65" />
            <location filename="../qml/pages/settings/FirstPage.qml" line="79" />
            <source>Attention</source>
            <translation>Внимание</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="66" />
            <source>All your settings will be removed and set to defaults.</source>
            <translation>Все ваши настройки будут удалены и заменены значениями по умолчанию.</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="67" />
            <location filename="../qml/pages/settings/FirstPage.qml" line="81" />
            <source>Yes, I understand what I'm doing</source>
            <translation>Да, я понимаю, что делаю</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="68" />
            <location filename="../qml/pages/settings/FirstPage.qml" line="82" />
            <source>No, I will not change anything</source>
            <translation>Нет, ничего не менять</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/FirstPage.qml" line="80" />
            <source>If you close the application, your internet will become unsafe</source>
            <translation>Если вы закроете приложение, ваш интернет станет небезопасным</translation>
        </message>
    </context>
    <context>
        <name>HalfButtons</name>
        <message>
            <location filename="../qml/components/footers/HalfButtons.qml" line="9" />
            <source>Skip</source>
            <translation>Пропустить</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/HalfButtons.qml" line="9" />
            <source>Back</source>
            <translation>Назад</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/HalfButtons.qml" line="10" />
            <source>Next</source>
            <translation>Далее</translation>
        </message>
        <message>
            <location filename="../qml/components/footers/HalfButtons.qml" line="10" />
            <source>Start</source>
            <translation>Начать</translation>
        </message>
    </context>
    <context>
        <name>IPList</name>
        <message>
            <location filename="../qml/components/IPList.qml" line="44" />
            <source>Ожидается синхронизация для доступа к этой функции. Это займёт не больше минуты.</source>
            <translation type="unfinished" />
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
            <translation>Безопасное подключение</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="18" />
            <source>Blocked content is fully available</source>
            <translation>Заблокированный контент полностью доступен</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="19" />
            <source>Fast internet connection</source>
            <translation>Быстрый интернет</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="20" />
            <source>Just connect to uncensored and secure internet</source>
            <translation>Просто подключитесь к свободному и безопасному интернету</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="21" />
            <source>Enter the mail to which you want to recover the code</source>
            <translation>Введите почту, на которую нужно восстановить код</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="22" />
            <source>Your connection is completely anonymous and secure</source>
            <translation>Ваше подключение полностью анонимно и безопасно</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="23" />
            <source>Enter the code in the field below to activate it</source>
            <translation>Введите код в поле ниже, чтобы активировать его</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="24" />
            <source>Create a secure connection to the VPN server</source>
            <translation>Устанавливаем безопасное подключение к VPN-серверу</translation>
        </message>
        <message>
            <location filename="../qml/components/contents/ImageWithText.qml" line="25" />
            <source>Enter the code in the box below to regain access</source>
            <translation>Введите код в поле ниже, чтобы вернуть доступ</translation>
        </message>
    </context>
    <context>
        <name>InfoText</name>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="13" />
            <source>We do not store or share your online history with anyone</source>
            <translation>Мы не храним историю ваших действий в сети и никому её не передаём</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="14" />
            <source>You have full access to all information that is not available     in your country</source>
            <translation>Вам доступна вся информация, закрытая     в вашей стране</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="15" />
            <source>Using a VPN has virtually no effect on speed of your network</source>
            <translation>VPN почти не влияет на скорость вашей сети</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="16" />
            <source>Using the application is absolutely safe and anonymous</source>
            <translation>Пользоваться приложением абсолютно безопасно и анонимно</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="17" />
            <source>If you haven’t received or don’t remember your access code, try to     &lt;a href="restore"&gt;restore&lt;/a&gt; it</source>
            <translation>Если вы не получили или не помните код доступа, попробуйте     &lt;a href="restore"&gt;восстановить&lt;/a&gt; его</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="18" />
            <source>Enter your mail or contact support for assistance with a code</source>
            <translation>Введите почту или обратитесь в поддержку за помощью с кодом</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="19" />
            <source>Choose a tariff convenient for you, or enter the code if you     already have one</source>
            <translation>Выберите удобный тариф или введите код, если     он у вас уже есть</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="20" />
            <source>Choose a tariff convenient for you</source>
            <translation>Выберите удобный тариф</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/InfoText.qml" line="21" />
            <source>If you did not receive or do not have your recovery code - try to recover it again.</source>
            <translation>Если вы не получили код восстановления или его нет, запросите его ещё раз.</translation>
        </message>
    </context>
    <context>
        <name>Input</name>
        <message>
            <location filename="../qml/components/prefooters/Input.qml" line="19" />
            <source>Enter code</source>
            <translation>Ввести код</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/Input.qml" line="19" />
            <source>Enter e-mail</source>
            <translation>Введите e-mail</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/Input.qml" line="19" />
            <source>Search</source>
            <translation>Поиск</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/Input.qml" line="19" />
            <source>Enter your message</source>
            <translation>Введите сообщение</translation>
        </message>
    </context>
    <context>
        <name>LoadingError</name>
        <message>
            <location filename="../qml/LoadingError.qml" line="7" />
            <source>Warning!
The server list could not be loaded. Check your internet connection or proxy settings; the list is loaded again as soon as the connection works.</source>
            <translation>Внимание!
Не удалось загрузить список серверов. Проверьте подключение к интернету или настройки прокси; список загрузится снова, как только связь появится.</translation>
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
            <translation>ОК</translation>
        </message>
        <message>
            <location filename="../qml/MainError.qml" line="11" />
            <source>Cancel</source>
            <translation>Отмена</translation>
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
            <translation type="unfinished">
                <numerusform />
                <numerusform />
                <numerusform />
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
            <translation type="unfinished">
                <numerusform />
                <numerusform />
                <numerusform />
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
            <translation>Бесплатно</translation>
        </message>
        <message numerus="yes">
            <location filename="../qml/parts/PaymentRate.qml" line="26" />
            <source>per %n year(s)</source>
            <translation>
                <numerusform>за %n год</numerusform>
                <numerusform>за %n года</numerusform>
                <numerusform>за %n лет</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <location filename="../qml/parts/PaymentRate.qml" line="28" />
            <source>per %n mounth(s)</source>
            <translation>
                <numerusform>за %n месяц</numerusform>
                <numerusform>за %n месяца</numerusform>
                <numerusform>за %n месяцев</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="29" />
            <source>per mounth</source>
            <translation>в месяц</translation>
        </message>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="33" />
            <source> per year</source>
            <translation> в год</translation>
        </message>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="74" />
            <source>1 day</source>
            <translation>1 день</translation>
        </message>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="125" />
            <source>You have time to think</source>
            <translation>У вас есть время подумать</translation>
        </message>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="139" />
            <source>Buy</source>
            <translation>Купить</translation>
        </message>
        <message>
            <location filename="../qml/parts/PaymentRate.qml" line="139" />
            <source>Try</source>
            <translation>Попробовать</translation>
        </message>
    </context>
    <context>
        <name>ProgressAlertDialog</name>
        <message>
            <location filename="../qml/pages/settings/popups/ProgressAlertDialog.qml" line="56" />
            <source>Cancel</source>
            <translation>Отмена</translation>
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
            <translation>E-mail введён неверно! Попробуйте ещё раз</translation>
        </message>
        <message>
            <location filename="../qml/pages/RestoreCode.qml" line="83" />
            <location filename="../qml/pages/RestoreCode.qml" line="89" />
            <source>Connection problem. Please try again later.</source>
            <translation>Проблема с подключением. Повторите попытку позже.</translation>
        </message>
    </context>
    <context>
        <name>SelectPayment</name>
        <message>
            <location filename="../qml/pages/SelectPayment.qml" line="62" />
            <source>There was trouble trying to redirect on app page</source>
            <translation>Не удалось открыть страницу приложения</translation>
        </message>
    </context>
    <context>
        <name>SelectedServer</name>
        <message>
            <location filename="../qml/components/prefooters/SelectedServer.qml" line="19" />
            <source>Optimal</source>
            <translation>Оптимальный</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/SelectedServer.qml" line="36" />
            <source>Server:</source>
            <translation>Сервер:</translation>
        </message>
    </context>
    <context>
        <name>ServerDelegate</name>
        <message>
            <location filename="../qml/parts/ServerDelegate.qml" line="66" />
            <source>Ping in progress...</source>
            <translation>Идёт проверка пинга...</translation>
        </message>
        <message>
            <location filename="../qml/parts/ServerDelegate.qml" line="67" />
            <source>average - %1ms, min - %2ms, max - %3ms</source>
            <translation>среднее - %1 мс, мин - %2 мс, макс - %3 мс</translation>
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
            <translation>Срок действия кода истёк. Введите действующий код.</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="129" />
            <source>Invalid code. Please check your code and try again.</source>
            <translation>Неверный код. Проверьте код и попробуйте ещё раз.</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="130" />
            <source>You already logged in with this code.</source>
            <translation>Вы уже вошли с этим кодом.</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="133" />
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="160" />
            <source>Input blocked. Try again after 5 minutes.</source>
            <translation>Ввод заблокирован. Попробуйте через 5 минут.</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="135" />
            <source>Connection problem. Please try again later.</source>
            <translation>Проблема с подключением. Повторите попытку позже.</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="142" />
            <source>Code</source>
            <translation>Код</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="143" />
            <source>The validity period of the code has expired. You can buy a new code to use the secure internet</source>
            <translation>Срок действия кода истёк. Купите новый код, чтобы пользоваться безопасным интернетом</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="144" />
            <source>Buy new code</source>
            <translation>Купить новый код</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/SettingsEnterCode.qml" line="145" />
            <source>Do nothing</source>
            <translation>Ничего не делать</translation>
        </message>
    </context>
    <context>
        <name>SettingsStatusInfo</name>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="20" />
            <source>not available</source>
            <translation>недоступен</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="22" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="23" />
            <source>Check in progress...</source>
            <translation>Идёт проверка...</translation>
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
            <translation>Осталось</translation>
        </message>
        <message numerus="yes">
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="33" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="35" />
            <source>%n day(s)</source>
            <translation>
                <numerusform>%n день</numerusform>
                <numerusform>%n дня</numerusform>
                <numerusform>%n дней</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="33" />
            <source>and</source>
            <translation>и</translation>
        </message>
        <message numerus="yes">
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="33" />
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="37" />
            <source>%n hour(s)</source>
            <translation>
                <numerusform>%n час</numerusform>
                <numerusform>%n часа</numerusform>
                <numerusform>%n часов</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="40" />
            <source>%n minute(s)</source>
            <translation>
                <numerusform>%n минута</numerusform>
                <numerusform>%n минуты</numerusform>
                <numerusform>%n минут</numerusform>
            </translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="44" />
            <source>expired</source>
            <translation>истёк</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="46" />
            <source>activation code is not entered</source>
            <translation>код активации не введён</translation>
        </message>
        <message>
            <location filename="../qml/components/headers/SettingsStatusInfo.qml" line="48" />
            <source>not activated</source>
            <translation>не активирован</translation>
        </message>
    </context>
    <context>
        <name>Sort</name>
        <message>
            <location filename="../qml/components/prefooters/Sort.qml" line="9" />
            <source>by name</source>
            <translation>по имени</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/Sort.qml" line="9" />
            <source>ping</source>
            <translation>по пингу</translation>
        </message>
        <message>
            <location filename="../qml/components/prefooters/Sort.qml" line="30" />
            <source>Sort</source>
            <translation>Сортировка</translation>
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
            <translation>Задать вопрос</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="14" />
            <source>Write to us in support</source>
            <translation>Напишите нам в поддержку</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="19" />
            <source>Help</source>
            <translation>Помощь</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="20" />
            <source>Answers to frequently asked questions</source>
            <translation>Ответы на частые вопросы</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="25" />
            <source>Logs</source>
            <translation>Журнал</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="26" />
            <source>Application log</source>
            <translation>Журнал приложения</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="31" />
            <source>Terms of Use</source>
            <translation>Условия использования</translation>
        </message>
        <message>
            <location filename="../qml/pages/settings/Support.qml" line="32" />
            <source>User agreement and terms of use of the application</source>
            <translation>Пользовательское соглашение и условия использования приложения</translation>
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
            <translation>VPN не подключён</translation>
        </message>
    </context>
    <context>
        <name>ZTVTextInput</name>
        <message>
            <location filename="../qml/parts/ZTVTextInput.qml" line="37" />
            <source>Copy</source>
            <translation>Копировать</translation>
        </message>
        <message>
            <location filename="../qml/parts/ZTVTextInput.qml" line="46" />
            <source>Paste</source>
            <translation>Вставить</translation>
        </message>
    </context>
    <context>
        <name>main</name>
        <message>
            <location filename="../qml/main.qml" line="102" />
            <source>Code %1 is expired</source>
            <translation>Срок действия кода %1 истёк</translation>
        </message>
        <message>
            <location filename="../qml/main.qml" line="103" />
            <source>Code is expired, renew it or buy new one</source>
            <translation>Срок действия кода истёк: продлите его или купите новый</translation>
        </message>
        <message>
            <location filename="../qml/main.qml" line="104" />
            <source>OK</source>
            <translation>ОК</translation>
        </message>
        <message>
            <location filename="../qml/main.qml" line="120" />
            <source>Connected</source>
            <translation>Подключено</translation>
        </message>
    </context>
    <context>
        <name>mainErrorWindow619</name>
        <message>
            <location filename="../qml/mainErrorWindow619.qml" line="6" />
            <source>Warning!
The connection was interrupted by the remote computer, or something is preventing the connection on the local computer, such as running applications, antivirus programs, Windows Defender, network problems/conflicts.
Switch to Auto mode?</source>
            <translation>Внимание!
Подключение прервано удалённым компьютером, или подключению мешает что-то на этом компьютере: запущенные приложения, антивирусы, Защитник Windows, сбои или конфликты сети.
Перейти в режим «Авто»?</translation>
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
            <translation>Внимание!
Подключение прервано удалённым компьютером, или подключению мешает что-то на 
этом компьютере: запущенные приложения, брандмауэры, сбои или конфликты сети. Если приложения работают в виртуальной машине, 
проверьте её сетевые настройки. L2TP/PPTP может не работать через NAT.
Перейти в режим «Авто»?</translation>
        </message>
    </context>
    <context>
        <name>mainErrorWindow789</name>
        <message>
            <location filename="../qml/mainErrorWindow789.qml" line="6" />
            <source>Warning!
L2TP connection error has been fixed. Please restart your computer for the changes to take effect.
Switch to Auto?</source>
            <translation>Внимание!
Ошибка подключения L2TP исправлена. Перезагрузите компьютер, чтобы изменения вступили в силу.
Перейти в режим «Авто»?</translation>
        </message>
    </context>
    <context>
        <name>mainErrorWindow809</name>
        <message>
            <location filename="../qml/mainErrorWindow809.qml" line="6" />
            <source>Warning!
L2TP connection failed. There may be a problem sending data to the server.
Switch to Auto mode?</source>
            <translation>Внимание!
Не удалось подключиться по L2TP. Возможно, данные не доходят до сервера.
Перейти в режим «Авто»?</translation>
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
