#pragma once
#include <QTableView>

// The report list of every screen: titled columns with widths, rows of texts,
// single full-row selection, grid lines.
class CListView : public QTableView {
    Q_OBJECT
public:
    explicit CListView(QWidget* parent = nullptr);
};
