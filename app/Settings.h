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

// "人事管理系统 " followed by " 1.0 ".
QString MainWindowCaption();
