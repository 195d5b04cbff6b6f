#include <QTest>

class Testdata_access : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Testdata_access)
#include "test_data_access.moc"
