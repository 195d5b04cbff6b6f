#include "controls/PrintOutput.h"

#include "base/FileSave.h"
#include "controls/UiHelper.h"
#include "controls/DialogBuilder.h"
#include "controls/WindowMemory.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include <algorithm>

QPageLayout A4Layout(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

QFont DocumentFont(double pointSize, bool bold)
{
    EnsureDialogFontSubstitutions();
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// At 300 dots per inch this gives 300 / 25.4, about 11.8 pixels.
double PixelsPerMm(const QPagedPaintDevice& device) { return device.logicalDpiY() / 25.4; }

namespace {

QFont FooterFont() { return DocumentFont(9); }

}  // namespace

// Measured on the device, since the same 9-point font takes more pixels at a higher resolution. Of
// the two line heights the text fills the lower one, and the other keeps it apart from the body.
double FooterHeight(const QPagedPaintDevice& device) { return QFontMetricsF(FooterFont(), &device).height() * 2; }

bool PaintPages(QPagedPaintDevice& device, int pageCount, const PagePainter& paintPage)
{
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // The painter starts at the top left of the area inside the margins.
    const QRectF area(0, 0, device.width(), device.height());
    const double footer = FooterHeight(device);
    const QRectF body(area.left(), area.top(), area.width(), area.height() - footer);
    // A count of 0 still gives one page with its footer, so paintPage must cope with page 0 of an
    // empty document.
    const int pages = std::max(1, pageCount);
    for (int page = 0; page < pages; ++page) {
        // Beginning the painter has already opened the first page; a new page before page 0 would
        // leave a blank sheet in front.
        if (page > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        // The saved state keeps paintPage's transformations, clipping and pens away from the
        // footer. The footer's own font and pen stay set for the next page, so paintPage should
        // choose its own each time.
        painter.save();
        paintPage(painter, page, body);
        painter.restore();
        painter.setFont(FooterFont());
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), body.bottom(), area.width(), footer), Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("第%1页 共%2页").arg(page + 1).arg(pages));
    }
    return painter.end();
}

void PreviewDocument(const CPrintDocument& document, const QString& title, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(document.PageLayout());
    printer.setDocName(document.Title());
    // The preview keeps a pointer to the printer, so the printer is declared first and destroyed
    // last.
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(title);
    // Room for the whole tool bar and a page at a readable size.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // A screen 1920 pixels wide gives min(1728, 1000) = 1000, one 1000 wide gives 900.
        preview.resize(std::min(room.width() * 9 / 10, 1000), room.height() * 9 / 10);
    }
    // The signal comes again when the operator changes the page setup, and the document is then
    // painted anew. Capturing it by reference works because exec returns only after the preview
    // has closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document](QPrinter* device) { document.Paint(*device); });
    preview.exec();
}

bool PrintDocument(const CPrintDocument& document, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(document.PageLayout());
    printer.setDocName(document.Title());
    QPrintDialog dialog(&printer, parent);
    // Cancelling returns false without a message; only a failed Paint shows one.
    if (dialog.exec() != QDialog::Accepted) return false;
    if (document.Paint(printer)) return true;
    CUiHelper().ShowError(QStringLiteral("无法打印：") + printer.printerName());
    return false;
}

bool WritePdfFile(const CPrintDocument& document, const QString& path, QString* reason)
{
    QString why;
    const bool written = SaveFileWhole(
        path,
        [&document](QIODevice& file) {
            // The writer lives only within this callback, so it is gone before SaveFileWhole goes
            // on with the file.
            QPdfWriter writer(&file);
            writer.setPageLayout(document.PageLayout());
            writer.setTitle(document.Title());
            writer.setCreator(QStringLiteral("Quorvan 人事管理系统"));
            return document.Paint(writer);
        },
        why);
    if (reason) *reason = why;
    return written;
}

bool SaveDocumentAsPdf(const CPrintDocument& document, const QString& suggestedName, QWidget* parent)
{
    const QString kind = QStringLiteral("pdf");
    QFileDialog dialog(parent, QStringLiteral("保存为PDF"),
                       QDir(WindowMemory::StartFolder(kind, WindowMemory::ExportFolder())).filePath(suggestedName),
                       QStringLiteral("PDF 文件 (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const QString path = QDir::cleanPath(dialog.selectedFiles().constFirst());
    WindowMemory::RememberFileFolder(kind, path);

    const CUiHelper ui;
    if (!WritePdfFile(document, path)) {
        ui.ShowError(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path));
        return false;
    }
    ui.ShowInfo(QStringLiteral("已保存：") + QDir::toNativeSeparators(path));
    return true;
}
