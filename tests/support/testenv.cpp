/*
 * Moves the process into a temporary directory for an object's lifetime and returns build-time
 * paths as strings.
 */
#include "testenv.h"

#include <QCoreApplication>

namespace zvtest {

TestWorkDir::TestWorkDir() : m_previous(QDir::currentPath())
{
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("ZV_KEEP_TEST_DIRS"));
    QDir::setCurrent(m_dir.path());
}

TestWorkDir::~TestWorkDir()
{
    // Members are destroyed after this body, so the process leaves the directory before it is
    // removed.
    QDir::setCurrent(m_previous);
}

QString fixturesDir() { return QStringLiteral(ZV_FIXTURES_DIR); }
QString binDir() { return QStringLiteral(ZV_BIN_DIR); }
QString sourceDir() { return QStringLiteral(ZV_SOURCE_DIR); }

} // namespace zvtest
