#include "query/ExcelSheet.h"

#include "app/MessagePresenter.h"

#include <QStringList>

#include <algorithm>
#include <set>

CExcelSheet::CExcelSheet() { StartExcel(); }

CExcelSheet::~CExcelSheet() = default;  // the session ends the office and removes its profile

bool CExcelSheet::StartExcel() {
    if (m_started)
        return true;
    m_session = std::make_unique<CCalcSession>();
    if (m_session->Load() != QC_OK) {
        m_session.reset();
        AfxMessageBox(QStringLiteral("无法初始化COM的动态连接库!"));
        return false;
    }
    const int rc = m_session->Start();
    if (rc != QC_OK) {
        m_session.reset();  // kills whatever was started
        AfxMessageBox(rc == QC_ERR_RUNTIME ? QStringLiteral("无法初始化COM的动态连接库!")
                                           : QStringLiteral("无法启动Excel服务器!"));
        return false;
    }
    m_started = true;
    return true;
}

bool CExcelSheet::Fail(const QString& what) {
    m_failed = true;
    QString text = what;
    const QString detail = m_session ? m_session->Error() : QString();
    if (!detail.isEmpty())
        text += QStringLiteral("\n") + detail;
    AfxMessageBox(text);
    // Nothing more can be done with this workbook: let the office go now.
    m_session.reset();
    return false;
}

bool CExcelSheet::OpenWorkbook(const QString& path) {
    if (!IsUsable())
        return false;
    m_workbookPath = path;
    if (m_session->Open(path) != QC_OK)
        return Fail(QStringLiteral("无法打开工作簿\n%1").arg(path));
    m_hasSheet = false;
    return true;
}

bool CExcelSheet::SelectSheet(int index) {
    if (!IsUsable())
        return false;
    // The gathered cells belong to the sheet selected so far and must reach it before the session
    // moves to another.
    if (!Flush())
        return false;
    if (m_session->SelectSheet(index) != QC_OK)
        return Fail(QStringLiteral("工作簿\n%1\n中没有第%2个工作表").arg(m_workbookPath).arg(index));
    m_hasSheet = true;
    return true;
}

void CExcelSheet::SetCell(int row, int column, const QString& text) {
    if (!IsUsable() || !m_hasSheet || row < 1 || column < 1)
        return;
    m_cells[{row, column}] = text;
}

QString CExcelSheet::CellName(int row, int column) {
    if (row < 1 || column < 1 || column > 702)
        return QString();
    // Column 27 gives last 0 and first 1, so "AA"; column 702 gives last 25 and first 26, so "ZZ",
    // the end of the two-letter names.
    const int last = (column - 1) % 26;
    if (column < 27)
        return QStringLiteral("%1%2").arg(QChar('A' + last)).arg(row);
    const int first = (column - 1) / 26;  // 1 is A
    return QStringLiteral("%1%2%3").arg(QChar('A' + first - 1)).arg(QChar('A' + last)).arg(row);
}

void CExcelSheet::DrawBorder(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    if (!IsUsable() || !m_hasSheet)
        return;
    const int r1 = std::min(firstRow, lastRow), r2 = std::max(firstRow, lastRow);
    const int c1 = std::min(firstColumn, lastColumn), c2 = std::max(firstColumn, lastColumn);
    if (r1 < 1 || c1 < 1)
        return;
    if (r1 == r2 && c1 == c2)
        m_cellBorders.emplace_back(r1, c1);
    else
        m_rangeBorders.push_back({r1, c1, r2, c2});
}

bool CExcelSheet::Flush() {
    const auto failed = [this] { return Fail(QStringLiteral("无法写入工作簿\n%1").arg(m_workbookPath)); };

    if (!m_cells.empty()) {
        int r1 = INT_MAX, c1 = INT_MAX, r2 = 0, c2 = 0;
        for (const auto& [at, text] : m_cells) {
            r1 = std::min(r1, at.first), r2 = std::max(r2, at.first);
            c1 = std::min(c1, at.second), c2 = std::max(c2, at.second);
        }
        const qint64 area = qint64(r2 - r1 + 1) * (c2 - c1 + 1);
        if (area == qint64(m_cells.size())) {
            // A full rectangle: one block. The map is ordered by row, then column.
            QStringList texts;
            texts.reserve(m_cells.size());
            for (const auto& [at, text] : m_cells)
                texts << text;
            if (m_session->SetTexts(r1, c1, r2 - r1 + 1, c2 - c1 + 1, texts) != QC_OK)
                return failed();
        } else {
            for (const auto& [at, text] : m_cells)
                if (m_session->SetText(at.first, at.second, text) != QC_OK)
                    return failed();
        }
        m_cells.clear();
    }

    if (!m_cellBorders.empty()) {
        std::set<std::pair<int, int>> cells(m_cellBorders.begin(), m_cellBorders.end());
        int r1 = INT_MAX, c1 = INT_MAX, r2 = 0, c2 = 0;
        for (const auto& [r, c] : cells) {
            r1 = std::min(r1, r), r2 = std::max(r2, r);
            c1 = std::min(c1, c), c2 = std::max(c2, c);
        }
        // Framing every cell of a rectangle is the same as one grid over it.
        if (qint64(r2 - r1 + 1) * (c2 - c1 + 1) == qint64(cells.size())) {
            if (m_session->BorderGrid(r1, c1, r2, c2) != QC_OK)
                return failed();
        } else {
            for (const auto& [r, c] : cells)
                if (m_session->BorderAround(r, c, r, c) != QC_OK)
                    return failed();
        }
        m_cellBorders.clear();
    }
    for (const Rect& rect : m_rangeBorders)
        if (m_session->BorderAround(rect.r1, rect.c1, rect.r2, rect.c2) != QC_OK)
            return failed();
    m_rangeBorders.clear();
    return true;
}

bool CExcelSheet::SaveWorkbook() {
    if (!IsUsable())
        return false;
    if (!Flush())
        return false;
    if (m_session->Save() != QC_OK)
        return Fail(QStringLiteral("无法保存工作簿\n%1").arg(m_workbookPath));
    return true;
}

bool CExcelSheet::CloseAll(const QString& path) {
    if (!IsUsable())
        return false;
    m_cells.clear();
    m_cellBorders.clear();
    m_rangeBorders.clear();
    if (m_session->CloseDocument() != QC_OK)
        return Fail(QStringLiteral("无法关闭工作簿\n%1").arg(path.isEmpty() ? m_workbookPath : path));
    m_hasSheet = false;
    // The workbook is saved and closed; an office that does not end is killed with the session.
    m_session->Quit();
    m_session.reset();
    m_started = false;
    return true;
}
