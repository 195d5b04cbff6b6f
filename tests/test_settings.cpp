#include "base/Settings.h"
#include "data/DbConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The file is flushed and closed when f leaves scope, so the caller can read the path at once.
    // Truncate keeps a shorter content from ending in the tail of a longer one. An existing file
    // keeps its mode, so the mode after this call depends on earlier tests and the umask.
    QString WriteIni(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("SysSet.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }

private slots:
    // A password that others may read is warned about (never changed); nothing else is.
    void passwordFileWarning_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("warned");
        const QByteArray withPassword("[Server]\nhost=srv\npassword=secret\nprovider=PostgreSQL\n");
        QTest::newRow("0644 with a password") << withPassword << 0644 << true;
        QTest::newRow("0640 with a password") << withPassword << 0640 << true;
        QTest::newRow("0604 with a password") << withPassword << 0604 << true;
        QTest::newRow("0600 with a password") << withPassword << 0600 << false;
        QTest::newRow("0644 without a password") << QByteArray("[Server]\nhost=srv\npassword=\n") << 0644 << false;
    }
    void passwordFileWarning()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(bool, warned);
        const QString path = WriteIni(content);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        const QString expected =
            QStringLiteral("警告：%1 中保存有数据库密码，但其他用户可以读取这个文件。请执行 chmod 600 %1")
                .arg(QFileInfo(path).absoluteFilePath());
        QCOMPARE(ReadServerSettings(path).warning, warned ? expected : QString());
        struct stat status
        {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
        QCOMPARE(int(status.st_mode & 0777), mode);  // left as it was
    }

    void runFolderSettingsArePrivate()
    {
        const QString ini = qEnvironmentVariable("QUORVAN_RUN_DIR") + QStringLiteral("/SysSet.ini");
        struct stat status
        {};
        QVERIFY2(::stat(QFile::encodeName(ini).constData(), &status) == 0, qPrintable(ini));
        QCOMPARE(status.st_mode & 0777, mode_t(0600));
    }

    void missingFileGivesDefaults()
    {
        const ServerSettings s = ReadServerSettings(m_dir.filePath(QStringLiteral("absent.ini")));
        QCOMPARE(s.host, QStringLiteral("."));
        QCOMPARE(s.database, QStringLiteral("Quorvan"));
        QCOMPARE(s.userName, QStringLiteral("sa"));
        QCOMPARE(s.password, QString());
        QVERIFY(s.provider.isEmpty());
    }

    void lookupRules_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");

        QTest::newRow("plain") << QByteArray("[Server]\nhost=srv\ndatabase=hr\n") << "srv"
                               << "hr";
        QTest::newRow("case of section and key") << QByteArray("[sERVER]\nHOST=srv\nDataBase=hr\n") << "srv"
                                                 << "hr";
        QTest::newRow("blanks around key and value") << QByteArray("[Server]\n  host \t=  srv a \t\r\n") << "srv a"
                                                     << "Quorvan";
        QTest::newRow("empty value is not absent") << QByteArray("[Server]\nhost=\n") << ""
                                                   << "Quorvan";
        QTest::newRow("key of another section") << QByteArray("[Other]\nhost=x\n[Server]\ndatabase=hr\n") << "."
                                                << "hr";
        QTest::newRow("key after the section ends") << QByteArray("[Server]\ndatabase=hr\n[Other]\nhost=x\n") << "."
                                                    << "hr";
        QTest::newRow("first of two keys") << QByteArray("[Server]\nhost=a\nhost=b\n") << "a"
                                           << "Quorvan";
        QTest::newRow("CRLF and UTF-8 text") << QByteArray("[Server]\r\nhost=主机\r\n") << "主机"
                                             << "Quorvan";
        QTest::newRow("GBK text") << QByteArray("[Server]\nhost=\xd6\xf7\xbb\xfa\n") << "主机"
                                  << "Quorvan";
        QTest::newRow("equals sign in value") << QByteArray("[Server]\nhost=a=b\n") << "a=b"
                                              << "Quorvan";
        QTest::newRow("double quotes") << QByteArray("[Server]\nhost=\"srv\"\ndatabase='hrdb'\n") << "srv"
                                       << "hrdb";
        QTest::newRow("quotes after the blanks, blanks inside stay")
            << QByteArray("[Server]\nhost = \" s v \" \n") << " s v "
            << "Quorvan";
        QTest::newRow("only the outer pair") << QByteArray("[Server]\nhost=\"\"srv\"\"\n") << "\"srv\""
                                             << "Quorvan";
        QTest::newRow("empty quotes") << QByteArray("[Server]\nhost=\"\"\n") << ""
                                      << "Quorvan";
        QTest::newRow("lone quote") << QByteArray("[Server]\nhost=\"\ndatabase='\n") << "\""
                                    << "'";
        QTest::newRow("unmatched quotes") << QByteArray("[Server]\nhost=\"srv'\ndatabase=hr\"\n") << "\"srv'"
                                          << "hr\"";
        QTest::newRow("quote inside") << QByteArray("[Server]\nhost=a\"b\"\n") << "a\"b\""
                                      << "Quorvan";
    }

    void lookupRules()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, host);
        QFETCH(QString, database);
        const ServerSettings s = ReadServerSettings(WriteIni(content));
        QCOMPARE(s.host, host);
        QCOMPARE(s.database, database);
    }

    void longValueIsCut()
    {
        const QByteArray value(300, 'p');
        const ServerSettings s = ReadServerSettings(WriteIni("[Server]\npassword=" + value + "\n"));
        QCOMPARE(s.password, QString(259, u'p'));
        // The quotes go before the cut.
        const ServerSettings quoted = ReadServerSettings(WriteIni("[Server]\npassword=\"" + value + "\"\n"));
        // Cutting the 302 characters first would leave an opening quote and 258 letters with no
        // closing quote, so the order shows in the result.
        QCOMPARE(quoted.password, QString(259, u'p'));
    }

    void providerKey()
    {
        const ServerSettings s = ReadServerSettings(WriteIni("[Server]\nprovider = PostgreSQL\n"));
        QCOMPARE(s.provider, QStringLiteral("PostgreSQL"));
    }

    void connectionStringTakesValuesAsRead()
    {
        QCOMPARE(CDbConnection::BuildConnectionString("SQLOLEDB.1", "srv", "hr", "u", ""),
                 QStringLiteral("Provider=SQLOLEDB.1; Data Source=srv; Initial Catalog=hr; User ID=u; PWD="));
        QCOMPARE(CDbConnection::BuildConnectionString("SQLOLEDB.1", "a b", "x;y", "u'", "p; q"),
                 QStringLiteral("Provider=SQLOLEDB.1; Data Source=a b; Initial Catalog=x;y; User ID=u'; PWD=p; q"));
    }

    // Minutes before the desk locks: a whole number, 0 for never; anything else is the default.
    void lockAfterMinutes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("minutes");
        QTest::newRow("absent") << QByteArray("[Server]\nhost=.\n") << 15;
        QTest::newRow("set") << QByteArray("[security]\nlockafterminutes = 5\n") << 5;
        QTest::newRow("never") << QByteArray("[Security]\nLockAfterMinutes=0\n") << 0;
        QTest::newRow("empty") << QByteArray("[Security]\nLockAfterMinutes=\n") << 15;
        QTest::newRow("word") << QByteArray("[Security]\nLockAfterMinutes=never\n") << 15;
        QTest::newRow("negative") << QByteArray("[Security]\nLockAfterMinutes=-5\n") << 15;
        QTest::newRow("signed") << QByteArray("[Security]\nLockAfterMinutes=+5\n") << 15;
        QTest::newRow("fraction") << QByteArray("[Security]\nLockAfterMinutes=1.5\n") << 15;
        QTest::newRow("with unit") << QByteArray("[Security]\nLockAfterMinutes=10min\n") << 15;
        QTest::newRow("too large") << QByteArray("[Security]\nLockAfterMinutes=99999999999\n") << 15;
    }
    void lockAfterMinutes()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, minutes);
        QCOMPARE(ReadLockAfterMinutes(WriteIni(content)), minutes);
    }

    void caption() { QCOMPARE(MainWindowCaption(), QStringLiteral("人事管理系统  1.0 ")); }
};

// A QCoreApplication is enough here, so the test needs no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
