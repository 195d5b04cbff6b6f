#pragma once
// Preview, print and PDF for any document that paints its own pages: the same
// painter serves the preview's printer, a real printer and the PDF writer.

#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QWidget;

class CPrintDocument
{
public:
    virtual ~CPrintDocument() = default;

    // The page the document is laid out for; the device's own page wins when the
    // operator changes it in the preview or the print dialog.
    virtual QPageLayout PageLayout() const = 0;
    // The PDF's title.
    virtual QString Title() const = 0;
    // Paints every page on the device; false when the device cannot be painted on.
    virtual bool Paint(QPagedPaintDevice& device) const = 0;
};

// A4 with 15 mm margins all round.
QPageLayout A4Layout(QPageLayout::Orientation orientation = QPageLayout::Portrait);

// "宋体" (through the dialogs' substitution) at that size.
QFont DocumentFont(double pointSize, bool bold = false);

// Paints pages 0 to pageCount - 1, each with the footer "第N页 共M页" at the
// bottom; paintPage gets the area above the footer in device pixels.
using PagePainter = std::function<void(QPainter& painter, int page, const QRectF& body)>;
bool PaintPages(QPagedPaintDevice& device, int pageCount, const PagePainter& paintPage);
// The height the footer takes on the device.
double FooterHeight(const QPagedPaintDevice& device);
// Device pixels in one millimetre.
double PixelsPerMm(const QPagedPaintDevice& device);

// A modal preview with that window title; Esc closes it.
void PreviewDocument(const CPrintDocument& document, const QString& title, QWidget* parent);
// The print dialog, then the pages on the printer chosen there. False when cancelled or failed.
bool PrintDocument(const CPrintDocument& document, QWidget* parent);
// Asks for a file ("保存为PDF", the suggested name in the folder last used this run,
// at first the home folder), writes the PDF there in one step and says where;
// "无法写入文件：<path>" and no file when that fails. False when cancelled or failed.
bool SaveDocumentAsPdf(const CPrintDocument& document, const QString& suggestedName, QWidget* parent);
// Writes the PDF file, all of it or nothing; reason gets the system's when it fails.
bool WritePdfFile(const CPrintDocument& document, const QString& path, QString* reason = nullptr);
