#pragma once
// The header of a backup file that a test writes around a payload of its own.
#include "domain/operations/BackupFile.h"

inline BackupHeader CraftedHeader(int schemaVersion)
{
    BackupHeader header;
    header.created = QStringLiteral("2026-01-01 00:00:00");
    header.program = QStringLiteral("1.0");
    header.schemaVersion = schemaVersion;
    header.source = QStringLiteral("test");
    return header;
}
