#pragma once
#include "controls/PrintOutput.h"

#include <QStringList>

#include <functional>
#include <optional>

#include <vector>

class CListView;
class QMenu;
class QPoint;
class QWidget;

// The rows of a list as a printed table: the caption and date as title, the
// column titles on every page, each cell as the list shows it, a grid. Landscape
// when the table is wider than a portrait page; wider still, it is scaled to fit.
class CListDocument : public CPrintDocument
{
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

// The print menu of a list at the point: 预览..., 打印..., 保存为PDF.... The
// document is made only once a choice is made; none means there is nothing to
// print (and make has said so). addFirst puts entries of the caller's own above
// them (they act through their own signals).
void RunListPrintMenu(QWidget* parent, const QPoint& globalPos, const QString& caption,
                      const std::function<std::optional<CListDocument>()>& make,
                      const std::function<void(QMenu&)>& addFirst = {});
