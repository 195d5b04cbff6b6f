// Makes the export's template workbooks (printmod/*.xls) through the
// spreadsheet plugin: a title in row 1, the list's column titles in row 2 from
// column B, both bold. Run at development time; the workbooks are committed.
//
//   quorvan-make-templates [output folder]     (default: printmod/ of the sources)

#include "office/CalcSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringEncoder>
#include <QStringList>

#include <cstdio>

namespace {

struct Workbook
{
    const char* file;
    const char* title;
    QStringList columns;
};

const Workbook kWorkbooks[] = {
    {"ygxx.xls",
     "员工信息查询",
     {"员工号", "员工名称", "性别", "年龄", "文化程度", "毕业学校", "人员状态", "原部门", "原职位", "现部门", "现职位",
      "培训名称", "培训日期", "简介"}},
    {"kqgz.xls",
     "考勤工资查询",
     {"员工号", "员工名称", "现部门", "年", "月", "基本工资", "养老保险", "医疗保险", "失业保险", "工伤保险",
      "生育保险", "公积金", "工会费", "个人所得税", "税后工资", "休假天数", "迟到时间", "加班时间", "出差天数"}},
    // The same screen for a role that sees no salary figures.
    {"kq.xls",
     "考勤工资查询",
     {"员工号", "员工名称", "现部门", "年", "月", "休假天数", "迟到时间", "加班时间", "出差天数"}},
    {"ghhd.xls", "工会活动查询", {"员工名称", "时间", "内容", "记录"}},
    {"gszy.xls",
     "其它查询",
     {"员工号", "员工名称", "现部门", "是否党员", "入党时间", "使用住房", "使用时间", "保险名称", "保险金额",
      "医疗名称", "医疗金额", "总金额"}},
};

// Free-text columns get room for a sentence.
bool IsLongText(const QString& column)
{
    return column == QLatin1String("简介") || column == QLatin1String("内容") || column == QLatin1String("记录");
}

// Column width in 1/100 mm: room for the title or a date, whichever is wider
// (a GBK byte is about half a Chinese character).
int ColumnWidth(const QString& column)
{
    if (IsLongText(column)) return 6000;
    QStringEncoder gbk("GBK");
    const int bytes = int(QByteArray(gbk(column)).size());
    return std::max(bytes, 10) * 190 + 300;
}

bool Check(CCalcSession& session, int rc, const char* what)
{
    if (rc == QC_OK) return true;
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(session.Error()));
    return false;
}

bool MakeWorkbook(const Workbook& workbook, const QString& folder)
{
    CCalcSession session;
    if (!Check(session, session.Load(), "plugin") || !Check(session, session.Start(), "office") ||
        !Check(session, session.New(), "new document") || !Check(session, session.SelectSheet(1), "sheet"))
        return false;
    const int columns = int(workbook.columns.size());
    if (!Check(session, session.SetText(1, 2, QString::fromUtf8(workbook.title)), "title") ||
        !Check(session, session.SetTexts(2, 2, 1, columns, workbook.columns), "column titles") ||
        !Check(session, session.SetBold(1, 2, 2, columns + 1), "bold"))
        return false;
    if (!Check(session, session.SetColumnWidth(1, 600), "width")) return false;
    for (int c = 0; c < columns; ++c)
        if (!Check(session, session.SetColumnWidth(c + 2, ColumnWidth(workbook.columns[c])), "width")) return false;
    const QString path = QDir(folder).filePath(QString::fromUtf8(workbook.file));
    if (!Check(session, session.SaveAs(path), "save") || !Check(session, session.CloseDocument(), "close"))
        return false;
    session.Quit();
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QUORVAN_CALC_PLUGIN")) qputenv("QUORVAN_CALC_PLUGIN", QUORVAN_DEFAULT_CALC_PLUGIN);
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args[1] : QStringLiteral(QUORVAN_SOURCE_PRINTMOD);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    for (const Workbook& workbook : kWorkbooks)
        if (!MakeWorkbook(workbook, folder)) return 1;
    return 0;
}
