#pragma once
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace zvtest {

// Gives the test its own working directory (settings file, logs, machine folder).
class TestWorkDir
{
public:
    TestWorkDir();
    ~TestWorkDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

QString fixturesDir();
QString binDir();
QString sourceDir();

} // namespace zvtest
