#pragma once
#include <QString>

// Reads one value of an INI file the way the Windows profile reader does:
// section and key match without regard to case, the value is the text after
// '=' with surrounding blanks removed, then without one pair of the same quotes
// (" or ') around it, and keeps at most 259 characters.
// Returns defaultValue when the file, the section or the key is absent.
QString ReadProfileString(const QString& section, const QString& key,
                          const QString& defaultValue, const QString& iniPath);

struct ServerSettings {
    QString host;
    QString database;
    QString userName;
    QString password;
    QString provider;  // empty: the default provider of the connection string
};

// The [Server] section of the settings file, with the program's defaults.
ServerSettings ReadServerSettings(const QString& iniPath);

// Writes the settings file with section [Server]: host and database, and for a
// server (provider not empty) also username, password and provider. A value that
// would not read back as it is (blanks at its ends, a quote first) is written in
// double quotes. The file is mode 0600, as it may hold a password, and is replaced
// whole or not at all. False when it could not be written.
bool WriteServerSettings(const QString& iniPath, const ServerSettings& settings);

// "人事管理系统 " followed by " 1.0 ".
QString MainWindowCaption();
