// Whether a login attempt's time tells if the name exists:
//   bench_login [rounds]   (default 30)
// Times CheckOperatorLogin on one embedded database, in interleaved rounds, for an
// unknown name (the case) and for a known name with a wrong password (the anchor),
// and prints both medians and their ratio; near 1 the time tells nothing.
#include "domain/records/LoginCheck.h"
#include "base/PasswordHash.h"
#include "bench/BenchDatabase.h"
#include "data/DbRecordset.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    QTemporaryDir dir;
    CDbConnection c;
    if (!OpenBenchDatabase(dir, c)) return 1;
    for (const char* name : {"admin", "张三", "operator"})
        c.Execute("insert into 操作用户 values(?,?)", {TextParam(name), TextParam(HashPassword("right password"))}, 1);

    CDbRecordset rs;
    rs.SetConnection(&c);
    const auto time = [&](const QString& name) {
        QElapsedTimer timer;
        timer.start();
        if (CheckOperatorLogin(c, rs, name, "wrong password")) std::fprintf(stderr, "admitted %s\n", qPrintable(name));
        rs.Close();
        return timer.nsecsElapsed() / 1e6;
    };
    time("warm-up");
    std::vector<double> unknown, known;
    for (int i = 0; i < rounds; ++i) {
        // Alternate which goes first, so neither always follows the other.
        if (i % 2) {
            unknown.push_back(time("nobody"));
            known.push_back(time("admin"));
        } else {
            known.push_back(time("admin"));
            unknown.push_back(time("nobody"));
        }
    }
    const double caseMs = Median(unknown), anchorMs = Median(known);
    std::printf("%d rounds: unknown name %.2f ms, known name with a wrong password %.2f ms (medians), ratio %.3f\n",
                rounds, caseMs, anchorMs, caseMs / anchorMs);
    return 0;
}
