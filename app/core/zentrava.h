#pragma once
#include <QObject>

// Enums the QML pages read as Zentrava.<value>.
namespace Zentrava {
Q_NAMESPACE

enum ProxyType { HTTP = 0, SOCKS5 = 1 };
Q_ENUM_NS(ProxyType)

} // namespace Zentrava

Q_DECLARE_METATYPE(Zentrava::ProxyType)
