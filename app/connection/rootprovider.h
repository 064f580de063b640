#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

// Holds the PPTP/L2TP password the user types for the connect page, encrypted while in memory.
class RootProvider : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString rootPwd READ rootPwd WRITE setRootPwd NOTIFY rootPwdChanged)
public:
    explicit RootProvider(QObject* parent = nullptr);

    QString rootPwd() const;
    void setRootPwd(const QString& pwd);

signals:
    void rootPwdChanged();

private:
    QByteArray m_encrypted;
};
