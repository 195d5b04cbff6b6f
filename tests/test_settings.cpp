#include <QTest>

class Testsettings : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Testsettings)
#include "test_settings.moc"
