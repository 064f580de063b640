#pragma once
#include <QAbstractListModel>

// A list model whose rows can all be selected at once (the optimal-server marks).
class SelectableModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool selected READ selected NOTIFY selectedChanged)
public:
    explicit SelectableModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    virtual bool selected() const = 0;

public slots:
    virtual void selectAll(bool select) = 0;

signals:
    void selectedChanged();
};
