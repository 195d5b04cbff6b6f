#include "base/Settings.h"

#include "base/AppGlobals.h"
#include "base/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qsizetype kMaxValueLength = 259;  // a 260-character buffer with its terminator

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString TrimBlanks(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && (IsBlank(text[end - 1]) || text[end - 1] == u'\r')) --end;
    return text.mid(begin, end - begin).toString();
}

// A value in one pair of the same quotes, "srv" or 'srv', loses that pair.
QString Unquoted(const QString& value)
{
    const bool quoted =
        value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
    return quoted ? value.mid(1, value.size() - 2) : value;
}

// At most 259 characters; a character that would not fit whole (a surrogate
// pair cut in two) is left out rather than kept as half of one.
QString Cut(const QString& value)
{
    if (value.size() <= kMaxValueLength) return value;
    const bool split = value[kMaxValueLength - 1].isHighSurrogate();
    return value.left(split ? kMaxValueLength - 1 : kMaxValueLength);
}

// Settings files written on Windows are in GBK; accept UTF-8 first.
QString DecodeIni(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder gbk("GBK");
    return gbk.isValid() ? QString(gbk.decode(bytes)) : QString::fromLatin1(bytes);
}

}  // namespace

QString ReadProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& iniPath)
{
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly)) return defaultValue;
    QString text = DecodeIni(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    bool inSection = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        const QString trimmed = TrimBlanks(line);
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            const QString name = TrimBlanks(QStringView(trimmed).mid(1, close < 0 ? -1 : close - 1));
            if (inSection) return defaultValue;  // only the first matching section counts
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = trimmed.indexOf(u'=');
        if (eq < 0) continue;
        if (TrimBlanks(QStringView(trimmed).left(eq)).compare(key, Qt::CaseInsensitive) != 0) continue;
        return Cut(Unquoted(TrimBlanks(QStringView(trimmed).mid(eq + 1))));
    }
    return defaultValue;
}

ServerSettings ReadServerSettings(const QString& iniPath)
{
    ServerSettings s;
    s.host = ReadProfileString("Server", "host", ".", iniPath);
    s.database = ReadProfileString("Server", "database", "Quorvan", iniPath);
    s.provider = ReadProfileString("Server", "provider", QString(), iniPath);
    // An ODBC data source keeps its own user unless the file names one.
    const bool odbc = s.provider.compare(QLatin1String(kOdbcProviderName), Qt::CaseInsensitive) == 0;
    s.userName = ReadProfileString("Server", "username", odbc ? QString() : QStringLiteral("sa"), iniPath);
    s.password = ReadProfileString("Server", "password", QString(), iniPath);
    s.dsn = ReadProfileString("Server", "dsn", QString(), iniPath);
    s.driver = ReadProfileString("Server", "driver", QString(), iniPath);
    s.deskRole = ReadProfileString("Server", "DeskRole", QString(), iniPath);
    s.warning = PasswordFileWarning(iniPath, s.password);
    if (!s.warning.isEmpty()) std::fprintf(stderr, "%s\n", s.warning.toUtf8().constData());
    return s;
}

QString PasswordFileWarning(const QString& iniPath, const QString& password)
{
    struct stat status
    {};
    if (password.isEmpty() || ::stat(QFile::encodeName(iniPath).constData(), &status) != 0 ||
        (status.st_mode & (S_IRGRP | S_IROTH)) == 0)
        return {};
    const QString path = QDir::cleanPath(QFileInfo(iniPath).absoluteFilePath());
    return QStringLiteral("警告：%1 中保存有数据库密码，但其他用户可以读取这个文件。请执行 chmod 600 %1").arg(path);
}

bool WriteServerSettings(const QString& iniPath, const ServerSettings& settings)
{
    const auto value = [](const QString& text) {
        const bool plain = text.isEmpty() || (!IsBlank(text.front()) && !IsBlank(text.back()) && text.front() != u'"' &&
                                              text.front() != u'\'');
        return plain ? text : u'"' + text + u'"';
    };
    QString text = QStringLiteral("[Server]\nhost=") + value(settings.host) + QStringLiteral("\ndatabase=") +
                   value(settings.database) + u'\n';
    if (!settings.provider.isEmpty()) {
        text += QStringLiteral("username=") + value(settings.userName) + QStringLiteral("\npassword=") +
                value(settings.password) + QStringLiteral("\nprovider=") + value(settings.provider) + u'\n';
        if (!settings.dsn.isEmpty()) text += QStringLiteral("dsn=") + value(settings.dsn) + u'\n';
        if (!settings.driver.isEmpty()) text += QStringLiteral("driver=") + value(settings.driver) + u'\n';
        if (!settings.deskRole.isEmpty()) text += QStringLiteral("DeskRole=") + value(settings.deskRole) + u'\n';
    }
    return WritePrivateFile(iniPath, text.toUtf8());
}

int ReadLockAfterMinutes(const QString& iniPath)
{
    const QString text = ReadProfileString(QStringLiteral("Security"), QStringLiteral("LockAfterMinutes"), {}, iniPath);
    // Digits only: a sign, a fraction or a unit is a typing slip, not a setting.
    const bool digits =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool ok = false;
    const int minutes = digits ? text.toInt(&ok) : 0;
    return ok ? minutes : kDefaultLockAfterMinutes;
}

QString MainWindowCaption() { return QString::fromUtf8(g_strAppTitle) + QString::fromUtf8(g_strAppVersion); }
