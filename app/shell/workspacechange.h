#pragma once
#include <QObject>

// One signal for any change of the screens the window can go to.
class WorkspaceChange : public QObject
{
    Q_OBJECT
public:
    WorkspaceChange();

signals:
    void workspaceChanged();
};
