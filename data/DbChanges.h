#pragma once
#include <QObject>
#include <QStringList>

// Tells whoever shows rows which tables a committed change touched, so that
// every open screen over them can reload: one signal after the outermost
// commit of a transaction (at once for a change made outside one).
class CDbChanges : public QObject
{
    Q_OBJECT
signals:
    void committed(const QStringList& tables);
};
