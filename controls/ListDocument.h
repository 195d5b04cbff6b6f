#pragma once
#include "controls/PrintOutput.h"

#include <QStringList>

#include <vector>

class CListView;

// The rows of a list as a printed table: the caption and date as title, the
// column titles on every page, each cell as the list shows it, a grid. Landscape
// when the table is wider than a portrait page; wider still, it is scaled to fit.
class CListDocument : public CPrintDocument {
public:
    // Copies the titles and texts: the list may change afterwards.
    CListDocument(const QString& caption, const QString& date, const CListView& list);
    CListDocument(const QString& caption, const QString& date, QStringList titles, std::vector<QStringList> rows);

    QPageLayout PageLayout() const override;
    QString Title() const override;
    bool Paint(QPagedPaintDevice& device) const override;

private:
    QString m_strCaption;
    QString m_strDate;
    QStringList m_titles;
    std::vector<QStringList> m_rows;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
};
