#pragma once
#include <QObject>
#include <QPoint>

// QML singleton: what the pages need of the toolkit that QML does not offer.
class QtHelpers : public QObject
{
    Q_OBJECT
public:
    explicit QtHelpers(QObject* parent = nullptr) : QObject(parent) {}

    static QtHelpers* instance();

    // The cursor position in virtual-desktop pixels.
    Q_INVOKABLE QPoint getCursorPos() const;
};
