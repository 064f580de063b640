#pragma once
#include "backend/postrequest.h"

// Lists the codes bought with an e-mail, given the key for it.
class GetTestCodeRequest : public PostRequest
{
    Q_OBJECT
public:
    explicit GetTestCodeRequest(const QString& baseAddress, QObject* parent = nullptr);

    void setData(const QString& email, const QString& key);
};
