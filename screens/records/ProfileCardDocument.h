#pragma once
#include "controls/PrintOutput.h"
#include "domain/records/ProfileCard.h"

class CDbConnection;
class QWidget;

// The card of one employee on A4, painted as the payslips are: a title, then
// each section as a caption over a bordered grid, continued on a next page
// only when a section does not fit.
class CProfileCardDocument : public CPrintDocument
{
public:
    explicit CProfileCardDocument(ProfileCard card);

    QPageLayout PageLayout() const override;
    QString Title() const override;
    bool Paint(QPagedPaintDevice& device) const override;
    // The pages the card takes on the device.
    int PageCount(const QPagedPaintDevice& device) const;

private:
    // The page on which each grid line (caption, header or row) starts a new page.
    std::vector<int> LineBreaks(const QPagedPaintDevice& device) const;

    ProfileCard m_card;
};

// The button's command: the card of the employee, saved as a PDF where the operator says.
void SaveProfileCardAs(CDbConnection& connection, const QString& number, QWidget* parent);
