#pragma once
#include <QString>

// The provider name that selects the ODBC engine (data/DbConnection.h names it too).
inline constexpr char kOdbcProviderName[] = "ODBC";

// Reads one value of an INI file the way the Windows profile reader does:
// section and key match without regard to case, the value is the text after
// '=' with surrounding blanks removed, then without one pair of the same quotes
// (" or ') around it, and keeps at most 259 characters.
// Returns defaultValue when the file, the section or the key is absent.
QString ReadProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& iniPath);

struct ServerSettings
{
    QString host;
    QString database;
    QString userName;
    QString password;
    QString provider;  // empty: the default provider of the connection string
    // With provider ODBC, one of: a data source of unixODBC's odbc.ini, or a driver
    // name as unixODBC lists it (the server or file then comes from host and database).
    QString dsn;
    QString driver;
    // Set when the file holds a password that others may read: the warning
    // that reading it wrote to standard error.
    QString warning;
    // [Server] DeskRole of quorvan-admin's settings on a PostgreSQL server: the
    // role the desks connect as, which init, migrate and upgrade make (when the
    // owner may) and grant what the desks need; empty: none.
    QString deskRole;
};

// The [Server] section of the settings file, with the program's defaults; with
// provider ODBC the user name is empty unless the file gives one. A file with a
// password that its group or others may read gets the warning of
// PasswordFileWarning on standard error; the file itself is never changed.
ServerSettings ReadServerSettings(const QString& iniPath);

// "警告：<file> 中保存有数据库密码，但其他用户可以读取这个文件。请执行 chmod 600 <file>"
// (the file's absolute path) when the password is not empty and the file's mode
// lets its group or others read it; empty otherwise.
QString PasswordFileWarning(const QString& iniPath, const QString& password);

// Writes the settings file with section [Server]: host and database, and for a
// server (provider not empty) also username, password and provider, and dsn,
// driver and deskrole when they are not empty. A value that
// would not read back as it is (blanks at its ends, a quote first) is written in
// double quotes. The file is mode 0600, as it may hold a password, and is replaced
// whole or not at all. False when it could not be written.
bool WriteServerSettings(const QString& iniPath, const ServerSettings& settings);

// Minutes without input after which the desk locks: [Security] LockAfterMinutes,
// a whole number of minutes, 0 for never; absent or not such a number: 15.
inline constexpr int kDefaultLockAfterMinutes = 15;
int ReadLockAfterMinutes(const QString& iniPath);

// "人事管理系统 " followed by " 1.0 ".
QString MainWindowCaption();
