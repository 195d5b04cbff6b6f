#pragma once
#include <QDialog>

class QLabel;

// The modal window that stands while an export runs: the step being done and a
// busy bar. The operator cannot end it: it has no close button and ignores Esc
// and close requests. Only End (the export done, or a box coming up) takes it
// down.
class CExportProgress : public QDialog
{
    Q_OBJECT
public:
    explicit CExportProgress(const QString& text, QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;
    // Hides the window for good; it deletes itself later.
    void End();

    void reject() override {}  // Esc

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_pLabel;
    bool m_bEnding = false;
};
