#pragma once
#include "data/StatementParams.h"

#include <QString>

#include <optional>
#include <vector>

class CDbRecordset;
class CListView;
class CMultiColumnCombo;

// Runs the statement and rebuilds the list from its result: one column per
// result column titled with its name, one row per record. When the statement
// does not open, says so and leaves the list as it was. The record count, -1
// when not open.
int FillListView(CDbRecordset& recordset, CListView& list, const QString& statement,
                 const StatementParams& params = {});
// Runs a picker statement (columns aliased myvalue and myname) and refills the
// picker, selecting again the entry whose key was selected before.
int FillMultiColumnCombo(CDbRecordset& recordset, CMultiColumnCombo& combo, const QString& statement,
                         const StatementParams& params = {});

// A picker statement with its two "%s" placeholders filled with the fixed
// aliases of the picker columns (myvalue, myname).
QString PickerStatement(QString query);

// The message of a list or picker statement that did not open; none after a
// fault of the recordset's action, which was told already.
void ReportListNotOpen(const CDbRecordset& recordset);

void ClearListView(CListView& list);
void InsertFieldColumns(CDbRecordset& recordset, CListView& list);
// One row per record from the current one to the end, added after the list's rows.
// The list shares the result's rows and makes a cell's text when it is asked for.
void InsertRecordRows(CDbRecordset& recordset, CListView& list);

// After a store, reads again only the rows whose order columns hold `keys`,
// where the statement that filled the list allows it: one plain select (no
// where, grouping, limit or compound) ending in "order by" exactly the
// orderColumns, which hold whole numbers. Those rows of the list are replaced
// by what the statement gives for them now, at their place in the order; the
// rest stay. None when the statement or the list's rows do not allow it (the
// caller then fills the whole list); otherwise the list's row count, -1 when
// the statement did not open (said so, the list as it was).
std::optional<int> RefillListRows(CDbRecordset& recordset, CListView& list, const QString& statement,
                                  const QStringList& orderColumns, const std::vector<qint64>& keys);

// A new column's width: 10 pixels per byte of the title in GBK.
int ListColumnWidth(const QString& title);
