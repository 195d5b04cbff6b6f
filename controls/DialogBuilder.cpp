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
#include <QSet>
#include <QWidget>

#include <algorithm>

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
    return QRect(MulDiv(du.x(), base.width(), 4), MulDiv(du.y(), base.height(), 8), MulDiv(du.width(), base.width(), 4),
                 MulDiv(du.height(), base.height(), 8));
}

QSize DialogClientSize(const DialogTemplate& dialog, const QFont& dialogFont)
{
    return DialogUnitsToPixels(dialogFont, QRect(0, 0, dialog.cx, dialog.cy)).size();
}

namespace {

// Dialog units by which the tops of two controls on one row may differ.
constexpr int kRowTolerance = 7;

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
int LineHeight(const ControlTemplate& c) { return c.kind == ControlKind::DropDownList ? std::min(c.cy, 14) : c.cy; }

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

std::vector<size_t> PositionalTabOrder(const DialogTemplate& dialog)
{
    // Rows from the top: a control whose top lies within half a line of the
    // first control of the current row stands on that row.
    std::vector<size_t> order;
    for (size_t i = 0; i < dialog.controls.size(); ++i)
        if (TakesFocus(dialog.controls[i].kind)) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return dialog.controls[a].y < dialog.controls[b].y; });
    std::vector<int> rowOf(dialog.controls.size(), 0);
    int row = -1;
    int rowTop = 0;
    for (size_t i : order) {
        const ControlTemplate& c = dialog.controls[i];
        if (row < 0 || c.y >= rowTop + kRowTolerance) {
            ++row;
            rowTop = c.y;
        }
        rowOf[i] = row;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (rowOf[a] != rowOf[b]) return rowOf[a] < rowOf[b];
        return dialog.controls[a].x < dialog.controls[b].x;
    });
    return order;
}

QChar MnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return {};
}

QString WithMnemonic(const QString& text, QChar letter)
{
    // Before a closing colon, as "用户名(&N)：" stands.
    qsizetype at = text.size();
    while (at > 0 && (text[at - 1] == u'：' || text[at - 1] == u':' || text[at - 1].isSpace())) --at;
    return text.left(at) + QStringLiteral("(&") + letter + u')' + text.mid(at);
}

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

    // Tab order follows the layout: row by row from the top, left to right.
    const std::vector<size_t> order = PositionalTabOrder(dialog);
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(widgets[order[i - 1]], widgets[order[i]]);

    std::vector<int> buddyOf(widgets.size(), -1);
    QSet<QChar> taken;
    for (size_t i = 0; i < widgets.size(); ++i) {
        const QChar letter = MnemonicOf(QString::fromUtf8(dialog.controls[i].text));
        if (!letter.isNull()) taken.insert(letter);
        if (dialog.controls[i].kind == ControlKind::StaticText) buddyOf[i] = BuddyIndex(dialog.controls, i);
    }
    for (size_t i = 0; i < widgets.size(); ++i)
        if (buddyOf[i] >= 0) static_cast<QLabel*>(widgets[i])->setBuddy(widgets[size_t(buddyOf[i])]);
    // Labels without a letter of their own get the first free one, in the tab
    // order of the entries they name: the letters of the label, then A to Z, then 1 to 9.
    std::vector<size_t> labels;
    for (size_t entry : order)
        for (size_t i = 0; i < widgets.size(); ++i)
            // A label with an id is text the screen writes (figures), not the name of a field.
            if (buddyOf[i] == static_cast<int>(entry) && IsEntry(dialog.controls[entry].kind) &&
                dialog.controls[i].id == -1 && dialog.controls[i].text[0] != '\0')
                labels.push_back(i);
    for (size_t i : labels) {
        auto* label = static_cast<QLabel*>(widgets[i]);
        QWidget* buddy = widgets[static_cast<size_t>(buddyOf[i])];
        if (!MnemonicOf(label->text()).isNull()) continue;
        QString candidates;
        for (QChar ch : label->text())
            if (ch.isLetterOrNumber() && ch.unicode() < 128) candidates += ch.toUpper();
        candidates += QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789");
        for (QChar ch : candidates) {
            if (taken.contains(ch)) continue;
            taken.insert(ch);
            // The letter takes room the template did not give the text: the label
            // widens into the gap before an entry on its line, and where even
            // that is too narrow, the letter stands in place of the colon.
            const QString text = label->text();
            const QRect b = buddy->geometry();
            const bool entryBeside = b.left() > label->x() && b.top() < label->geometry().bottom();
            const int room = entryBeside ? b.left() - label->x() - 1 : parent->width() - label->x();
            const auto width = [label](const QString& t) {
                return label->fontMetrics().horizontalAdvance(QString(t).remove(u'&')) + 1;
            };
            QString marked = WithMnemonic(text, ch);
            if (width(marked) > room) {
                QString bare = text;
                while (!bare.isEmpty() && (bare.back() == u'：' || bare.back() == u':')) bare.chop(1);
                marked = WithMnemonic(bare, ch);
            }
            label->setText(marked);
            if (width(marked) > label->width()) {
                label->resize(std::max(label->width(), std::min(width(marked), room)), label->height());
                label->setWordWrap(false);
            }
            if (width(marked) > label->width()) {
                // Still short: it reaches left into the gap after its neighbour.
                int left = 0;
                const QRect l = label->geometry();
                for (QWidget* other : widgets)
                    if (other != label && other->geometry().right() < l.left() &&
                        other->geometry().top() <= l.bottom() && l.top() <= other->geometry().bottom())
                        left = std::max(left, other->geometry().right() + 2);
                const int x = std::max(left, l.right() + 1 - width(marked));
                label->setGeometry(x, l.y(), l.right() + 1 - x, l.height());
            }
            break;
        }
    }
    for (size_t i = 0; i < widgets.size(); ++i)
        if (dialog.controls[i].kind == ControlKind::StaticText && buddyOf[i] < 0) {
            auto* label = static_cast<QLabel*>(widgets[i]);
            label->setText(WithoutMnemonic(label->text()));
        }
    return widgets;
}
