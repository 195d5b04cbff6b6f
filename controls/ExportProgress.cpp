#include "controls/ExportProgress.h"

#include "base/AppGlobals.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

CExportProgress::CExportProgress(const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_pLabel(new QLabel(text, this))
{
    setObjectName(QStringLiteral("CExportProgress"));
    setWindowTitle(QString::fromUtf8(g_strAppTitle));
    setWindowModality(Qt::ApplicationModal);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0);  // busy: the steps have no known length
    bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pLabel);
    layout->addWidget(bar);
    m_pLabel->setMinimumWidth(280);
    setFixedSize(sizeHint());
}

void CExportProgress::SetText(const QString& text) { m_pLabel->setText(text); }

QString CExportProgress::Text() const { return m_pLabel->text(); }

void CExportProgress::End()
{
    m_bEnding = true;
    hide();
    deleteLater();
}

void CExportProgress::closeEvent(QCloseEvent* event)
{
    if (m_bEnding)
        event->accept();
    else
        event->ignore();
}
