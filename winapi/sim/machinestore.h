#pragma once
#include <QJsonObject>
#include <QString>

#include <functional>

namespace winapi::sim {

// One service's file in the machine folder ("winsim" in the working directory), shared by every process on
// the simulated machine. Read-modify-writes hold a lock on the service's lock file; writes go to a temporary
// file that replaces the old one, so a reader never sees half a file.
class MachineStore
{
public:
    // service names the file: "registry" is winsim/registry.json. The folder is resolved now, against the
    // current working directory.
    explicit MachineStore(const QString& service);
    // The same in a given machine folder (for a watcher that outlives a change of working directory).
    MachineStore(const QString& service, const QString& folder);

    QString folder() const { return m_folder; }
    QString filePath() const { return m_filePath; }

    // The whole document; empty when the file does not exist yet. False when the file is unreadable
    // (document then empty).
    bool read(QJsonObject* document) const;
    QJsonObject read() const;

    // Reads, lets change() edit the document and writes it back, all under the lock. change() returns false
    // to leave the file untouched. False when the lock, the read or the write failed (change() is then not
    // called, or its result is not stored).
    bool update(const std::function<bool(QJsonObject&)>& change);

    // The machine folder of the current working directory.
    static QString machineFolder();
    // Removes the machine folder of the current working directory.
    static void clearMachine();

private:
    bool readFile(QJsonObject* document) const;

    QString m_folder;
    QString m_filePath;
    QString m_lockPath;
};

} // namespace winapi::sim
