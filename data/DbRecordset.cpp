#include "data/DbRecordset.h"

#include "app/MessagePresenter.h"
#include "data/DbConnection.h"
#include "data/NumberText.h"

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

CDbRecordset::~CDbRecordset()
{
    if (m_bHasObject) Release();
}

// Every result set is a client-side copy already; the location is only accepted.
bool CDbRecordset::SetCursorLocation(int /*location*/) { return m_bHasObject; }

bool CDbRecordset::Open(const QString& statement, const StatementParams& params, int /*options*/,
                        int /*cursorType*/, int /*lockType*/)
{
    if (!statement.isEmpty()) {
        m_strStatement = statement;
        m_params = params;
    }
    if (!m_pConnection || !m_bHasObject || m_strStatement.isEmpty()) return false;
    if (IsOpen()) Close();
    if (!NumberParamsValid(m_params) || !m_pConnection->IsOpen()) return false;

    QSqlQuery query(m_pConnection->Database());
    query.setForwardOnly(true);
    bool ran = false;
    if (m_params.empty()) {
        ran = query.exec(m_strStatement);
    } else if (query.prepare(m_strStatement)) {
        ran = BindStatementParams(query, m_params, m_pConnection->Engine()) && query.exec();
    }
    if (!ran) return false;

    const QSqlRecord record = query.record();
    const int columns = record.count();
    m_columnNames.clear();
    m_rows.clear();
    std::vector<QMetaType> reported(columns);
    for (int i = 0; i < columns; ++i) {
        m_columnNames.push_back(record.fieldName(i));
        reported[i] = record.field(i).metaType();
    }
    // SQLite types a computed column by its first row's value, and not at all when
    // that is NULL; every value is at hand, so take the first non-NULL one instead.
    std::vector<QMetaType> firstValueType(columns);
    const bool typeFromValues = m_pConnection->Engine() == DbEngine::Sqlite;
    while (query.next()) {
        std::vector<FieldValue> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            const QVariant v = query.value(i);
            if (typeFromValues && !firstValueType[i].isValid() && !v.isNull()) firstValueType[i] = v.metaType();
            row.push_back(FieldValue::FromQVariant(v));
        }
        m_rows.push_back(std::move(row));
    }
    m_columnTypes.assign(columns, adEmpty);
    for (int i = 0; i < columns; ++i)
        m_columnTypes[i] = AdoTypeOfMetaType(firstValueType[i].isValid() ? firstValueType[i] : reported[i]);
    m_nPosition = 0;
    m_bOpen = true;
    return true;
}

bool CDbRecordset::IsOpen() const { return m_bHasObject && m_bOpen; }

int CDbRecordset::GetState() const
{
    if (!m_bHasObject) return -1;
    return m_bOpen ? 1 : 0;
}

void CDbRecordset::Close()
{
    if (!IsOpen()) return;
    m_bOpen = false;
    m_columnNames.clear();
    m_columnTypes.clear();
    m_rows.clear();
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
    if (!IsOpen() || m_nPosition >= m_rows.size()) return false;
    ++m_nPosition;
    return true;
}

bool CDbRecordset::IsEOF() const { return IsOpen() && m_nPosition >= m_rows.size(); }

int CDbRecordset::GetRecordCount() const { return IsOpen() ? static_cast<int>(m_rows.size()) : -1; }

int CDbRecordset::GetFieldCount() const { return IsOpen() ? static_cast<int>(m_columnNames.size()) : -1; }

int CDbRecordset::GetAbsolutePosition() const
{
    if (!IsOpen()) return -1;
    return m_nPosition >= m_rows.size() ? adPosEOF : static_cast<int>(m_nPosition) + 1;
}

bool CDbRecordset::SetAbsolutePosition(int position)
{
    if (!IsOpen() || position < 1 || static_cast<size_t>(position) > m_rows.size()) return false;
    m_nPosition = static_cast<size_t>(position) - 1;
    return true;
}

QString CDbRecordset::GetFieldName(int index) const
{
    if (index < 0 || index >= GetFieldCount()) return QString();
    return m_columnNames[index];
}

int CDbRecordset::GetFieldType(int index) const
{
    if (index < 0 || index >= GetFieldCount()) return adEmpty;
    return m_columnTypes[index];
}

const FieldValue* CDbRecordset::CurrentField(int index) const
{
    if (!IsOpen() || m_nPosition >= m_rows.size() || index < 0 || index >= GetFieldCount()) return nullptr;
    return &m_rows[m_nPosition][index];
}

FieldValue CDbRecordset::GetFieldValue(int index) const
{
    const FieldValue* v = CurrentField(index);
    return v ? *v : FieldValue();
}

int CDbRecordset::ColumnIndex(const QString& name) const
{
    for (size_t i = 0; i < m_columnNames.size(); ++i)
        if (m_columnNames[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

bool CDbRecordset::GetValueInt(int index, int& out) const
{
    bool ok = false;
    const FieldValue* v = CurrentField(index);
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
    const FieldValue* v = CurrentField(index);
    out = v ? VariantToReal(*v, &ok) : 0.0;
    if (!ok) out = 0.0;
    return ok;
}

bool CDbRecordset::ReadString(int index, QString& out) const
{
    if (!IsOpen()) {
        PresentMessage({QStringLiteral("提示"), QStringLiteral("数据库可能已经断开,\r\n请重新连接、然后重试."),
                        MessageIcon::Information, MessageButtons::Ok, IDOK});
        return false;
    }
    const FieldValue* v = CurrentField(index);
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

bool CDbRecordset::GetValueString(const QString& name, QString& out) const
{
    return ReadString(ColumnIndex(name), out);
}

QString CDbRecordset::GetFieldText(int index) const
{
    switch (GetFieldType(index)) {
    case adSmallInt: case adInteger: case adTinyInt: case adBigInt: {
        int v = 0;
        GetValueInt(index, v);
        return QString::number(v);
    }
    case adSingle: case adDouble: case adDecimal: case adNumeric: {
        double v = 0.0;
        GetValueDouble(index, v);
        return FormatFixed(v, 2);
    }
    case adUnsignedTinyInt: case adUnsignedSmallInt: case adUnsignedInt: case adUnsignedBigInt: {
        long v = 0;
        GetValueLong(index, v);
        return QString::number(v);
    }
    default: {
        QString text;
        GetValueString(index, text);
        return text;
    }
    }
}
