#include "base/MessagePresenter.h"
#include "controls/DialogBuilder.h"
#include "controls/IconButton.h"
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "controls/TemplateDialog.h"
#include "controls/ControlIds.h"
#include "controls/DialogTemplates.h"
#include "controls/WindowMemory.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Shots.h"
#include "app/MainMenu.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

// Records which handler ran; the defaults still end the dialog.
class RecordingDialog : public CTemplateDialog
{
public:
    using CTemplateDialog::CTemplateDialog;
    // Checked inside the modal loop and again after it, so both a missing and a repeated
    // initialization show up.
    int initCalls = 0;
    // Handlers in the order they ran; a list instead of a flag, so that two handlers running for
    // one action is caught as well.
    QStringList calls;

    bool OnInitDialog() override
    {
        // Counts, then hands over to the base, so the dialog initializes as it would without the
        // recording.
        ++initCalls;
        return CTemplateDialog::OnInitDialog();
    }
    void OnOK() override
    {
        calls << QStringLiteral("OK");
        CTemplateDialog::OnOK();
    }
    void OnCancel() override
    {
        calls << QStringLiteral("Cancel");
        CTemplateDialog::OnCancel();
    }
};

const char* KindClass(ControlKind kind)
{
    switch (kind) {
    case ControlKind::StaticText:
    case ControlKind::Icon: return "QLabel";
    case ControlKind::Edit: return "QLineEdit";
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: return "CIconButton";
    case ControlKind::ListView: return "CListView";
    case ControlKind::DropDownList: return "CMultiColumnCombo";
    case ControlKind::GroupBox: return "QGroupBox";
    case ControlKind::Chart: return "QChartView";
    case ControlKind::CheckBox: return "QCheckBox";
    case ControlKind::Grid: return "QTableView";
    case ControlKind::ProgressBar: return "QProgressBar";
    }
    return "";
}

// Finds a label by its template text, since a caption may have no id of its own to look up. The
// text must match byte for byte in UTF-8, with any & and the full-width colon. The first match
// wins; null when there is none or the widget is not a QLabel.
QLabel* LabelWithText(const CTemplateDialog& dlg, const char* text)
{
    const auto& controls = dlg.Template()->controls;
    // One index serves both lists, which relies on the dialog keeping its widgets in template
    // order; everyTemplateBuilds checks that.
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].kind == ControlKind::StaticText && qstrcmp(controls[i].text, text) == 0)
            return qobject_cast<QLabel*>(dlg.Controls()[i]);
    return nullptr;
}

}  // namespace

class TestDialogTemplates : public QObject
{
    Q_OBJECT

private slots:
    void dialogFontHasSongMetrics()
    {
        // QFontInfo reports the font really in use, not the one asked for, so a machine that lacks
        // this font fails here by name before any pixel figure is compared.
        const QFont font = DialogFont(*FindDialogTemplate(IDD_LOGIN));
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("AR PL UMing CN"));
        // A dialog unit is a quarter of the base width and an eighth of the base height: 6/4 and
        // 12/8 both make 1.5 pixels.
        QCOMPARE(DialogBaseUnits(font), QSize(6, 12));
        QCOMPARE(DialogClientSize(*FindDialogTemplate(IDD_ATTENDANCE), font), QSize(500, 315));
    }

    void mulDivRounds_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << 8 << 12 << 8 << 12;
        // 15*12/8 is 22.5 and becomes 23; truncation would give 22 and shift controls by a pixel.
        QTest::newRow("half rounds up") << 15 << 12 << 8 << 23;
        QTest::newRow("below half rounds down") << 5 << 5 << 4 << 6;
        QTest::newRow("above half rounds up") << 7 << 5 << 4 << 9;
        // -3*6/4 is -4.5 and must become -5. Adding half the denominator without regard to the
        // sign would give -4.
        QTest::newRow("negative half away from zero") << -3 << 6 << 4 << -5;
        // -1 is the answer both for a zero denominator and for a result that does not fit an int,
        // so a caller cannot tell it from a true -1.
        QTest::newRow("zero denominator") << 5 << 3 << 0 << -1;
        QTest::newRow("100*3/2") << 100 << 3 << 2 << 150;
        QTest::newRow("INT_MAX*2 is too large") << INT_MAX << 2 << 1 << -1;
        QTest::newRow("INT_MIN*2 is too small") << INT_MIN << 2 << 1 << -1;
        QTest::newRow("INT_MAX*INT_MAX") << INT_MAX << INT_MAX << 1 << -1;
        // The product is 2^62, and dividing by -1 gives -2^62, still far below INT_MIN, hence -1.
        QTest::newRow("INT_MIN*INT_MIN") << INT_MIN << INT_MIN << -1 << -1;
        QTest::newRow("INT_MIN itself fits") << INT_MIN << 1 << 1 << INT_MIN;
        // Only the final quotient has to fit. The product here needs about 62 bits, so an int
        // intermediate would overflow before the division brings it back to INT_MAX.
        QTest::newRow("INT_MAX back into range") << INT_MAX << INT_MAX << INT_MAX << INT_MAX;
    }
    void mulDivRounds()
    {
        QFETCH(int, number);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, expected);
        QCOMPARE(MulDiv(number, numerator, denominator), expected);
    }

    // Pixel rectangles of the login box at 6 x 12 base units, rounded, not truncated.
    void loginGeometry_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QRect>("pixels");
        QTest::newRow("user name") << IDC_LOGIN_NAME << QRect(111, 23, 218, 21);
        QTest::newRow("password") << IDC_LOGIN_PASSWORD << QRect(113, 68, 216, 21);
        QTest::newRow("OK") << int(IDOK) << QRect(11, 111, 87, 27);
        QTest::newRow("Cancel") << int(IDCANCEL) << QRect(242, 111, 87, 27);
    }
    void loginGeometry()
    {
        QFETCH(int, id);
        QFETCH(QRect, pixels);
        CTemplateDialog dlg(IDD_LOGIN);
        QCOMPARE(dlg.size(), QSize(339, 149));
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("登录"));
        QVERIFY(dlg.Control(id));
        QCOMPARE(dlg.Control(id)->geometry(), pixels);
    }

    // Every template builds: each control is there by id, of the class its kind
    // asks for, in the dialog font, inside the dialog, and in template tab order.
    void everyTemplateBuilds_data()
    {
        QTest::addColumn<int>("templateId");
        for (const DialogTemplate& t : DialogTemplates()) QTest::newRow(QByteArray::number(t.id).constData()) << t.id;
    }
    // Two templates under one id: the second could never be opened.
    void templateIdsAreUnique()
    {
        QSet<int> ids;
        for (const DialogTemplate& t : DialogTemplates()) {
            QVERIFY2(!ids.contains(t.id), qPrintable(QString::number(t.id)));
            ids.insert(t.id);
        }
    }

    void everyTemplateBuilds()
    {
        QFETCH(int, templateId);
        CTemplateDialog dlg(templateId);
        const DialogTemplate& t = *dlg.Template();
        const QFont font = DialogFont(t);
        QCOMPARE(dlg.size(), DialogClientSize(t, font));
        QCOMPARE(dlg.Controls().size(), t.controls.size());

        QSet<int> ids;
        std::vector<QWidget*> focusable;
        for (size_t i = 0; i < t.controls.size(); ++i) {
            const ControlTemplate& c = t.controls[i];
            QWidget* w = dlg.Controls()[i];
            const QString where = QStringLiteral("control %1 (#%2)").arg(c.id).arg(i);
            QVERIFY2(w->inherits(KindClass(c.kind)), qPrintable(where));
            QCOMPARE(w->font().family(), font.family());
            if (c.id != -1) {
                QVERIFY2(!ids.contains(c.id), qPrintable(where + " id twice"));
                ids.insert(c.id);
                QCOMPARE(dlg.Control(c.id), w);
                QCOMPARE(w->objectName(), QString::number(c.id));
            } else {
                QVERIFY(w->objectName().isEmpty());
            }

            const QRect expected = DialogUnitsToPixels(font, QRect(c.x, c.y, c.cx, c.cy));
            if (c.kind == ControlKind::DropDownList) {
                QCOMPARE(w->pos(), expected.topLeft());
                QCOMPARE(w->width(), expected.width());
                QVERIFY2(w->height() < expected.height() || expected.height() <= w->sizeHint().height(),
                         qPrintable(where + " closed combo not one line high"));
            } else if (c.kind == ControlKind::StaticText) {
                // A label may widen for its mnemonic, into the gaps beside it.
                QCOMPARE(w->y(), expected.y());
                QCOMPARE(w->height(), expected.height());
                QVERIFY2(w->x() <= expected.x() && w->geometry().right() >= expected.right(), qPrintable(where));
            } else if (c.kind != ControlKind::Icon) {
                QCOMPARE(w->geometry(), expected);
            }
            QVERIFY2(QRect(QPoint(0, 0), dlg.size()).contains(w->geometry()),
                     qPrintable(where + " outside the dialog"));
            if (w->focusPolicy() & Qt::TabFocus) focusable.push_back(w);
        }

        // Walk the focus chain from the first control in the layout and keep the dialog's controls.
        if (focusable.empty()) return;
        std::vector<QWidget*> byPosition;
        for (size_t i : PositionalTabOrder(t)) byPosition.push_back(dlg.Controls()[i]);
        std::vector<QWidget*> chain{byPosition.front()};
        for (QWidget* w = chain.front()->nextInFocusChain(); w != chain.front(); w = w->nextInFocusChain())
            if (std::find(focusable.begin(), focusable.end(), w) != focusable.end()) chain.push_back(w);
        QVERIFY(chain == byPosition);
    }

    // The layout rules of every template, checked from the widgets: Tab never goes
    // back up a row nor left within one; every label that names an entry has a
    // mnemonic, and no two controls of a dialog share one.
    void layoutRulesOfEveryTemplate()
    {
        for (const DialogTemplate& t : DialogTemplates()) {
            CTemplateDialog dlg(t.id);
            const QString name = QString::number(t.id);
            std::vector<QWidget*> chain;
            for (QWidget* w : dlg.Controls())
                if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
            if (!chain.empty()) {
                const int line = DialogBaseUnits(DialogFont(t)).height();  // 8 dialog units
                // The leftmost control of the top row.
                const int top = (*std::min_element(chain.begin(), chain.end(), [](QWidget* a, QWidget* b) {
                                    return a->y() < b->y();
                                }))->y();
                QWidget* first = nullptr;
                for (QWidget* w : chain)
                    if (w->y() < top + line * 7 / 8 && (!first || w->x() < first->x())) first = w;
                std::vector<QWidget*> walked{first};
                for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain())
                    if (std::find(chain.begin(), chain.end(), w) != chain.end()) walked.push_back(w);
                QCOMPARE(walked.size(), chain.size());
                int rowTop = walked.front()->y();
                for (size_t i = 1; i < walked.size(); ++i) {
                    const QWidget* a = walked[i - 1];
                    const QWidget* b = walked[i];
                    const QString where = name + " " + a->objectName() + " -> " + b->objectName();
                    if (b->y() < rowTop + line * 7 / 8) {
                        QVERIFY2(b->x() > a->x(), qPrintable(where + " goes left"));
                    } else {
                        QVERIFY2(b->y() >= rowTop, qPrintable(where + " goes up"));
                        rowTop = b->y();
                    }
                }
            }
            // A screen with a list grows from the template's size, its list taking the room and
            // what stands below the list keeping its distance from the bottom; the others stay fixed.
            const QSize base = DialogClientSize(t, DialogFont(t));
            auto* list = dlg.findChild<CListView*>();
            const bool grows =
                list || dlg.findChild<QTableView*>() || dlg.findChild<QWidget*>(QString::number(IDC_STATISTICS_CHART));
            QCOMPARE(dlg.minimumSize(), base);
            QCOMPARE(dlg.maximumSize() == base, !grows);
            if (list) {
                const QRect listBefore = list->geometry();
                std::vector<QRect> before;
                for (QWidget* w : dlg.Controls()) before.push_back(w->geometry());
                dlg.show();
                dlg.resize(base + QSize(200, 150));
                QTRY_COMPARE(dlg.size(), base + QSize(200, 150));
                for (size_t i = 0; i < before.size(); ++i) {
                    QWidget* w = dlg.Controls()[i];
                    const QString where = name + " #" + QString::number(i);
                    if (qobject_cast<CListView*>(w) || w->inherits("QChartView"))
                        QCOMPARE(w->height(), before[i].height() + 150);
                    else if (before[i].top() > listBefore.bottom())
                        QVERIFY2(w->y() == before[i].y() + 150, qPrintable(where + " below the list"));
                    else
                        QVERIFY2(w->geometry() == before[i], qPrintable(where + " above the list"));
                    QVERIFY2(QRect(QPoint(0, 0), dlg.size()).contains(w->geometry()), qPrintable(where + " outside"));
                }
                QCOMPARE(list->width(), listBefore.width() +
                                            (dlg.findChild<QWidget*>(QString::number(IDC_STATISTICS_CHART)) ? 0 : 200));
                SaveShot(dlg.grab(), QStringLiteral("resized_%1.png").arg(t.id));
            }

            QSet<QChar> letters;
            for (QObject* o : dlg.children()) {
                QString text;
                if (auto* label = qobject_cast<QLabel*>(o)) {
                    text = label->text();
                    const bool namesEntry = qobject_cast<QLineEdit*>(label->buddy()) ||
                                            qobject_cast<QComboBox*>(label->buddy()) ||
                                            qobject_cast<QAbstractItemView*>(label->buddy());
                    const int id = label->property("controlId").toInt();
                    // A text the screen writes (figures) gets no letter.
                    if (id != -1 && qobject_cast<QLabel*>(dlg.Control(id)))
                        QCOMPARE(label->text(),
                                 QString::fromUtf8(
                                     std::find_if(t.controls.begin(), t.controls.end(), [id](const ControlTemplate& c) {
                                         return c.id == id;
                                     })->text));
                    if (namesEntry && id == -1) {
                        QVERIFY2(!MnemonicOf(text).isNull(), qPrintable(name + " " + text));
                        const int shown = label->fontMetrics().horizontalAdvance(QString(text).remove(u'&'));
                        QVERIFY2(shown <= label->width(), qPrintable(name + " " + text + " clipped"));
                    }
                } else if (auto* button = qobject_cast<QAbstractButton*>(o)) {
                    text = button->text();
                } else if (auto* box = qobject_cast<QGroupBox*>(o)) {
                    text = box->title();
                }
                const QChar letter = MnemonicOf(text);
                if (letter.isNull()) continue;
                QVERIFY2(!letters.contains(letter), qPrintable(name + " " + text + " shares its letter"));
                letters.insert(letter);
            }
        }
    }

    // Size, place and the operator's column widths come back when the screen opens
    // again, within the screen; a damaged file is ignored without a word.
    void screensRememberTheirGeometry()
    {
        const QString file = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                 .filePath("quorvan/screens.ini");
        QFile::remove(file);
        WindowMemory::Reset();
        QSize grown;
        {
            CTemplateDialog dlg(IDD_ATTENDANCE);
            auto* list = dlg.Control<CListView>(IDC_LIST);
            list->InsertColumn(0, QStringLiteral("员工号"), 50);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            grown = dlg.minimumSize() + QSize(120, 80);
            dlg.resize(grown);
            list->horizontalHeader()->resizeSection(0, 140);  // as a drag of the divider does
            QTest::keyClick(&dlg, Qt::Key_Escape);
            QVERIFY(!dlg.isVisible());
        }
        QVERIFY(QFile::exists(file));
        {
            CTemplateDialog dlg(IDD_ATTENDANCE);
            auto* list = dlg.Control<CListView>(IDC_LIST);
            dlg.show();
            QTRY_COMPARE(dlg.size(), grown);
            list->InsertColumn(0, QStringLiteral("员工号"), 50);
            QCOMPARE(list->ColumnWidth(0), 140);  // the operator's width wins over the screen's
            list->InsertColumn(1, QStringLiteral("年"), 50);
            QCOMPARE(list->ColumnWidth(1), 50);
        }
        // Too large for the screen now: clamped to it.
        WindowMemory::SetGeometry(QStringLiteral("screen%1").arg(IDD_ATTENDANCE), QRect(-3000, 90000, 20000, 20000));
        {
            CTemplateDialog dlg(IDD_ATTENDANCE);
            dlg.show();
            const QRect available = dlg.screen()->availableGeometry();
            QTRY_VERIFY2(available.contains(QRect(dlg.pos(), dlg.size())),
                         qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                                        .arg(dlg.x())
                                        .arg(dlg.y())
                                        .arg(dlg.width())
                                        .arg(dlg.height())
                                        .arg(available.x())
                                        .arg(available.y())
                                        .arg(available.width())
                                        .arg(available.height())));
        }
        // Damaged: defaults, no box.
        WindowMemory::Reset();
        {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write("[screen176\n\x01\x02geometry=@Rect(x y\n\xff\xfe");
        }
        MessageRecorder boxes;
        {
            CTemplateDialog dlg(IDD_ATTENDANCE);
            dlg.show();
            QTest::qWait(0);
            QCOMPARE(dlg.size(), dlg.minimumSize());
        }
        QVERIFY(boxes.Texts().isEmpty());
        WindowMemory::Reset();
        QFile::remove(file);

        // File dialogs: the working folder (or the given one), then the last folder of their kind while it exists.
        QCOMPARE(WindowMemory::StartFolder("import"), QDir::currentPath());
        {
            QTemporaryDir last;
            WindowMemory::RememberFileFolder("import", QDir(last.path()).filePath("a.csv"));
            QCOMPARE(WindowMemory::StartFolder("import"), QDir(last.path()).absolutePath());
            QCOMPARE(WindowMemory::StartFolder("pdf", last.path()), QDir(last.path()).absolutePath());
            WindowMemory::Reset();  // as the next run reads it
            QCOMPARE(WindowMemory::StartFolder("import"), QDir(last.path()).absolutePath());
        }
        QCOMPARE(WindowMemory::StartFolder("import"), QDir::currentPath());  // gone
        WindowMemory::Reset();
        QFile::remove(file);
    }

    void mnemonicsOfTheEmployeeScreen()
    {
        CTemplateDialog dlg(IDD_EMPLOYEE);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QLabel* age = LabelWithText(dlg, "年龄：");
        QVERIFY(age);
        const QChar letter = MnemonicOf(age->text());
        QVERIFY(age->text().startsWith(QStringLiteral("年龄(&") + letter + u')'));
        QTest::keyClick(&dlg, Qt::Key(letter.unicode()), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dlg.Control(IDC_AGE));
        // The letter shows in full: the label widened into the gap before its entry.
        QVERIFY(age->fontMetrics().horizontalAdvance(QString(age->text()).remove(u'&')) <= age->width());
        QVERIFY(age->geometry().right() < dlg.Control(IDC_AGE)->x());
    }

    // A single-line text must fit its label in the dialog font, or the box clips it.
    void labelsFitTheirText()
    {
        for (const DialogTemplate& t : DialogTemplates()) {
            const QFontMetrics metrics(DialogFont(t));
            for (const ControlTemplate& c : t.controls) {
                if (c.kind != ControlKind::StaticText || c.cy > 8) continue;
                const QString text = QString::fromUtf8(c.text).remove(u'&');
                const int width = DialogUnitsToPixels(DialogFont(t), QRect(0, 0, c.cx, c.cy)).width();
                QVERIFY2(metrics.horizontalAdvance(text) <= width, qPrintable(QStringLiteral("%1 in %2: %3 > %4")
                                                                                  .arg(text)
                                                                                  .arg(t.id)
                                                                                  .arg(metrics.horizontalAdvance(text))
                                                                                  .arg(width)));
            }
        }
    }

    void editStyles_data()
    {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("masked");
        QTest::newRow("login user name") << IDD_LOGIN << IDC_LOGIN_NAME << false;
        QTest::newRow("login password") << IDD_LOGIN << IDC_LOGIN_PASSWORD << true;
        QTest::newRow("lock password") << IDD_LOCK << IDC_LOCK_PASSWORD << true;
        QTest::newRow("operator password") << IDD_OPERATOR_USER << IDC_OPERATOR_PASSWORD << true;
        QTest::newRow("operator user name") << IDD_OPERATOR_USER << IDC_OPERATOR_NAME << false;
    }
    void editStyles()
    {
        QFETCH(int, templateId);
        QFETCH(int, id);
        QFETCH(bool, masked);
        CTemplateDialog dlg(templateId);
        auto* edit = dlg.Control<QLineEdit>(id);
        QVERIFY(edit);
        QCOMPARE(edit->echoMode() == QLineEdit::Password, masked);
    }

    void framesAndDefaultButtons()
    {
        for (const DialogTemplate& t : DialogTemplates()) {
            CTemplateDialog dlg(t.id);
            const Qt::WindowFlags flags = dlg.windowFlags();
            const QString name = QString::number(t.id);
            const bool noCloseBox = t.id == IDD_OPERATOR_USER || t.id == IDD_SPLASH || t.id == IDD_LOCK;
            QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), !noCloseBox);
            QCOMPARE(bool(flags & Qt::FramelessWindowHint), t.id == IDD_SPLASH);
            QVERIFY2(!(flags & Qt::WindowContextHelpButtonHint), qPrintable(name));
            if (t.id == IDD_SPLASH) continue;
            // Button 1 is the one default button of every other dialog; the payslips' is 预览,
            // the payroll run's 计算, the base proposals' 生成 and the pay item grid's 读取, so that Enter in the
            // month or year computes or reads.
            const QWidget* byDefault = dlg.Control(
                t.id == IDD_PAYSLIP ? IDC_PAYSLIP_PREVIEW
                : t.id == IDD_PAYROLL_RUN || t.id == IDD_BASE_PROPOSAL || t.id == IDD_PAY_ITEM_GRID ? IDC_QUERY
                                                                                                    : IDOK);
            const auto buttons = dlg.findChildren<CIconButton*>();
            QVERIFY(!buttons.isEmpty());
            for (const CIconButton* b : buttons) QCOMPARE(b->isDefault(), b == byDefault);
        }
    }

    void labelsNameTheirEntries_data()
    {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<int>("buddy");
        QTest::newRow("login user name") << IDD_LOGIN << QByteArray("用户名(&N)：") << IDC_LOGIN_NAME;
        QTest::newRow("login password") << IDD_LOGIN << QByteArray("密码(&P)：") << IDC_LOGIN_PASSWORD;
        QTest::newRow("lock password") << IDD_LOCK << QByteArray("密码(&P)：") << IDC_LOCK_PASSWORD;
        QTest::newRow("attendance picker") << IDD_ATTENDANCE << QByteArray("姓名：") << IDC_EMPLOYEE;
        // Two labels in a row: the first names the entry on its line.
        QTest::newRow("operator user name") << IDD_OPERATOR_USER << QByteArray("用户名：") << IDC_OPERATOR_NAME;
        QTest::newRow("operator password") << IDD_OPERATOR_USER << QByteArray("密码：") << IDC_OPERATOR_PASSWORD;
        QTest::newRow("school") << IDD_EMPLOYEE << QByteArray("毕业院校：") << IDC_SCHOOL;
        QTest::newRow("housing") << IDD_RESOURCE << QByteArray("使用公司住房：") << IDC_HOUSING;
        QTest::newRow("salary year") << IDD_SALARY << QByteArray("年：") << IDC_YEAR;
        QTest::newRow("query department") << IDD_EMPLOYEE_QUERY << QByteArray("部门：") << IDC_DEPARTMENT;
        QTest::newRow("query state") << IDD_OTHER_QUERY << QByteArray("人员状态：") << IDC_STATE;
        QTest::newRow("union content") << IDD_UNION_QUERY << QByteArray("内容：") << IDC_CONTENT;
        QTest::newRow("union time") << IDD_UNION_QUERY << QByteArray("活动时间：") << IDC_TIME;
    }
    void labelsNameTheirEntries()
    {
        QFETCH(int, templateId);
        QFETCH(QByteArray, label);
        QFETCH(int, buddy);
        CTemplateDialog dlg(templateId);
        QLabel* l = LabelWithText(dlg, label.constData());
        QVERIFY(l);
        QCOMPARE(l->buddy(), dlg.Control(buddy));
    }

    void mnemonicMovesTheFocus()
    {
        CTemplateDialog dlg(IDD_LOGIN);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(QApplication::focusWidget(), dlg.Control(IDC_LOGIN_NAME));
        QTest::keyClick(&dlg, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dlg.Control(IDC_LOGIN_PASSWORD));
        QTest::keyClick(&dlg, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dlg.Control(IDC_LOGIN_NAME));
    }

    void iconControlShowsItsIcon()
    {
        CTemplateDialog dlg(IDD_ABOUTBOX);
        // Takes the first control by position, so the icon has to stay first in this template.
        auto* icon = qobject_cast<QLabel*>(dlg.Controls().front());
        QVERIFY(icon);
        QVERIFY(!icon->pixmap().isNull());
        QCOMPARE(icon->pos(), QPoint(17, 26));
    }

    void closedComboIsOneLineHigh()
    {
        CTemplateDialog dlg(IDD_ATTENDANCE);
        auto* combo = dlg.Control<CMultiColumnCombo>(IDC_EMPLOYEE);
        QVERIFY(combo);
        QCOMPARE(combo->height(), combo->sizeHint().height());
        QVERIFY(combo->height() < 40);  // the template's 146 du would be 219 px
        QVERIFY(combo->maxVisibleItems() >= 10);
    }

    // Button 1, Enter in an entry, button 2, Esc and the close box end the dialog
    // through OnOK and OnCancel; OnInitDialog runs once and the first entry has the focus.
    void handlersEndTheDialog_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<int>("result");
        QTest::newRow("OK button") << "ok"
                                   << "OK" << int(IDOK);
        QTest::newRow("Enter in edit") << "enter"
                                       << "OK" << int(IDOK);
        QTest::newRow("Cancel button") << "cancel"
                                       << "Cancel" << int(IDCANCEL);
        QTest::newRow("Esc") << "esc"
                             << "Cancel" << int(IDCANCEL);
        QTest::newRow("close box") << "close"
                                   << "Cancel" << int(IDCANCEL);
    }
    void handlersEndTheDialog()
    {
        QFETCH(QString, action);
        QFETCH(QString, handler);
        QFETCH(int, result);
        RecordingDialog dlg(IDD_LOGIN);
        QTimer::singleShot(0, &dlg, [&] {
            QCOMPARE(dlg.initCalls, 1);
            QCOMPARE(dlg.focusWidget(), dlg.Control(IDC_LOGIN_NAME));
            auto* edit = dlg.Control<QLineEdit>(IDC_LOGIN_PASSWORD);
            if (action == "ok") dlg.Control<CIconButton>(IDOK)->click();
            if (action == "cancel") dlg.Control<CIconButton>(IDCANCEL)->click();
            if (action == "enter") QTest::keyClick(edit, Qt::Key_Return);
            if (action == "esc") QTest::keyClick(edit, Qt::Key_Escape);
            if (action == "close") dlg.close();
            // A dialog not closed by now would hang the test: end it.
            QTimer::singleShot(0, &dlg, [&] {
                if (dlg.isVisible()) dlg.done(99);
            });
        });
        QCOMPARE(dlg.DoModal(), result);
        QCOMPARE(dlg.calls, QStringList{handler});
        QCOMPARE(dlg.initCalls, 1);
    }

    // Enter in a dialog without a default button still means OK.
    void enterWithoutButtonsIsOk()
    {
        RecordingDialog dlg(IDD_SPLASH);
        QTimer::singleShot(0, &dlg, [&] {
            QTest::keyClick(&dlg, Qt::Key_Enter);
            QTimer::singleShot(0, &dlg, [&] {
                if (dlg.isVisible()) dlg.done(99);
            });
        });
        QCOMPARE(dlg.DoModal(), int(IDOK));
    }

    void menuAndStrings()
    {
        const auto& menu = MainMenu();
        QCOMPARE(menu.size(), size_t(13));
        QCOMPARE(QString::fromUtf8(menu.back().title), QStringLiteral("退出系统(&Q)"));
        QCOMPARE(menu.back().command, ID_SYS_EXIT);
        QVERIFY(menu.back().items.empty());
        QSet<int> commands;
        int items = 0;
        for (const MenuPopup& p : menu) {
            QVERIFY(p.items.empty() == (p.command != 0));
            for (const MenuCommand& c : p.items) commands.insert(c.command), ++items;
        }
        // twenty-seven screens, the reminders, two imports, backup, restore, logout, the guide and the About box
        QCOMPARE(items, 36);
        QCOMPARE(commands.size(), 36);

        QSet<QKeySequence> keys;
        for (const Accelerator& a : MainAccelerators()) keys.insert(a.keys);
        QCOMPARE(keys.size(), int(MainAccelerators().size()));
        QCOMPARE(ResourceString(AFX_IDS_IDLEMESSAGE), QStringLiteral("就绪"));
        QCOMPARE(ResourceString(AFX_IDS_APP_TITLE), QStringLiteral("Quorvan"));
        QVERIFY(ResourceString(12345).isEmpty());
    }

    // Pictures of a few dialogs for looking at, when a folder is named.
    void pictures()
    {
        if (ShotDir().isEmpty()) QSKIP("QUORVAN_SHOT_DIR not set");
        for (int id : {IDD_LOGIN, IDD_ABOUTBOX, IDD_OPERATOR_USER, IDD_ATTENDANCE, IDD_RESOURCE, IDD_TRAINING,
                       IDD_EMPLOYEE, IDD_SALARY, IDD_EMPLOYEE_QUERY, IDD_UNION_QUERY, IDD_AUDIT_LOG, IDD_STATISTICS}) {
            CTemplateDialog dlg(id);
            // Some content, to see wrapping and the pickers' text.
            if (auto* figures = dlg.Control<QLabel>(IDC_SALARY_SUMMARY))
                figures->setText(
                    QStringLiteral("养老保险=240.00, 医疗保险=60.00, 失业保险=30.00, 工伤保险=0.00, "
                                   "生育保险=0.00, 公积金=240.00, 工会费=15.00, 个人所得税=23.25, 税后工资=2391.75"));
            if (auto* picker = dlg.Control<CMultiColumnCombo>(IDC_EMPLOYEE)) picker->addItem(QStringLiteral("张三"));
            dlg.show();
            SaveShot(dlg.grab(), QStringLiteral("dialog_%1.png").arg(id));
        }
    }
};

// Supplies main with a QApplication, which widgets need before they can be built. The include
// after it brings in the meta-object code for the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestDialogTemplates)
#include "test_dialog_templates.moc"
