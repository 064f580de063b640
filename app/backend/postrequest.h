#pragma once
#include "backend/request.h"

// A request sent as an HTTP POST with a form body.
class PostRequest : public Request
{
    Q_OBJECT
public:
    explicit PostRequest(const QString& url = QString(), QObject* parent = nullptr);

    QVariantMap& form() { return m_form; }
    const QVariantMap& form() const { return m_form; }
    void setFormItem(const QString& key, const QVariant& value) { m_form.insert(key, value); }

    QString contentType() const { return m_contentType; }
    // 0 "application/x-www-form-urlencoded", 1 "text/javascript", 2 "text/html", 3 "text/xml".
    void setContentType(int type);

public slots:
    void send() override;

protected:
    QByteArray parameterSnapshot() const override;

private:
    QVariantMap m_form;
    QString m_contentType = QStringLiteral("application/x-www-form-urlencoded");
};
