// Writes employees with their log rows into a test's SQLite database until it is
// killed: quorvan-write-loop <catalog> <round>. Prints a line once writing.
#include "data/DbConnection.h"
#include "domain/records/AuditTrail.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return 2;
    CDbConnection connection;
    if (!connection.Connect(QStringLiteral("."), args[1], QStringLiteral("postgres"), QString(), -1, QString()))
        return 1;
    const ChangeStatement insert = InsertInto(QStringLiteral("员工"));
    const QString school(500, QChar(u'x'));
    for (int i = 0;; ++i) {
        const QString number = QString::number(args[2].toInt() * 1000000 + i);
        const StatementParams params = {NumberParam(number),
                                        TextParam(QStringLiteral("员工") + number),
                                        TextParam(QStringLiteral("男")),
                                        NumberParam(QStringLiteral("30")),
                                        TextParam(QStringLiteral("本科")),
                                        TextParam(school),
                                        TextParam(QStringLiteral("在职")),
                                        TextParam(QStringLiteral("人事部")),
                                        TextParam(QStringLiteral("职员")),
                                        TextParam(QStringLiteral("人事部")),
                                        TextParam(QStringLiteral("经理"))};
        if (!ExecuteAndLogQuietly(connection, insert.sql, params, insert.audited)) return 1;
        if (i == 0) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}
