#include "controls/DialogBuilder.h"

#include "controls/IconButton.h"
#include "controls/IconResources.h"
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <climits>
#include <cstdlib>
#include <limits>

void EnsureDialogFontSubstitutions()
{
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("宋体"),
                                   {QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")});
        return true;
    }();
    (void)done;
}

QFont DialogFont(const DialogTemplate& dialog)
{
    EnsureDialogFontSubstitutions();
    QFont font(QString::fromUtf8(dialog.fontFace));
    font.setPointSize(dialog.pointSize);
    return font;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long divisor = std::llabs(static_cast<long long>(denominator));
    const long long quotient = (std::llabs(product) + divisor / 2) / divisor;
    const bool negative = (product < 0) != (denominator < 0);
    const long long result = negative ? -quotient : quotient;
    if (result < INT_MIN || result > INT_MAX) return -1;
    return static_cast<int>(result);
}

QSize DialogBaseUnits(const QFont& dialogFont)
{
    const QFontMetrics metrics(dialogFont);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((width / 26 + 1) / 2, metrics.height());
}

QRect DialogUnitsToPixels(const QFont& dialogFont, QRect du)
{
    const QSize base = DialogBaseUnits(dialogFont);
    return QRect(MulDiv(du.x(), base.width(), 4), MulDiv(du.y(), base.height(), 8),
                 MulDiv(du.width(), base.width(), 4), MulDiv(du.height(), base.height(), 8));
}

QSize DialogClientSize(const DialogTemplate& dialog, const QFont& dialogFont)
{
    return DialogUnitsToPixels(dialogFont, QRect(0, 0, dialog.cx, dialog.cy)).size();
}

namespace {

bool TakesFocus(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::ListView:
    case ControlKind::DropDownList:
    case ControlKind::CheckBox:
    case ControlKind::Grid: return true;
    default: return false;
    }
}

bool IsEntry(ControlKind kind)
{
    return kind == ControlKind::Edit || kind == ControlKind::DropDownList || kind == ControlKind::ListView ||
           kind == ControlKind::Grid;
}

// "&&" stays one "&", a single "&" goes; for a label that has nothing to move the focus to.
QString WithoutMnemonic(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') out += u'&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The closed height of a drop-down list in dialog units, for finding its line.
int LineHeight(const ControlTemplate& c)
{
    return c.kind == ControlKind::DropDownList ? std::min(c.cy, 14) : c.cy;
}

// The control a static text names: the next one in tab order, as the mnemonic
// moves the focus there. Where two texts stand together in the order (a template
// lists a label before its neighbour's), the label names the nearest entry to its
// right on its own line instead. -1 when there is none.
int BuddyIndex(const std::vector<ControlTemplate>& controls, size_t label)
{
    if (label + 1 < controls.size() && TakesFocus(controls[label + 1].kind)) return static_cast<int>(label + 1);
    const ControlTemplate& l = controls[label];
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlTemplate& c = controls[i];
        if (!IsEntry(c.kind) || c.x < l.x + l.cx / 2) continue;
        const bool sameLine = c.y < l.y + l.cy && l.y < c.y + LineHeight(c);
        if (!sameLine) continue;
        const int distance = c.x - (l.x + l.cx);
        if (distance < bestDistance) best = static_cast<int>(i), bestDistance = distance;
    }
    return best;
}

QWidget* CreateWidget(const ControlTemplate& c, QWidget* parent)
{
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
    case ControlKind::StaticText: {
        auto* label = new QLabel(text, parent);
        // The platform's static text: top-left, wrapped at the right edge.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(parent);
        if (c.style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
        edit->setFrame((c.style & WS_BORDER) != 0);
        return edit;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* button = new CIconButton(parent);
        button->setText(text);
        if (c.kind == ControlKind::DefPushButton || (c.style & BS_DEFPUSHBUTTON)) button->setDefault(true);
        return button;
    }
    case ControlKind::ListView: return new CListView(parent);
    case ControlKind::DropDownList: return new CMultiColumnCombo(parent);
    case ControlKind::Icon: {
        auto* label = new QLabel(parent);
        label->setPixmap(LoadIconPixmap(text.toInt(), QSize(32, 32)));
        return label;
    }
    case ControlKind::GroupBox: return new QGroupBox(text, parent);
    case ControlKind::Chart: {
        auto* view = new QChartView(parent);
        view->chart()->setAnimationOptions(QChart::NoAnimation);
        view->setRenderHint(QPainter::Antialiasing);
        view->setFrameShape(QFrame::Box);
        view->setBackgroundBrush(Qt::white);
        view->setFocusPolicy(Qt::NoFocus);  // nothing to do with keys: its figures are in a list beside it
        return view;
    }
    case ControlKind::CheckBox: return new QCheckBox(text, parent);
    case ControlKind::Grid: {
        auto* grid = new QTableView(parent);
        grid->setShowGrid(true);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        return grid;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->hide();
        return bar;
    }
    }
    return new QWidget(parent);
}

}  // namespace

std::vector<QWidget*> BuildDialogControls(const DialogTemplate& dialog, QWidget* parent)
{
    const QFont font = DialogFont(dialog);
    const QSize base = DialogBaseUnits(font);
    std::vector<QWidget*> widgets;
    widgets.reserve(dialog.controls.size());

    for (const ControlTemplate& c : dialog.controls) {
        QWidget* w = CreateWidget(c, parent);
        w->setFont(font);
        if (c.id != -1) w->setObjectName(QString::number(c.id));
        w->setProperty("controlId", c.id);

        QRect rect = DialogUnitsToPixels(font, QRect(c.x, c.y, c.cx, c.cy));
        if (c.kind == ControlKind::DropDownList) {
            // The template gives the height with the list dropped; closed, the box
            // is one line high, and the list shows as many entries as fit below it.
            const int closed = w->sizeHint().height();
            auto* combo = static_cast<CMultiColumnCombo*>(w);
            combo->setMaxVisibleItems(std::max(1, (rect.height() - closed) / std::max(1, base.height())));
            combo->setProperty("droppedHeight", rect.height());
            rect.setHeight(closed);
        } else if (c.kind == ControlKind::Icon) {
            // An icon control takes the size of its icon.
            rect.setSize(QSize(32, 32));
        }
        w->setGeometry(rect);

        if (TakesFocus(c.kind)) w->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        if (c.style & WS_DISABLED) w->setEnabled(false);
        widgets.push_back(w);
    }

    // Tab order is template order.
    QWidget* previous = nullptr;
    for (size_t i = 0; i < widgets.size(); ++i) {
        if (!TakesFocus(dialog.controls[i].kind)) continue;
        if (previous) QWidget::setTabOrder(previous, widgets[i]);
        previous = widgets[i];
    }

    for (size_t i = 0; i < widgets.size(); ++i) {
        if (dialog.controls[i].kind != ControlKind::StaticText) continue;
        auto* label = static_cast<QLabel*>(widgets[i]);
        const int buddy = BuddyIndex(dialog.controls, i);
        if (buddy >= 0)
            label->setBuddy(widgets[static_cast<size_t>(buddy)]);
        else
            label->setText(WithoutMnemonic(label->text()));
    }
    return widgets;
}
