#include "benchreference.h"
#include "application/qmltypes.h"
#include "catalogue/countrymodel.h"
#include "catalogue/servermodel.h"
#include "catalogue/serverscontroller.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickView>
#include <QUrl>

#include <algorithm>

namespace zvtest {

namespace {
const char* kReferenceQml = "import QtQuick 2.15\n"
                            "import QtQuick.Controls 2.15\n"
                            "import QtQuick.Window 2.15\n"
                            "import Constants 1.0\n"
                            "import RORAzo 1.0\n"
                            "import \"qrc:/qml/parts\"\n"
                            "import \"qrc:/qml/pages/settings/popups\"\n"
                            "Window { width: 291; height: 476; visible: true; color: \"#F0F7FB\"; title: \"Reference\"\n";
// The least a window of the program draws: a text, a picture at the size it is shown and a button face.
const char* kDrawingQml = "  Text { x: 20; y: 20; text: \"Zentrava VPN\"; font.pixelSize: 14 }\n"
                          "  Image { x: 85; y: 60; width: 120; height: 120; sourceSize: Qt.size(120, 120);\n"
                          "          source: \"qrc:/images/ui/Connect.svg\" }\n"
                          "  Rectangle { x: 20; y: 400; width: 251; height: 40; radius: 4; color: \"#1C98D7\" }\n";
} // namespace

int runReferenceWindow(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    QApplication app(argc, argv);
    registerQmlTypes();
    registerQmlPageTypes();
    QQmlApplicationEngine engine;
    engine.loadData(QByteArray(kReferenceQml) + kDrawingQml + "}\n");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

QString serverAddress(int number)
{
    return QStringLiteral("127.%1.%2.%3").arg(1 + number / 65536).arg((number / 256) % 256).arg(number % 256);
}

QByteArray generateServerList(int count, int countries, bool compact)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<servers>\n";
    xml.reserve(count * (compact ? 330 : 760));
    for (int i = 1; i <= count; ++i) {
        const int country = i % countries;
        const QString ip = serverAddress(i);
        const QString format = compact
            ? QStringLiteral("<server><id>%1</id><country_code>C%2</country_code><name_en>Country %2, Server %1</name_en>"
                             "<lan_ip>10.8.%3.1</lan_ip><random_priority>%4</random_priority>"
                             "<public_ips><ip>%5</ip></public_ips><services>"
                             "<ovpn_tcp><ip>%5</ip><vpn_subnet>10.8.0.0</vpn_subnet><port>443</port></ovpn_tcp>"
                             "<ovpn_udp><ip>%5</ip><vpn_subnet>10.9.0.0</vpn_subnet><port>1194</port></ovpn_udp>"
                             "</services></server>\n")
            : QStringLiteral("  <server>\n    <id>%1</id>\n    <country_code>C%2</country_code>\n"
                             "    <name_en>Country %2, Server %1</name_en>\n    <name_ru>Страна %2, Сервер %1</name_ru>\n"
                             "    <lan_ip>10.8.%3.1</lan_ip>\n    <random_priority>%4</random_priority>\n"
                             "    <public_ips><ip>%5</ip></public_ips>\n    <services>\n"
                             "      <ovpn_tcp><ip>%5</ip><vpn_subnet>10.8.0.0</vpn_subnet><service_id>%1</service_id><port>443</port></ovpn_tcp>\n"
                             "      <ovpn_udp><ip>%5</ip><vpn_subnet>10.9.0.0</vpn_subnet><service_id>%1</service_id><port>1194</port></ovpn_udp>\n"
                             "      <l2tp><ip>%5</ip><service_id>%1</service_id><port>1701</port></l2tp>\n"
                             "    </services>\n  </server>\n");
        xml += format.arg(i).arg(country).arg(i % 250).arg(1 + i % 50).arg(ip).toUtf8();
    }
    return xml + "</servers>\n";
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Integer division picks the index: 1, 2, 3, 4 gives index 2, so 3.
    return values[values.size() / 2];
}

void showCatalogueViews(QQuickView& view, ServersController& controller)
{
    static const char* const qml = R"(
import QtQuick 2.15
Item {
    width: 291; height: 476
    ListView {
        width: 291; height: 238
        model: servers ? servers.sortModel : null
        delegate: Text { height: 20; text: model.country + ", " + model.name + " " + model.averagePing }
    }
    ListView {
        y: 238; width: 291; height: 238
        model: countries ? countries.filterByName : null
        delegate: Text { height: 20; text: model.name + " " + model.count + (model.isDown ? " down" : "") }
    }
}
)";
    view.rootContext()->setContextProperty("servers", controller.selectedServers());
    view.rootContext()->setContextProperty("countries", controller.countries());
    view.setSource(QUrl(QStringLiteral("data:text/plain,") + QString::fromLatin1(QUrl::toPercentEncoding(qml))));
    view.show();
}

} // namespace zvtest
