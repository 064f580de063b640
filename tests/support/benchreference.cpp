#include "benchreference.h"
#include "application/qmltypes.h"

#include <QApplication>
#include <QQmlApplicationEngine>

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
const char* kRectangleQml = "  Rectangle { x: 20; y: 20; width: 100; height: 40; color: \"#1C98D7\" }\n";
} // namespace

int runReferenceWindow(int argc, char* argv[], bool oneRectangle)
{
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    QApplication app(argc, argv);
    registerQmlTypes();
    registerQmlPageTypes();
    QQmlApplicationEngine engine;
    engine.loadData(QByteArray(kReferenceQml) + (oneRectangle ? kRectangleQml : "") + "}\n");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace zvtest
