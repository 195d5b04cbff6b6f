// Times one export of ROWS rows x 19 columns (the widest screen) through the
// real office, its start included. Not a test: it prints the seconds taken.
//
//   bench_export [ROWS]     (1000 by default; QUORVAN_CALC_PLUGIN, QUORVAN_SOFFICE as for the program)

#include "screens/query/WorkbookExport.h"
#include "base/MessagePresenter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QUORVAN_CALC_PLUGIN")) qputenv("QUORVAN_CALC_PLUGIN", QUORVAN_BENCH_CALC_PLUGIN);
    QTemporaryDir folder;
    QDir().mkpath(folder.path() + "/printmod");
    if (!QFile::copy(QStringLiteral(QUORVAN_BENCH_TEMPLATE), folder.path() + "/printmod/kqgz.xls")) {
        std::fprintf(stderr, "no template %s\n", QUORVAN_BENCH_TEMPLATE);
        return 1;
    }
    SetFolderOpener([](const QUrl&) {});
    QStringList messages;
    SetMessagePresenter([&](const MessageRequest& r) {
        messages << r.text;
        return IDOK;
    });

    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    std::vector<QStringList> rows;
    for (int r = 0; r < count; ++r) {
        QStringList row;
        for (int c = 0; c < 19; ++c) row << QStringLiteral("%1-%2").arg(r).arg(c);
        rows.push_back(row);
    }
    QElapsedTimer timer;
    timer.start();
    const bool ok = ExportRowsToWorkbook(rows, QStringLiteral("kqgz.xls"), 19, folder.path());
    const double seconds = timer.elapsed() / 1000.0;
    std::printf("export of %d x 19 cells: %s in %.2f s (%s)\n", count, ok ? "written" : "FAILED", seconds,
                qPrintable(messages.join(" | ").replace('\n', ' ')));
    return ok ? 0 : 1;
}
