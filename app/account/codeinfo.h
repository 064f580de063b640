#pragma once
#include <QObject>
#include <QString>

// The access code's state: the code itself, its status and the time left, kept in the settings
// file so that it survives restarts; the session count lives in memory.
class CodeInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(int remain READ remain NOTIFY remainChanged)
    Q_PROPERTY(uint sessionsCount READ sessionsCount NOTIFY sessionsCountChanged)
    Q_PROPERTY(CodeStatus status READ status NOTIFY statusChanged)
public:
    enum CodeStatus { NotEnteredCode = 0, NotActivated = 1, Expired = 2, Activated = 3 };
    Q_ENUM(CodeStatus)

    explicit CodeInfo(QObject* parent = nullptr);

    QString code() const;
    int remain() const;
    uint sessionsCount() const { return m_sessionsCount; }
    CodeStatus status() const;

    // Each stores and emits its signal only when the value changes.
    void setCode(const QString& code);
    void setRemain(int seconds);
    void setSessionsCount(uint count);
    void setStatus(CodeStatus status);
    // Back to "no code entered": empty code, no sessions, no time.
    void reset();

signals:
    void codeChanged();
    void remainChanged();
    void sessionsCountChanged();
    void statusChanged();

private:
    uint m_sessionsCount = 0;
};
