#include <QTest>

class Testsalary : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Testsalary)
#include "test_salary.moc"
