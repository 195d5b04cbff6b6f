#include "data/DbFault.h"

#include <sqlite3.h>

DbFault ClassifySqliteFailure(int extendedCode)
{
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, becomes 5,
    // SQLITE_BUSY.
    switch (extendedCode & 0xff) {
    case SQLITE_OK: return DbFault::None;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB: return DbFault::Lost;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return DbFault::Locked;
    case SQLITE_READONLY:
    case SQLITE_PERM: return DbFault::ReadOnly;
    case SQLITE_FULL: return DbFault::Full;
    default: return DbFault::Refused;
    }
}

DbFault ClassifyPostgresFailure(bool connectionBad, const QByteArray& sqlState, bool deadlinePassed)
{
    if (deadlinePassed || sqlState == "57014") return DbFault::NotAnswering;
    // 57P01-57P03: the server shuts down, was shut down or cannot take connections now.
    if (connectionBad || sqlState.startsWith("08") || sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03")
        return DbFault::Lost;
    if (sqlState == "55P03" || sqlState == "40P01") return DbFault::Locked;
    if (sqlState == "25006" || sqlState == "42501") return DbFault::ReadOnly;
    if (sqlState == "53100") return DbFault::Full;
    return DbFault::Refused;
}

QString FaultMessage(DbFault fault)
{
    switch (fault) {
    case DbFault::Lost:
        return QStringLiteral(
            "与数据库的连接已断开，本次操作没有完成。\n请确认数据库可用后重试，程序会在下一次操作时自动重新连接。");
    case DbFault::NotAnswering:
        return QStringLiteral("数据库服务器没有响应，本次操作已取消，没有保存任何内容。\n请稍后重试。");
    case DbFault::Locked: return QStringLiteral("数据库正被其他程序或用户锁定，本次操作没有保存。\n请稍后重试。");
    case DbFault::ReadOnly: return QStringLiteral("数据库是只读的，本次修改没有保存。");
    case DbFault::Full: return QStringLiteral("磁盘空间不足，本次修改没有保存。\n请腾出空间后重试。");
    case DbFault::None:
    case DbFault::Refused: break;
    }
    return {};
}
