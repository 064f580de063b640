/*
 * Declares a QObject holding a name, a path and two string lists, each a Qt property with its own
 * change signal. Getters return copies, setters signal only on a real change, and toVariantMap
 * packs the four values into a map that no longer depends on the object.
 */
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// One installed application as the scanner reports it.
class SystemApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QStringList folders READ folders WRITE setFolders NOTIFY foldersChanged)
    Q_PROPERTY(QStringList includedApps READ includedApps WRITE setIncludedApps NOTIFY includedAppsChanged)
public:
    // With no parent the object can live on the stack, as a short-lived builder for toVariantMap.
    explicit SystemApplication(QObject* parent = nullptr) : QObject(parent) {}

    QString path() const { return m_path; }
    QString name() const { return m_name; }
    QStringList folders() const { return m_folders; }
    QStringList includedApps() const { return m_includedApps; }

    void setPath(const QString& path);
    void setName(const QString& name);
    void setFolders(const QStringList& folders);
    void setIncludedApps(const QStringList& includedApps);

    // {"name", "path", "folders", "includedApps"}.
    QVariant toVariantMap() const;

signals:
    void pathChanged();
    void nameChanged();
    void foldersChanged();
    void includedAppsChanged();

private:
    QString m_path;
    QString m_name;
    QStringList m_folders;
    QStringList m_includedApps;
};
