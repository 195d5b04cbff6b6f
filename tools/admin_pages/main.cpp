// quorvan-admin-pages man|bash FILE: writes the manual page or the bash
// completion of quorvan-admin, made from its command table, at build time.
#include "tools/admin/AdminUsage.h"

#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc != 3 || (std::strcmp(argv[1], "man") != 0 && std::strcmp(argv[1], "bash") != 0)) {
        std::fprintf(stderr, "usage: quorvan-admin-pages man|bash FILE\n");
        return 2;
    }
    const QString text = std::strcmp(argv[1], "man") == 0 ? AdminManualPage() : AdminBashCompletion();
    QFile file(QFile::decodeName(argv[2]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 || !file.flush()) {
        std::fprintf(stderr, "quorvan-admin-pages: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
