#pragma once
#include <QObject>
#include <QString>

// Persisted data kept for the Windows layer: the DNS client service's original image path.
class AppData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString winDnscacheOriginalPath READ winDnscacheOriginalPath WRITE setWinDnscacheOriginalPath NOTIFY
                   winDnscacheOriginalPathChanged)
public:
    explicit AppData(QObject* parent = nullptr);

    QString winDnscacheOriginalPath() const;
    void setWinDnscacheOriginalPath(const QString& path);

signals:
    void winDnscacheOriginalPathChanged();
};
