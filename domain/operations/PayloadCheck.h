#pragma once
#include <QString>

class CDbConnection;

// Whether the SQLite database of a backup is one that this program made, before
// any of it is used: every page sound (integrity_check), and its schema exactly
// that of a known schema version, the tables with their columns and types, the
// program's own indexes and integer guards (an older database may lack an index
// or guard), nothing else: no other table, view, trigger or index.
struct PayloadCheck
{
    enum Status {
        Valid,
        Damaged,  // a page or the schema itself is broken: detail
        Foreign,  // sound, but not as the program makes it: detail
        Unknown,  // its schema version is not one the program knows (newer, or none)
    };
    Status status = Damaged;
    int version = 0;  // Valid: the payload's schema version
    // What was found, to follow the file's name: "holds a trigger evil1 that this
    // program does not make", or the damage the check reported.
    QString detail;
    // The same for the screen, a whole sentence.
    QString screenDetail;
};

// The payload open read-only; headerVersion is the version that its backup's
// header names, which the payload must hold.
PayloadCheck CheckPayload(CDbConnection& payload, int headerVersion);
