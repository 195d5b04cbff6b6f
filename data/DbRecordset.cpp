#include "data/DbRecordset.h"

#include "base/MessagePresenter.h"
#include "data/DbConnection.h"
#include "data/ResultRows.h"

CDbRecordset::~CDbRecordset()
{
    if (m_bHasObject) Release();
}

bool CDbRecordset::ActionFaulted() const { return m_pConnection && m_pConnection->ActionFaulted(); }

// Every result set is a client-side copy already; the location is only accepted.
bool CDbRecordset::SetCursorLocation(int /*location*/) { return m_bHasObject; }

bool CDbRecordset::Open(const QString& statement, const StatementParams& params, int /*options*/, int /*cursorType*/,
                        int /*lockType*/)
{
    if (!statement.isEmpty()) {
        m_strStatement = statement;
        m_params = params;
    }
    if (!m_pConnection || !m_bHasObject || m_strStatement.isEmpty()) return false;
    if (IsOpen()) Close();
    // All rows or none: a row that cannot be read fails the whole Open.
    m_rows = m_pConnection->Query(m_strStatement, m_params);
    m_nPosition = 0;
    return m_rows != nullptr;
}

bool CDbRecordset::IsOpen() const { return m_bHasObject && m_rows; }

int CDbRecordset::GetState() const
{
    if (!m_bHasObject) return -1;
    return m_rows ? 1 : 0;
}

void CDbRecordset::Close()
{
    if (!IsOpen()) return;
    m_rows.reset();
    m_nPosition = 0;
}

bool CDbRecordset::CancelUpdate() { return m_bHasObject; }

void CDbRecordset::Release()
{
    Close();
    m_bHasObject = false;
}

bool CDbRecordset::MoveFirst()
{
    if (!IsOpen()) return false;
    m_nPosition = 0;
    return true;
}

bool CDbRecordset::MoveNext()
{
    // Stepping off the last record succeeds: with 3 rows, index 2 moves to 3, where IsEOF() holds,
    // and only the next call returns false.
    if (!IsOpen() || m_nPosition >= m_rows->RowCount()) return false;
    ++m_nPosition;
    return true;
}

// False when closed as well, so a loop on !IsEOF() must also stop when MoveNext() fails.
bool CDbRecordset::IsEOF() const { return IsOpen() && m_nPosition >= m_rows->RowCount(); }

int CDbRecordset::GetRecordCount() const { return IsOpen() ? m_rows->RowCount() : -1; }

int CDbRecordset::GetFieldCount() const { return IsOpen() ? m_rows->ColumnCount() : -1; }

// Positions are 1-based outside and 0-based inside: index 0 is reported as 1, and with 3 rows
// index 3 gives adPosEOF.
int CDbRecordset::GetAbsolutePosition() const
{
    if (!IsOpen()) return -1;
    return m_nPosition >= m_rows->RowCount() ? adPosEOF : m_nPosition + 1;
}

bool CDbRecordset::SetAbsolutePosition(int position)
{
    if (!IsOpen() || position < 1 || position > m_rows->RowCount()) return false;
    m_nPosition = position - 1;
    return true;
}

QString CDbRecordset::GetFieldName(int index) const
{
    if (index < 0 || index >= GetFieldCount()) return QString();
    return m_rows->ColumnName(index);
}

int CDbRecordset::GetFieldType(int index) const
{
    if (index < 0 || index >= GetFieldCount()) return adEmpty;
    return m_rows->ColumnType(index);
}

std::optional<FieldValue> CDbRecordset::CurrentField(int index) const
{
    if (!IsOpen() || m_nPosition >= m_rows->RowCount() || index < 0 || index >= GetFieldCount()) return std::nullopt;
    return m_rows->Value(m_nPosition, index);
}

FieldValue CDbRecordset::GetFieldValue(int index) const { return CurrentField(index).value_or(FieldValue()); }

// Case is ignored and the first match wins. The -1 for an unknown name needs no check by the
// callers, because CurrentField rejects it.
int CDbRecordset::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < GetFieldCount(); ++i)
        if (m_rows->ColumnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Writes out in every case, 0 on failure. A NULL field is a success that reads as 0; ok stays
// false when there is no field at all.
bool CDbRecordset::GetValueInt(int index, int& out) const
{
    bool ok = false;
    const std::optional<FieldValue> v = CurrentField(index);
    out = v ? VariantToInt(*v, &ok) : 0;
    if (!ok) out = 0;
    return ok;
}

bool CDbRecordset::GetValueInt(const QString& name, int& out) const { return GetValueInt(ColumnIndex(name), out); }

bool CDbRecordset::GetValueLong(int index, long& out) const
{
    int value = 0;
    const bool ok = GetValueInt(index, value);
    out = value;
    return ok;
}

bool CDbRecordset::GetValueDouble(int index, double& out) const
{
    bool ok = false;
    const std::optional<FieldValue> v = CurrentField(index);
    out = v ? VariantToReal(*v, &ok) : 0.0;
    if (!ok) out = 0.0;
    return ok;
}

// Leaves out untouched on failure, unlike the numeric getters; FillMultiColumnCombo relies on this
// to keep the previous record's text.
bool CDbRecordset::ReadString(int index, QString& out) const
{
    if (!IsOpen()) {
        if (ActionFaulted()) return false;
        PresentMessage({QStringLiteral("提示"), QStringLiteral("数据库可能已经断开,\r\n请重新连接、然后重试."),
                        MessageIcon::Information, MessageButtons::Ok, IDOK});
        return false;
    }
    const std::optional<FieldValue> v = CurrentField(index);
    if (!v) return false;
    out = VariantToText(*v);
    return true;
}

bool CDbRecordset::GetValueString(int index, QString& out) const
{
    // A closed result set has no columns (-1), so this fails quietly then too.
    if (index < 0 || index >= GetFieldCount()) return false;
    return ReadString(index, out);
}

// Without a column check first, a closed result gets as far as the message in ReadString, which
// the overload by index never shows.
bool CDbRecordset::GetValueString(const QString& name, QString& out) const
{
    return ReadString(ColumnIndex(name), out);
}

QString CDbRecordset::GetFieldText(int index) const
{
    // A closed result set and an index out of range give empty text, quietly.
    if (index < 0 || index >= GetFieldCount()) return QString();
    if (m_nPosition < m_rows->RowCount()) return m_rows->CellText(m_nPosition, index);
    // At the end the readers fail and leave their defaults: 0, 0.00 or empty text.
    return CResultRows::FormatCell(m_rows->ColumnType(index), FieldValue());
}

std::shared_ptr<const CResultRows> CDbRecordset::Rows() const { return IsOpen() ? m_rows : nullptr; }

int CDbRecordset::CurrentRow() const { return m_nPosition; }
