#include "controls/ListView.h"

CListView::CListView(QWidget* parent) : QTableView(parent) {}
