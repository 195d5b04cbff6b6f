#pragma once
#include "data/StatementParams.h"

#include <QString>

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

// A new column's width: 10 pixels per byte of the title in GBK.
int ListColumnWidth(const QString& title);
