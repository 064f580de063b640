/*
 * Reads and writes the access code's data through AppSettings on each call, so the getters keep no
 * copy that could go stale; only the session count is a member. The setters compare with the
 * current value, store the new one and emit last, so a slot that reads back sees the new value.
 */
#include "account/codeinfo.h"

#include "core/appsettings.h"

namespace {
const QString kRemain = QStringLiteral("code_remain");
const QString kStatus = QStringLiteral("code_status");
}

CodeInfo::CodeInfo(QObject* parent) : QObject(parent) {}

QString CodeInfo::code() const { return AppSettings::instance()->getCode(); }

int CodeInfo::remain() const { return AppSettings::readSetting<int>(QString(), kRemain, 0); }

CodeInfo::CodeStatus CodeInfo::status() const
{
    return CodeStatus(AppSettings::readSetting<int>(QString(), kStatus, int(NotEnteredCode)));
}

void CodeInfo::setCode(const QString& code)
{
    if (this->code() == code)
        return;
    AppSettings::instance()->setCode(code);
    emit codeChanged();
}

void CodeInfo::setRemain(int seconds)
{
    if (remain() == seconds)
        return;
    AppSettings::writeSetting(QString(), kRemain, seconds);
    emit remainChanged();
}

void CodeInfo::setSessionsCount(uint count)
{
    if (m_sessionsCount == count)
        return;
    m_sessionsCount = count;
    emit sessionsCountChanged();
}

void CodeInfo::setStatus(CodeStatus status)
{
    if (this->status() == status)
        return;
    AppSettings::writeSetting(QString(), kStatus, int(status));
    emit statusChanged();
}

// Goes through the setters, so fields that are already clear emit no signal.
void CodeInfo::reset()
{
    if (!code().isEmpty())
        setCode(QString());
    setSessionsCount(0);
    setRemain(0);
    setStatus(NotEnteredCode);
}
