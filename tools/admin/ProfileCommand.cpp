#include "tools/admin/ProfileCommand.h"

#include "data/DbConnection.h"
#include "data/NumberText.h"
#include "domain/records/ProfileCard.h"
#include "screens/records/ProfileCardDocument.h"

#include <QDate>
#include <QDir>
#include <QTextStream>

bool PaintsDocuments(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("profile")) && arguments.contains(QStringLiteral("--pdf"));
}

int RunProfileCommand(const QStringList& args, const std::function<bool(CDbConnection&)>& connect)
{
    QTextStream out(stdout), err(stderr);
    const bool pdf = args.size() == 3 && args[1] == u"--pdf";
    if (!(args.size() == 1 || pdf) || !WholeNumber(args[0])) return kProfileUsageFault;
    CDbConnection c;
    if (!connect(c)) return 1;
    const std::optional<ProfileCard> card = LoadProfileCard(c, args[0], QDate::currentDate().year());
    if (!card) {
        err << "no employee " << args[0] << " (or the database cannot be read)\n";
        return 1;
    }
    if (pdf) {
        QString reason;
        if (!WritePdfFile(CProfileCardDocument(*card), args[2], &reason)) {
            err << "cannot write " << QDir::toNativeSeparators(args[2]) << ": " << reason << "\n";
            return 1;
        }
        out << "wrote " << QDir::toNativeSeparators(args[2]) << "\n";
        return 0;
    }
    out << card->title << "\n";
    for (const CardSection& s : card->sections) {
        out << "\n" << s.caption << "\n" << s.headers.join(u'\t') << "\n";
        for (const QStringList& row : s.rows) out << row.join(u'\t') << "\n";
    }
    return 0;
}
