#include "tools/admin/PayrollCommand.h"

#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "domain/payroll/PayrollRun.h"

#include <QRegularExpression>
#include <QTextStream>

namespace {

const QString kSkipped = QStringLiteral("跳过：没有以前月份的工资");

}  // namespace

int RunPayrollCommand(const QStringList& arguments, const std::function<bool(CDbConnection&, bool forChanges)>& connect)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const QRegularExpressionMatch month = form.match(arguments.value(0));
    if (!month.hasMatch()) return kPayrollUsageFault;
    PayrollSelection selection;
    selection.year = month.captured(1).toInt();
    selection.month = month.captured(2).toInt();
    bool recompute = false, dryRun = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--recompute")
            recompute = true;
        else if (a == u"--dry-run")
            dryRun = true;
        else if ((a == u"--department" || a == u"--state") && i + 1 < arguments.size() && !arguments[i + 1].isEmpty())
            (a == u"--department" ? selection.department : selection.state) = arguments[++i];
        else
            return kPayrollUsageFault;
    }

    QTextStream out(stdout), err(stderr);
    const QString range = YearMonthRangeRefusal(QString::number(selection.year), QString::number(selection.month));
    if (!range.isEmpty()) {
        err << range << "\n";
        return kPayrollUsageFault;
    }
    CDbConnection connection;
    if (!connect(connection, !dryRun)) return 1;
    CDbAction action(&connection);
    CQuietFaults quiet(connection);
    CPayrollRun run;
    if (!run.Load(connection, selection)) {
        err << run.Fault() << "\n";
        return 1;
    }
    const CPayrollRun::Plan plan = run.Planned(recompute);
    if (!plan.refusals.isEmpty()) {
        err << plan.refusals.join(u'\n') << "\n"
            << QStringLiteral("有%1名员工的工资不能保存，未保存任何工资\n").arg(plan.refusals.size());
        return 1;
    }
    int stored = 0;
    if (!dryRun && plan.Count() > 0) {
        const CPayrollRun::StoreResult result = run.Store(connection, recompute);
        if (result.outcome != CPayrollRun::StoreResult::Done) {
            err << result.message << "\n" << QStringLiteral("未保存任何工资\n");
            return 1;
        }
        stored = result.inserted + result.updated;
        if (!run.Load(connection, selection)) {
            err << run.Fault() << "\n";
            return 1;
        }
    }
    Fen net = 0;
    int paid = 0;
    for (const PayrollRow& row : run.Rows()) {
        const QString status = row.IsEmpty() ? kSkipped : row.StatusText();
        QString pay;
        if (row.pay) {
            pay = AmountText(row.shown.netPay);
            net += row.shown.netPay;
            ++paid;
        }
        out << row.number << "\t" << row.name << "\t" << status << "\t" << pay;
        if (const QString notice = row.Notice(); !notice.isEmpty()) out << "\t" << notice;
        out << "\n";
    }
    out << QStringLiteral("合计\t%1名员工\t%2\t%3\n")
               .arg(paid)
               .arg(dryRun ? QStringLiteral("待保存%1名").arg(plan.Count()) : QStringLiteral("已保存%1名").arg(stored))
               .arg(AmountText(net));
    return 0;
}
