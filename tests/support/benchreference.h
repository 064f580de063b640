#pragma once
#include <QByteArray>
#include <QString>

#include <vector>

class QQuickView;
class ServersController;

namespace zvtest {

// The baseline of the start-up and memory benchmarks: a minimal window with the same imports as
// main.qml and the program's QML types registered, drawing one text, one picture and one rectangle
// with the same scene graph as the program (QMLSCENE_DEVICE chooses it for both). Runs the event loop;
// 1 when it did not load.
int runReferenceWindow(int argc, char* argv[]);

// A server list of `count` servers spread over `countries` country codes, in the backend's format with
// three services per server. Every address is on loopback (serverAddress of the server's number, from 1),
// so a pinger that the catalogue starts reaches only this host. Compact: no white space, no Russian name
// and two services, so that 20,000 servers fit the 8 MiB guard on downloaded answers.
QByteArray generateServerList(int count, int countries, bool compact = false);
QString serverAddress(int number);

// Shows in the view the pages' two lists over the controller's models: the servers sorted by name and
// the countries by name.
void showCatalogueViews(QQuickView& view, ServersController& controller);

// The middle value of a benchmark's rounds (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

} // namespace zvtest
