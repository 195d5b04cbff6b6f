#include "office/ExcelSheet.h"

#include "base/MessagePresenter.h"
#include "office/WarmOffice.h"

#include <algorithm>

CExcelSheet::CExcelSheet() { StartExcel(); }

CExcelSheet::~CExcelSheet() { Release(); }

bool CExcelSheet::StartExcel()
{
    if (m_started) return true;
    int rc = QC_OK;
    if (CWarmOffice* warm = CWarmOffice::Current()) {
        m_session = warm->Take(rc);
        if (m_session) m_pWarmOffice = warm;
    } else {
        m_ownSession = std::make_unique<CCalcSession>();
        rc = m_ownSession->Load();
        if (rc == QC_OK) rc = m_ownSession->Start();
        if (rc == QC_OK)
            m_session = m_ownSession.get();
        else
            m_ownSession.reset();  // kills whatever was started
    }
    if (!m_session) {
        AfxMessageBox(rc == QC_ERR_RUNTIME ? QStringLiteral("无法初始化COM的动态连接库!")
                                           : QStringLiteral("无法启动Excel服务器!"));
        return false;
    }
    m_failed = false;
    m_started = true;
    return true;
}

void CExcelSheet::Release()
{
    if (m_pWarmOffice) m_pWarmOffice->HandBack(m_session);  // closes a workbook still open
    m_pWarmOffice = nullptr;
    m_session = nullptr;
    m_ownSession.reset();  // the session ends the office and removes its profile
}

bool CExcelSheet::Fail(const QString& what)
{
    m_failed = true;
    QString text = what;
    const QString detail = m_session ? m_session->Error() : QString();
    if (!detail.isEmpty()) text += QStringLiteral("\n") + detail;
    AfxMessageBox(text);
    // Nothing more can be done with this workbook: let the office go now.
    Release();
    return false;
}

bool CExcelSheet::OpenWorkbook(const QString& path)
{
    if (!IsUsable()) return false;
    m_workbookPath = path;
    if (m_session->Open(path) != QC_OK) return Fail(QStringLiteral("无法打开工作簿\n%1").arg(path));
    m_hasSheet = false;
    return true;
}

bool CExcelSheet::SelectSheet(int index)
{
    if (!IsUsable()) return false;
    if (!Flush()) return false;
    if (m_session->SelectSheet(index) != QC_OK)
        return Fail(QStringLiteral("工作簿\n%1\n中没有第%2个工作表").arg(m_workbookPath).arg(index));
    m_hasSheet = true;
    return true;
}

bool CExcelSheet::CellRun::Continues(int r, int c) const
{
    if (count == 0) return false;
    if (columns == 0)  // still on the first row
        return (r == row && c == column + count) || (r == row + 1 && c == column);
    return r == row + count / columns && c == column + count % columns;
}

void CExcelSheet::CellRun::Add(int r, int c)
{
    if (count == 0) {
        row = r;
        column = c;
        columns = 0;
    } else if (columns == 0 && r != row) {
        columns = count;
    }
    ++count;
}

void CExcelSheet::SetCell(int row, int column, const QString& text)
{
    if (!IsUsable() || !m_hasSheet || row < 1 || column < 1) return;
    // A cell out of turn writes what came before, so the later text wins.
    if (m_textRun.count && !m_textRun.Continues(row, column) && !FlushTexts()) return;
    m_textRun.Add(row, column);
    m_starts.push_back(m_texts.size());
    m_texts += text.toUtf8();
    m_texts += '\0';
}

QString CExcelSheet::CellName(int row, int column)
{
    if (row < 1 || column < 1 || column > 702) return QString();
    const int last = (column - 1) % 26;
    if (column < 27) return QStringLiteral("%1%2").arg(QChar('A' + last)).arg(row);
    const int first = (column - 1) / 26;  // 1 is A
    return QStringLiteral("%1%2%3").arg(QChar('A' + first - 1)).arg(QChar('A' + last)).arg(row);
}

void CExcelSheet::DrawBorder(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    if (!IsUsable() || !m_hasSheet) return;
    const int r1 = std::min(firstRow, lastRow), r2 = std::max(firstRow, lastRow);
    const int c1 = std::min(firstColumn, lastColumn), c2 = std::max(firstColumn, lastColumn);
    if (r1 < 1 || c1 < 1) return;
    if (r1 != r2 || c1 != c2) {
        m_rangeBorders.push_back({r1, c1, r2, c2});
        return;
    }
    if (m_borderRun.count && !m_borderRun.Continues(r1, c1) && !FlushCellBorders()) return;
    m_borderRun.Add(r1, c1);
}

bool CExcelSheet::FlushTexts()
{
    const CellRun run = m_textRun;
    m_textRun = CellRun();
    if (run.count == 0) return true;
    std::vector<const char*> texts;
    texts.reserve(m_starts.size());
    for (const qsizetype start : m_starts) texts.push_back(m_texts.constData() + start);
    const int width = run.Width(), rows = run.count / width, rest = run.count % width;
    const bool ok =
        m_session->SetTexts(run.row, run.column, rows, width, texts.data()) == QC_OK &&
        m_session->SetTexts(run.row + rows, run.column, 1, rest, texts.data() + qsizetype(rows) * width) == QC_OK;
    m_texts.clear();
    m_starts.clear();
    return ok || Fail(QStringLiteral("无法写入工作簿\n%1").arg(m_workbookPath));
}

bool CExcelSheet::FlushCellBorders()
{
    const CellRun run = m_borderRun;
    m_borderRun = CellRun();
    if (run.count == 0) return true;
    // Framing every cell of a rectangle is the same as one grid over it.
    const int width = run.Width(), rows = run.count / width, rest = run.count % width;
    const int lastColumn = run.column + width - 1;
    const bool ok =
        (rows == 0 || m_session->BorderGrid(run.row, run.column, run.row + rows - 1, lastColumn) == QC_OK) &&
        (rest == 0 ||
         m_session->BorderGrid(run.row + rows, run.column, run.row + rows, run.column + rest - 1) == QC_OK);
    return ok || Fail(QStringLiteral("无法写入工作簿\n%1").arg(m_workbookPath));
}

bool CExcelSheet::Flush()
{
    if (!FlushTexts() || !FlushCellBorders()) return false;
    const std::vector<Rect> ranges = std::move(m_rangeBorders);
    m_rangeBorders.clear();
    for (const Rect& rect : ranges)
        if (m_session->BorderAround(rect.r1, rect.c1, rect.r2, rect.c2) != QC_OK)
            return Fail(QStringLiteral("无法写入工作簿\n%1").arg(m_workbookPath));
    return true;
}

bool CExcelSheet::SaveWorkbook()
{
    if (!IsUsable()) return false;
    if (!Flush()) return false;
    if (m_session->Save() != QC_OK) return Fail(QStringLiteral("无法保存工作簿\n%1").arg(m_workbookPath));
    return true;
}

bool CExcelSheet::CloseAll(const QString& path)
{
    if (!IsUsable()) return false;
    m_textRun = CellRun();
    m_texts.clear();
    m_starts.clear();
    m_borderRun = CellRun();
    m_rangeBorders.clear();
    if (m_session->CloseDocument() != QC_OK)
        return Fail(QStringLiteral("无法关闭工作簿\n%1").arg(path.isEmpty() ? m_workbookPath : path));
    m_hasSheet = false;
    // The workbook is saved and closed. A kept office goes back; our own is quit,
    // and one that does not end is killed with the session.
    if (!m_pWarmOffice) m_session->Quit();
    Release();
    m_started = false;
    return true;
}
