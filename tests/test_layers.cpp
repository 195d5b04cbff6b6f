// The layered folders: every quoted include of the product's folders points to
// its own folder or one below it, and no two folders include each other.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <optional>
#include <set>

namespace {

// Bottom up; the folders of one rank are subjects side by side.
const std::map<QString, int> kRanks = {
    {"base", 0}, {"data", 1}, {"office", 2}, {"domain", 3}, {"controls", 4}, {"screens", 5}, {"app", 6},
};

// "domain/records/Schema.h" -> "domain/records"; "data/DbEngine.h" -> "data".
std::optional<QString> FolderOf(const QString& path)
{
    const QStringList parts = path.split('/');
    if (parts.size() < 2 || kRanks.count(parts[0]) == 0) return std::nullopt;
    if ((parts[0] == "domain" || parts[0] == "screens") && parts.size() > 2) return parts[0] + '/' + parts[1];
    return parts[0];
}

int RankOf(const QString& folder) { return kRanks.at(folder.section('/', 0, 0)); }

struct Include
{
    QString file;  // relative to the root
    int line;
    QString target;  // relative to the root
};

std::vector<Include> ReadIncludes(const QString& root)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    std::vector<Include> found;
    const QDir top(root);
    for (const auto& [folder, rank] : kRanks) {
        QDirIterator it(top.filePath(folder), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QString relative = top.relativeFilePath(path);
            int lineNo = 0;
            while (!file.atEnd()) {
                ++lineNo;
                const auto match = include.match(QString::fromUtf8(file.readLine()));
                if (!match.hasMatch()) continue;
                QString target = match.captured(1);
                // A name without a folder is beside the including file.
                if (!target.contains('/')) target = QFileInfo(relative).path() + '/' + target;
                found.push_back({relative, lineNo, QDir::cleanPath(target)});
            }
        }
    }
    return found;
}

// One line per fault: "file:line: ..." for an include of a higher folder, and
// for each pair of folders that include each other.
QStringList CheckLayers(const QString& root)
{
    QStringList faults;
    std::map<std::pair<QString, QString>, Include> firstUse;  // (from, to) folder -> its first include
    for (const Include& inc : ReadIncludes(root)) {
        const QString from = *FolderOf(inc.file);
        const auto to = FolderOf(inc.target);
        const QString where = QStringLiteral("%1:%2: ").arg(inc.file).arg(inc.line);
        if (!to) {
            const QString top = inc.target.section('/', 0, 0);
            if (top == "tests" || top == "tools" || top == "bench")
                faults << where + QStringLiteral("includes %1, which is not part of the program").arg(inc.target);
            continue;
        }
        if (*to == from) continue;
        if (RankOf(*to) > RankOf(from))
            faults << where + QStringLiteral("%1 includes %2 of %3, a layer above it").arg(from, inc.target, *to);
        firstUse.try_emplace({from, *to}, inc);
    }
    for (const auto& [pair, inc] : firstUse) {
        const auto back = firstUse.find({pair.second, pair.first});
        if (back == firstUse.end() || pair.first > pair.second) continue;
        faults << QStringLiteral("%1:%2: %3 and %4 include each other (%5:%6 includes %7)")
                      .arg(inc.file)
                      .arg(inc.line)
                      .arg(pair.first, pair.second, back->second.file)
                      .arg(back->second.line)
                      .arg(back->second.target);
    }
    return faults;
}

void WriteFile(const QString& root, const QString& path, const QByteArray& text)
{
    const QString full = QDir(root).filePath(path);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}  // namespace

using Files = std::map<QString, QByteArray>;
Q_DECLARE_METATYPE(Files)

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void programFollowsTheLayers()
    {
        const QString root = qEnvironmentVariable("QUORVAN_SOURCE_DIR");
        QVERIFY(QFileInfo::exists(root + "/base/Settings.h"));
        QVERIFY(ReadIncludes(root).size() > 100);  // the reader finds the includes at all
        const QStringList faults = CheckLayers(root);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Small trees of a few files each: what they include, and the faults named.
    void faultsOfATree_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("downward includes")
            << Files{{"base/A.h", ""},
                     {"data/B.h", "#include \"base/A.h\"\n"},
                     {"screens/query/Q.cpp", "#include \"data/B.h\"\n#include \"Q.h\"\n"},
                     {"screens/query/Q.h", "#include <QString>\n"}}
            << QStringList{};
        QTest::newRow("lower includes higher")
            << Files{{"base/A.h", ""},
                     {"data/B.cpp", "// x\n#include \"base/A.h\"\n  #include \"controls/W.h\"\n"},
                     {"controls/W.h", ""}}
            << QStringList{"data/B.cpp:3: data includes controls/W.h of controls, a layer above it"};
        QTest::newRow("subjects include each other")
            << Files{{"domain/records/R.cpp", "#include \"domain/payroll/P.h\"\n"},
                     {"domain/payroll/P.cpp", "\n#include \"domain/records/R.h\"\n"}}
            << QStringList{"domain/payroll/P.cpp:2: domain/payroll and domain/records include each other "
                           "(domain/records/R.cpp:1 includes domain/payroll/P.h)"};
        QTest::newRow("one subject uses another")
            << Files{{"screens/payroll/S.h", "#include \"screens/records/M.h\"\n"},
                     {"screens/records/M.h", "#include \"controls/W.h\"\n"}}
            << QStringList{};
        QTest::newRow("product includes a test")
            << Files{{"app/Main.cpp", "#include \"tests/support/X.h\"\n"}}
            << QStringList{"app/Main.cpp:1: includes tests/support/X.h, which is not part of the program"};
    }
    void faultsOfATree()
    {
        QFETCH(Files, files);
        QFETCH(QStringList, faults);
        QTemporaryDir dir;
        for (const auto& [path, text] : files) WriteFile(dir.path(), path, text);
        QCOMPARE(CheckLayers(dir.path()), faults);
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "test_layers.moc"
