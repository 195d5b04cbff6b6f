#include <QTest>

class Testadmin : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Testadmin)
#include "test_admin.moc"
