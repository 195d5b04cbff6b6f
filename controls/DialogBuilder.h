#pragma once
// Makes the widgets of a dialog template: dialog units become pixels through the
// base units of the dialog's font, the way the platform the templates were drawn
// for does it, so that every screen keeps its proportions.

#include "controls/DialogTemplates.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QSize>

#include <vector>

class QWidget;

// Maps "宋体" to a Song face that is installed ("AR PL UMing CN", then
// "WenQuanYi Micro Hei"); runs once, later calls do nothing.
void EnsureDialogFontSubstitutions();

// The template's font (face and point size), substitutions in place.
QFont DialogFont(const DialogTemplate& dialog);

// number * numerator / denominator, rounded half away from zero; -1 for a zero
// denominator or a result outside 32 bits.
int MulDiv(int number, int numerator, int denominator);

// Base units of a font in pixels: width = (advance of A-Z a-z / 26 + 1) / 2, height = line height.
QSize DialogBaseUnits(const QFont& dialogFont);

// x and cx scale by base width / 4, y and cy by base height / 8, each rounded.
QRect DialogUnitsToPixels(const QFont& dialogFont, QRect du);

// The client size of the dialog in pixels.
QSize DialogClientSize(const DialogTemplate& dialog, const QFont& dialogFont);

// The controls that take the focus, in the order Tab moves through them: row by
// row from the top, left to right within a row. Indexes into dialog.controls.
std::vector<size_t> PositionalTabOrder(const DialogTemplate& dialog);

// The letter after a single "&", upper case; none without one.
QChar MnemonicOf(const QString& text);
// The text with "(&X)" before its closing colon.
QString WithMnemonic(const QString& text, QChar letter);

// Creates one widget per control, children of the dialog, in template order: at
// its position, in the dialog font, objectName the id (none for -1), in the
// positional tab order, and each static text the buddy of the control it names,
// with a mnemonic unique in the dialog. Returns them in template order.
std::vector<QWidget*> BuildDialogControls(const DialogTemplate& dialog, QWidget* parent);
