#include <QTest>

class Testconversion : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Testconversion)
#include "test_conversion.moc"
