#pragma once
#include "domain/records/AuditTrail.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

class CDbRecordset;

// The three lookup tables whose names the employee register copies as text:
// departments, personnel states and posts. The number orders the entries of
// every picker; the name is what 员工 stores.
enum class LookupKind { Department, State, Post };

struct LookupList
{
    LookupKind kind;
    QString table;
    QString numberColumn;
    QString nameColumn;
    QStringList employeeColumns;  // the columns of 员工 that hold one of its names
};

const std::vector<LookupList>& LookupLists();
const LookupList& Lookup(LookupKind kind);
// Null for a table that is not a lookup list.
const LookupList* FindLookupList(const QString& table);

// The list's rows in number order, as the columns "序号" and "名称".
QString LookupListQuery(const LookupList& list);
// Parameters: number, name.
ChangeStatement LookupInsertStatement(const LookupList& list);
// Parameters: the new number and name, then the row's number and name as loaded.
ChangeStatement LookupUpdateStatement(const LookupList& list);
// Parameters: the row's number and name.
ChangeStatement LookupDeleteStatement(const LookupList& list);
// One statement per column of 员工 that holds the name; parameters: new name, old name.
std::vector<ChangeStatement> EmployeeRenameStatements(const LookupList& list);

// The number when the text is an integer within 32 bits: optional blanks, an
// optional sign, digits, optional blanks.
std::optional<int> LookupNumber(QStringView text);

// A lookup row: its number as text and its name.
struct LookupEntry
{
    QString number;
    QString name;
};

// The checks before an entry is stored, each failing check's message joined in
// order with no separator; empty when the entry passes. The name is expected
// trimmed. `replacing` is the row a Modify changes (as loaded), null for an Add;
// that row's own number and name are not duplicates.
QString CheckLookupText(const LookupEntry& entry);
QString CheckLookupEntry(CDbRecordset& rs, const LookupList& list, const LookupEntry& entry,
                         const LookupEntry* replacing);

// How many employees hold the name in any of the list's columns (each employee
// once); -1 when that cannot be read.
int CountEmployeesUsing(CDbRecordset& rs, const LookupList& list, const QString& name);
QString InUseMessage(int employees, const QString& name);
QString RenamedEmployeesMessage(int employees);
