#pragma once
#include "data/FieldValue.h"
#include "data/StatementParams.h"

#include <QString>

#include <memory>
#include <optional>

class CDbConnection;
class CResultRows;

// A result set bound to the shared connection. Open copies every row, with the
// column names and types, to the client (a static client-side cursor); the rows
// are then walked forwards and read through the conversion rules. Failures come
// out as neutral results, never as exceptions. The rows of one Open are shared:
// a list may keep them after the next Open, which makes new ones.
class CDbRecordset
{
public:
    // The only settings the program uses.
    static constexpr int adUseClient = 3;
    static constexpr int adCmdText = 1;
    static constexpr int adOpenStatic = 3;
    static constexpr int adLockOptimistic = 3;
    static constexpr int adPosEOF = -3;

    CDbRecordset() = default;
    CDbRecordset(const CDbRecordset&) = delete;
    CDbRecordset& operator=(const CDbRecordset&) = delete;
    virtual ~CDbRecordset();

    void SetConnection(CDbConnection* connection) { m_pConnection = connection; }
    CDbConnection* Connection() const { return m_pConnection; }
    // Whether the connection's current action has met a fault: the failure
    // has been told already, and nothing more is said about it.
    bool ActionFaulted() const;
    bool SetCursorLocation(int location);

    // Opens the statement with its parameters, closing first when open. An empty
    // text reopens the stored statement with its stored parameters.
    bool Open(const QString& statement, const StatementParams& params = {}, int options = adCmdText,
              int cursorType = adOpenStatic, int lockType = adLockOptimistic);
    bool IsOpen() const;
    int GetState() const;
    void Close();
    bool CancelUpdate();
    void Release();

    bool MoveFirst();
    bool MoveNext();
    bool IsEOF() const;
    int GetRecordCount() const;
    int GetFieldCount() const;
    int GetEditMode() const { return 0; }
    int GetAbsolutePosition() const;
    bool SetAbsolutePosition(int position);

    QString GetFieldName(int index) const;
    int GetFieldType(int index) const;

    bool GetValueInt(int index, int& out) const;
    bool GetValueInt(const QString& name, int& out) const;
    bool GetValueLong(int index, long& out) const;
    bool GetValueDouble(int index, double& out) const;
    bool GetValueString(int index, QString& out) const;
    bool GetValueString(const QString& name, QString& out) const;
    // The field as a list cell shows it, by the column's data type.
    QString GetFieldText(int index) const;
    // The field as the engine gave it (the empty kind when there is none).
    FieldValue GetFieldValue(int index) const;

    // The rows of the open result, null when closed, and the current record's
    // index among them (RowCount() at the end).
    std::shared_ptr<const CResultRows> Rows() const;
    int CurrentRow() const;

private:
    // The current record's field; nothing at the end, when closed or out of range.
    std::optional<FieldValue> CurrentField(int index) const;
    int ColumnIndex(const QString& name) const;
    bool ReadString(int index, QString& out) const;

    CDbConnection* m_pConnection = nullptr;
    bool m_bHasObject = true;
    QString m_strStatement;
    StatementParams m_params;

    std::shared_ptr<const CResultRows> m_rows;  // null when closed
    int m_nPosition = 0;
};
