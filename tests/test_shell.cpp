#include "app/AboutDlg.h"
#include "app/DatabaseCommands.h"
#include "base/AppGlobals.h"
#include "app/GuideWindow.h"
#include "app/DeskLock.h"
#include "app/LoginDlg.h"
#include "controls/GuiMessagePresenter.h"
#include "app/MainFrame.h"
#include "app/QuorvanApp.h"
#include "app/ScreenCommands.h"
#include "controls/UiHelper.h"
#include "base/WorkFolder.h"
#include "controls/IconResources.h"
#include "controls/ListView.h"
#include "controls/Picture.h"
#include "controls/QuorvanView.h"
#include "controls/SplashDlg.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "domain/operations/BackupFile.h"
#include "domain/operations/DatabaseOps.h"
#include "domain/operations/Migrations.h"
#include "controls/DialogTemplates.h"
#include "app/MainMenu.h"
#include "tests/support/CraftedBackup.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTimer>

#include <functional>
#include <optional>

#include <signal.h>

// The data-driven tests keep these enums in table columns, and Qt Test stores column values
// through the meta-type system, so both types are declared to it here.
Q_DECLARE_METATYPE(MessageIcon)
Q_DECLARE_METATYPE(MessageButtons)

namespace {

// A frame whose process end is only recorded, and whose login (after the
// first) answers as told.
class TestFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    std::vector<int> m_ended;
    int m_logins = 0;
    std::optional<int> m_loginAnswer;

protected:
    void EndProcess(int exitCode) override { m_ended.push_back(exitCode); }
    int RunLogin() override
    {
        ++m_logins;
        return m_loginAnswer ? *m_loginAnswer : CMainFrame::RunLogin();
    }
};

// A SysSet.ini that names the embedded database <database>.db of the folder.
void WriteDatabaseSettings(const QString& dir, const char* database)
{
    // The file object closes on return, so the text is on disk before a program is started. A
    // failed QVERIFY in a helper leaves only the helper: the test is marked as failed, but its
    // remaining lines still run.
    QFile ini(dir + "/SysSet.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QByteArray("[Server]\nhost=.\ndatabase=") + database + "\n");
}

// The pictures of the ready-to-run folder, so that their loading shows no box.
void CopyPictures(const QString& dir)
{
    // QFile::copy does not overwrite, so the target folder must not hold these names yet; a fresh
    // temporary folder meets that.
    for (const char* name : {"st.jpg", "bk.jpg"})
        QVERIFY(QFile::copy(qEnvironmentVariable("QUORVAN_RUN_DIR") + "/" + name, dir + "/" + name));
}

// A picture whose left half is red and right half blue.
QString WriteHalvesPicture(const QString& dir)
{
    // Columns 0 to 19 become red and 20 to 39 stay blue. The painter is a temporary that ends with
    // its statement, so painting is finished before the image is saved.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 20, 40, Qt::red);
    const QString path = dir + "/halves.jpg";
    image.save(path, "JPEG", 100);
    return path;
}

bool Near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 60;
}

}  // namespace

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    // The pictures the program reads from its working directory are there.
    void initTestCase() { QVERIFY(QDir::setCurrent(qEnvironmentVariable("QUORVAN_RUN_DIR"))); }

    // The five boxes: caption, icon, buttons and default button; the answer is the
    // operator's (here the default, as Enter gives it).
    void boxes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::newRow("ShowInfo") << 0 << MessageIcon::Information << MessageButtons::Ok << int(IDOK);
        QTest::newRow("ShowWarning") << 1 << MessageIcon::Warning << MessageButtons::Ok << int(IDOK);
        QTest::newRow("ShowError") << 2 << MessageIcon::Error << MessageButtons::Ok << int(IDOK);
        QTest::newRow("AskOkCancel") << 3 << MessageIcon::Question << MessageButtons::OkCancel << int(IDCANCEL);
        QTest::newRow("AskYesNo") << 4 << MessageIcon::Question << MessageButtons::YesNo << int(IDNO);
        QTest::newRow("AskYesNoCancel") << 5 << MessageIcon::Question << MessageButtons::YesNoCancel << int(IDCANCEL);
    }

    void boxes()
    {
        QFETCH(int, kind);
        QFETCH(MessageIcon, icon);
        QFETCH(MessageButtons, buttons);
        QFETCH(int, defaultButton);
        const CUiHelper ui;
        const std::function<int(QString)> show[] = {
            [&](QString t) { return ui.ShowInfo(t); },  [&](QString t) { return ui.ShowWarning(t); },
            [&](QString t) { return ui.ShowError(t); }, [&](QString t) { return ui.AskOkCancel(t); },
            [&](QString t) { return ui.AskYesNo(t); },  [&](QString t) { return ui.AskYesNoCancel(t); }};

        MessageRecorder messages;
        QCOMPARE(show[kind]("文本\r\n第二行"), defaultButton);
        QCOMPARE(messages.Requests().size(), size_t(1));
        const MessageRequest& r = messages.Requests().front();
        QCOMPARE(r.caption, QStringLiteral("人事管理系统 "));
        QCOMPARE(r.text, QStringLiteral("文本\r\n第二行"));
        QCOMPARE(r.icon, icon);
        QCOMPARE(r.buttons, buttons);
        QCOMPARE(r.defaultButton, defaultButton);

        if (buttons != MessageButtons::Ok) {
            const int positive = buttons == MessageButtons::OkCancel ? IDOK : IDYES;
            messages.QueueAnswer(positive);
            QCOMPARE(show[kind]("再问"), positive);
        }
    }

    // The real box: what the operator sees and what Enter and Esc answer.
    void realMessageBox_data()
    {
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("OK, Enter") << MessageButtons::Ok << int(IDOK) << int(Qt::Key_Return) << int(IDOK);
        QTest::newRow("OK, Esc") << MessageButtons::Ok << int(IDOK) << int(Qt::Key_Escape) << int(IDOK);
        QTest::newRow("OK/Cancel, Enter")
            << MessageButtons::OkCancel << int(IDCANCEL) << int(Qt::Key_Return) << int(IDCANCEL);
        QTest::newRow("OK/Cancel, Esc") << MessageButtons::OkCancel << int(IDOK) << int(Qt::Key_Escape)
                                        << int(IDCANCEL);
        QTest::newRow("Yes/No, Enter") << MessageButtons::YesNo << int(IDNO) << int(Qt::Key_Return) << int(IDNO);
        QTest::newRow("Yes/No, Enter on Yes")
            << MessageButtons::YesNo << int(IDYES) << int(Qt::Key_Return) << int(IDYES);
        QTest::newRow("Yes/No, Esc") << MessageButtons::YesNo << int(IDYES) << int(Qt::Key_Escape) << int(IDNO);
        QTest::newRow("Yes/No/Cancel, Enter")
            << MessageButtons::YesNoCancel << int(IDCANCEL) << int(Qt::Key_Return) << int(IDCANCEL);
        QTest::newRow("Yes/No/Cancel, Esc")
            << MessageButtons::YesNoCancel << int(IDYES) << int(Qt::Key_Escape) << int(IDCANCEL);
    }

    void realMessageBox()
    {
        QFETCH(MessageButtons, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, key);
        QFETCH(int, answer);
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList shownButtons;
        OnNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return w->close(), void();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons()) shownButtons << b->text();
            shownButtons.sort();
            QTest::keyClick(box, Qt::Key(key));
        });
        const int result =
            ShowMessageBox({"人事管理系统 ", "你确认要退出本系统吗？", MessageIcon::Question, buttons, defaultButton});
        QCOMPARE(result, answer);
        QCOMPARE(title, QStringLiteral("人事管理系统 "));
        QCOMPARE(text, QStringLiteral("你确认要退出本系统吗？"));
        QCOMPARE(icon, QMessageBox::Question);
        const QStringList labels = buttons == MessageButtons::Ok         ? QStringList{"确定"}
                                   : buttons == MessageButtons::OkCancel ? QStringList{"取消", "确定"}
                                   : buttons == MessageButtons::YesNo    ? QStringList{"否(&N)", "是(&Y)"}
                                                                         : QStringList{"取消", "否(&N)", "是(&Y)"};
        QStringList sortedLabels = labels;
        sortedLabels.sort();
        QCOMPARE(shownButtons, sortedLabels);
    }

    void trim_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("both ends") << "  张 三 \t"
                                   << "张 三";
        QTest::newRow("all six kinds") << " \t\n\v\f\rx\r\f\v\n\t "
                                       << "x";
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("ideographic space stays") << "\u3000名\u3000"
                                                 << "\u3000名\u3000";
    }

    void trim()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        CUiHelper::Trim(text);
        QCOMPARE(text, trimmed);
    }

    void columnWidths()
    {
        CListView list;
        CUiHelper ui;
        ui.SetColumnWidths(list, {50, 60});  // no columns: nothing to set
        QCOMPARE(list.ColumnCount(), 0);

        for (int i = 0; i < 3; ++i) list.InsertColumn(i, QString::number(i), 100);
        // Widths go to columns by position. The -1 leaves column 1 at its 100, and the fourth
        // width, 70, has no column and is ignored.
        ui.SetColumnWidths(list, {50, -1, 60, 70});
        QCOMPARE(list.ColumnWidth(0), 50);
        QCOMPARE(list.ColumnWidth(1), 100);
        QCOMPARE(list.ColumnWidth(2), 60);
        ui.SetColumnWidths(list, std::vector<int>{40});  // too few widths: the rest stay
        // Column 2 must still have the 60 of the previous call: columns beyond the end of the list
        // keep their width instead of returning to the initial 100.
        QCOMPARE(list.ColumnWidth(0), 40);
        QCOMPARE(list.ColumnWidth(2), 60);
    }

    void picture()
    {
        QTemporaryDir dir;
        MessageRecorder messages;
        CPicture picture;
        QVERIFY(!picture.LoadFromFile(dir.filePath("missing.jpg")));
        QCOMPARE(messages.Requests().size(), size_t(1));
        QCOMPARE(messages.Requests()[0].caption, QStringLiteral("CPicture Error"));
        QCOMPARE(messages.Requests()[0].icon, MessageIcon::Error);
        QVERIFY(messages.Requests()[0].text.contains("missing.jpg"));
        QVERIFY(!picture.IsLoaded());
        QCOMPARE(picture.Width(), 0);
        // Forgets the box for the absent file, so the emptiness check further down speaks only of
        // the empty and the undecodable file.
        messages.Clear();

        // Empty and undecodable files fail quietly.
        QFile empty(dir.filePath("empty.jpg")), junk(dir.filePath("junk.jpg"));
        // Opening for writing creates both files. They are closed before loading, so that the junk
        // text has left the buffer and is really what gets read.
        QVERIFY(empty.open(QIODevice::WriteOnly) && junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        empty.close();
        junk.close();
        QVERIFY(!picture.LoadFromFile(empty.fileName()));
        QVERIFY(!picture.LoadFromFile(junk.fileName()));
        QVERIFY(messages.Texts().isEmpty());

        QVERIFY(picture.LoadFromFile(WriteHalvesPicture(dir.path())));
        QCOMPARE(picture.Width(), 40);
        QCOMPARE(picture.Height(), 40);
        // Stretched to a wide rectangle, without keeping the proportions.
        QImage canvas(300, 30, QImage::Format_RGB32);
        // White is far from both red and blue, so a sampled point that was not painted fails its
        // check.
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            QVERIFY(picture.Draw(&painter, canvas.rect()));
            QVERIFY(!picture.Draw(nullptr, canvas.rect()));
        }
        // Forty columns stretched to 300 are 7.5 pixels each, which puts the colour edge at x =
        // 150; the samples at 140 and 160 lie on either side of it. A picture that kept its
        // proportions would be only 30 pixels wide and could not reach both 2 and 297.
        QVERIFY(Near(canvas.pixelColor(2, 2), Qt::red));
        QVERIFY(Near(canvas.pixelColor(140, 27), Qt::red));
        QVERIFY(Near(canvas.pixelColor(160, 2), Qt::blue));
        QVERIFY(Near(canvas.pixelColor(297, 27), Qt::blue));

        // A second load starts from empty.
        QVERIFY(!picture.LoadFromFile(junk.fileName()));
        // The 40 by 40 picture loaded earlier must be gone after the failed load, so a caller
        // cannot go on drawing the previous one.
        QVERIFY(!picture.IsLoaded());
        QCOMPARE(picture.Height(), 0);
        QImage untouched(10, 10, QImage::Format_RGB32);
        untouched.fill(Qt::white);
        QPainter painter(&untouched);
        QVERIFY(!picture.Draw(&painter, untouched.rect()));
    }

    void viewWithoutBackground()
    {
        QTemporaryDir dir;
        // The view looks for its background relative to the working directory while it is
        // constructed, so only the construction happens in the empty folder. The old directory is
        // restored before the first check, because a failing check returns at once and would leave
        // later tests in a deleted folder.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        MessageRecorder messages;
        CQuorvanView view;
        QDir::setCurrent(previous);
        QCOMPARE(messages.Requests().size(), size_t(1));
        QCOMPARE(messages.Requests()[0].caption, QStringLiteral("CPicture Error"));
        QVERIFY(!view.Background().IsLoaded());
        view.resize(200, 100);
        QVERIFY(!view.grab().isNull());  // paints without a picture
    }

    void splashClosesOnClickOrByItself()
    {
        CPicture picture;
        QVERIFY(picture.LoadFromFile(qEnvironmentVariable("QUORVAN_RUN_DIR") + "/st.jpg"));
        CSplashDlg splash(&picture);
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        bool timerRunning = false;
        // The timer id is read while the window is up, as it is 0 again after closing. The flag
        // starts as false, so a handler that never ran also fails the check.
        OnNextModal([&](QWidget* w) {
            timerRunning = splash.TimerId() != 0;
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        });
        splash.DoModal();
        QVERIFY(timerRunning);
        QCOMPARE(splash.TimerId(), 0);

        CSplashDlg unattended(nullptr);  // no picture: shown empty, and closes by itself
        // No handler is armed here, so nothing but the dialog's own timer can end this call.
        unattended.DoModal();
        QCOMPARE(unattended.TimerId(), 0);
    }

    void aboutBox()
    {
        // Each round uses a new dialog, because closing ends it: the first is closed with Enter
        // and the second with Esc.
        for (int round = 0; round < 2; ++round) {
            CAboutDlg about;
            QString caption, text;
            OnNextModal([&](QWidget* w) {
                caption = w->windowTitle();
                if (auto* label = about.Control<QLabel>(CAboutDlg::kTextControl)) text = label->text();
                QTest::keyClick(w, round == 0 ? Qt::Key_Return : Qt::Key_Escape);
            });
            about.DoModal();
            QCOMPARE(caption, QStringLiteral("关于人事管理系统 "));
            QCOMPARE(text, QStringLiteral("人事管理系统"));
        }
    }

    void mainFrameMenuAndStatusBar()
    {
        MessageRecorder messages;
        TestFrame frame(nullptr, nullptr);
        QStringList titles;
        for (QAction* a : frame.menuBar()->actions()) titles << a->text();
        QCOMPARE(titles,
                 (QStringList{"用户管理(&S)", "人事管理", "培训管理", "考勤管理", "工资管理", "资源管理", "党员管理",
                              "休假管理", "工会管理", "信息查询", "系统维护", "窗口(&W)", "帮助(&H)", "退出系统(&Q)"}));
        QAction* exit = frame.menuBar()->actions().last();
        QVERIFY(!exit->menu());
        QCOMPARE(exit->data().toInt(), ID_SYS_EXIT);
        QStringList queries;
        for (QAction* a : frame.menuBar()->actions()[9]->menu()->actions()) queries << a->text();
        QCOMPARE(queries, (QStringList{"人员信息查询", "考勤工资查询", "工会活动查询", "其它查询", "统计分析"}));
        QStringList personnel;
        for (QAction* a : frame.menuBar()->actions()[1]->menu()->actions()) personnel << a->text();
        QCOMPARE(personnel, (QStringList{"员工信息", "导入员工信息...", "劳动合同", "到期提醒", "部门设置",
                                         "人员状态设置", "职务设置"}));
        QStringList salaries;
        for (QAction* a : frame.menuBar()->actions()[4]->menu()->actions()) salaries << a->text();
        QCOMPARE(salaries, (QStringList{"工资信息", "月度工资", "工资规则", "专项附加扣除", "社保公积金参数",
                                        "缴费基数", "年终奖计税", "工资项目", "工资加减项", "工资条"}));
        QStringList attendance;
        for (QAction* a : frame.menuBar()->actions()[3]->menu()->actions()) attendance << a->text();
        QCOMPARE(attendance, (QStringList{"考勤信息", "导入考勤信息..."}));
        QStringList help;
        for (QAction* a : frame.menuBar()->actions()[12]->menu()->actions()) help << a->text();  // after 窗口
        QCOMPARE(help, (QStringList{"使用说明(&H)", "关于 Quorvan(&A)..."}));
        QCOMPARE(frame.CommandAction(ID_HELP)->shortcut(), QKeySequence(Qt::Key_F1));
        std::vector<int> appCommands;
        connect(&frame, &CMainFrame::applicationCommand, this, [&](int c) { appCommands.push_back(c); });
        frame.CommandAction(ID_HELP)->trigger();
        QCOMPARE(appCommands, std::vector<int>{ID_HELP});
        QStringList maintenance;
        for (QAction* a : frame.menuBar()->actions()[10]->menu()->actions()) maintenance << a->text();
        QCOMPARE(maintenance, (QStringList{"备份数据库…", "恢复数据库…", "操作日志"}));
        for (QAction* a : frame.findChildren<QAction*>()) QVERIFY(a->isEnabled());

        QStringList panes;
        for (int i = 0; frame.StatusPane(i); ++i) panes << frame.StatusPane(i)->text();
        QCOMPARE(panes, (QStringList{"就绪", "大写", "数字", "滚动"}));
        QCOMPARE(frame.centralWidget(), frame.View());
    }

    void exitAsksFirst()
    {
        MessageRecorder messages;
        TestFrame frame(nullptr, nullptr);
        frame.CommandAction(ID_SYS_EXIT)->trigger();  // answered with the default, Cancel
        QCOMPARE(messages.Texts(), QStringList{"你确认要退出本系统吗？"});
        QCOMPARE(messages.Requests()[0].defaultButton, int(IDCANCEL));
        QVERIFY(frame.m_ended.empty());
        messages.QueueAnswer(IDOK);
        frame.CommandAction(ID_SYS_EXIT)->trigger();
        // One entry after two triggers: the refused exit added nothing and the confirmed one asked
        // for the end exactly once, with code 0.
        QCOMPARE(frame.m_ended, std::vector<int>{0});
    }

    void editingAcceleratorsDoNothing()
    {
        MessageRecorder messages;
        TestFrame frame(nullptr, nullptr);
        std::vector<int> appCommands;
        connect(&frame, &CMainFrame::applicationCommand, this, [&](int c) { appCommands.push_back(c); });
        // Actions are triggered directly instead of by key presses, so the result does not depend
        // on keyboard focus. The shortcut itself is checked separately, against the keys in the
        // table.
        for (const Accelerator& a : MainAccelerators()) {
            QAction* action = frame.CommandAction(a.command);
            QVERIFY2(action, qPrintable(a.keys.toString()));
            QVERIFY(action->shortcuts().contains(a.keys));
            action->trigger();
        }
        QVERIFY(messages.Texts().isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        // The order is that of the accelerator table. The list also shows that no other
        // accelerator in it emits applicationCommand.
        QCOMPARE(appCommands, (std::vector<int>{ID_FILE_NEW, ID_FILE_OPEN}));
    }

    void screenCommands_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("templateId");
        const std::pair<int, int> rows[] = {{32772, 132},
                                            {32810, 195},
                                            {32811, 178},
                                            {32812, 176},
                                            {32817, 180},
                                            {32813, 177},
                                            {32814, 184},
                                            {32815, 185},
                                            {32816, 181},
                                            {32818, 186},
                                            {32819, 189},
                                            {32820, 190},
                                            {32821, 187},
                                            {ID_DEPARTMENT_LIST, IDD_LOOKUP},
                                            {ID_STATE_LIST, IDD_LOOKUP},
                                            {ID_POST_LIST, IDD_LOOKUP},
                                            {ID_SYS_AUDIT_LOG, IDD_AUDIT_LOG},
                                            {ID_RULE_SET, IDD_RULE_SET},
                                            {ID_SPECIAL_DEDUCTION, IDD_SPECIAL_DEDUCTION},
                                            {ID_PAYSLIP, IDD_PAYSLIP},
                                            {ID_PAYROLL_RUN, IDD_PAYROLL_RUN},
                                            {ID_CONTRIBUTION_SETTINGS, IDD_CONTRIBUTION_SETTINGS},
                                            {ID_CONTRIBUTION_BASE, IDD_CONTRIBUTION_BASE},
                                            {ID_BONUS_CHOICE, IDD_BONUS_CHOICE},
                                            {ID_PAY_ITEM, IDD_PAY_ITEM},
                                            {ID_PAY_ITEM_GRID, IDD_PAY_ITEM_GRID}};
        for (auto [command, templateId] : rows)
            QTest::newRow(qPrintable(QString::number(command))) << command << templateId;
    }

    void screenCommands()
    {
        QFETCH(int, command);
        QFETCH(int, templateId);
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        MessageRecorder messages;
        TestFrame frame(&db.Connection(), nullptr);
        frame.CommandAction(command)->trigger();
        // A window of its own, not modal: the main window stays usable.
        QPointer<QWidget> screen = OpenScreenOf(command);
        QVERIFY(screen);
        auto* dialog = qobject_cast<CTemplateDialog*>(screen.data());
        QVERIFY(dialog);
        QCOMPARE(dialog->TemplateId(), templateId);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(screen->window(), screen.data());
        // Chosen again: the same window.
        frame.CommandAction(command)->trigger();
        QCOMPARE(OpenScreenOf(command), screen.data());
        frame.FillWindowMenu();
        QStringList entries;
        for (QAction* a : frame.WindowMenu()->actions()) entries << a->text();
        QCOMPARE(entries, QStringList{screen->windowTitle()});
        QTest::keyClick(screen, Qt::Key_Escape);
        QTRY_VERIFY(!screen);  // destroyed once closed
        QVERIFY(!OpenScreenOf(command));
    }

    // An operator removed meanwhile (by a restore, or on another desk) logs in
    // again before its next command runs; one that still exists does not.
    void removedOperatorLogsInAgain_data()
    {
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("screenShown");
        QTest::newRow("still there") << "管理员" << int(IDCANCEL) << false << true;
        QTest::newRow("removed, login cancelled") << "离职者" << int(IDCANCEL) << true << false;
        QTest::newRow("removed, logged in again") << "离职者" << int(IDOK) << true << true;
    }
    void removedOperatorLogsInAgain()
    {
        QFETCH(QString, operatorName);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, screenShown);
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(db.Exec("insert into 操作用户 values ('管理员', 'x')"));
        db.Connection().SetOperatorName(operatorName);
        MessageRecorder messages;
        TestFrame frame(&db.Connection(), nullptr);
        frame.m_loginAnswer = answer;
        frame.CommandAction(ID_EMPLOYEE)->trigger();
        QCOMPARE(frame.m_logins, asked ? 1 : 0);
        QCOMPARE(messages.Texts().count("当前操作员已不存在，请重新登录！"), asked ? 1 : 0);
        QPointer<QWidget> screen = OpenScreenOf(ID_EMPLOYEE);  // a window of its own
        QCOMPARE(bool(screen), screenShown);
        if (screen) QTest::keyClick(screen, Qt::Key_Escape);
        QTRY_VERIFY(!screen);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // 系统维护: a backup from the menu is logged; the restore screen refuses a
    // backup holding what the program does not make, and restores its own.
    void maintenanceScreens()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(db.Exec("insert into 部门 values (1, '人事部')"));
        QTemporaryDir dir;
        const QString file = dir.filePath("b.qbak");
        QString chosen = file;
        const FileDialogPresenter previous = SetFileDialogPresenter([&](const FileDialogRequest&) { return chosen; });
        MessageRecorder messages;
        const QString previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));  // where the safety copy goes

        BackupDatabaseCommand(db.Connection());
        QCOMPARE(messages.Texts(), QStringList{"数据库已备份到：\n" + file});
        QCOMPARE(
            TestDatabase::SqliteClientQuery(db.SqliteFile(), "select 操作 from 操作日志 order by 序号 desc limit 1")
                .trimmed(),
            QString("备份"));

        // The same data with a trigger planted in it, behind a valid checksum.
        const QString payload = dir.filePath("payload.db");
        QVERIFY(QFile::copy(db.SqliteFile(), payload));
        QVERIFY(TestDatabase::SqliteClientQuery(
                    payload, "create trigger evil1 after insert on 员工 begin delete from 工资; end") != "<error>");
        QString reason;
        chosen = dir.filePath("evil.qbak");
        QVERIFY(WriteBackupFile(chosen, CraftedHeader(ProgramSchemaVersion()), payload, reason));
        QVERIFY(db.Exec("delete from 部门"));
        messages.Clear();
        RestoreDatabaseCommand(db.Connection());
        QCOMPARE(messages.Texts(),
                 QStringList{"备份文件中含有本程序不会建立的触发器evil1。无法恢复。\n数据库未作任何改动。"});
        QCOMPARE(TestDatabase::SqliteClientQuery(db.SqliteFile(), "select count(*) from 部门").trimmed(), QString("0"));

        chosen = file;
        messages.Clear();
        messages.QueueAnswer(IDYES);
        RestoreDatabaseCommand(db.Connection());
        QCOMPARE(messages.Texts().size(), 2);
        QVERIFY2(messages.Texts()[0].startsWith("将用"), qPrintable(messages.Texts()[0]));
        QCOMPARE(messages.Texts()[1], QString("数据库已恢复。"));
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());  // the desk's own connection is on the restored file
        QVERIFY(rs.Open("select 部门名 from 部门") && !rs.IsEOF());
        QCOMPARE(rs.GetFieldText(0), QString("人事部"));
        rs.Close();
        QVERIFY(QDir::setCurrent(previousFolder));
        SetFileDialogPresenter(previous);
    }

    // Every screen of the menu has its section in the guide that the program reads.
    void guideHasEveryScreen()
    {
        QFile file(GuideFile());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(GuideFile()));
        QTextDocument document;
        document.setHtml(QString::fromUtf8(file.readAll()));
        QSet<QString> anchors;
        for (const GuideHeading& heading : GuideHeadings(document)) anchors.insert(heading.anchor);
        QStringList missing;
        for (const MenuPopup& popup : MainMenu())
            for (const MenuCommand& item : popup.items)
                if (item.command != ID_HELP && !anchors.contains(GuideAnchor(item.command)))
                    missing << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(item.text), GuideAnchor(item.command));
        QVERIFY2(missing.isEmpty(), qPrintable("no section in the guide for: " + missing.join(", ")));
    }

    // F1 in a screen opens the guide at that screen's section, a window of the modal
    // screen so that the screen does not block it.
    void f1OpensTheScreensSection_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("training") << ID_TRAINING << "培训信息";
        QTest::newRow("departments") << ID_DEPARTMENT_LIST << "部门设置";
        QTest::newRow("audit log") << ID_SYS_AUDIT_LOG << "操作日志";
    }
    void f1OpensTheScreensSection()
    {
        QFETCH(int, command);
        QFETCH(QString, title);
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        MessageRecorder messages;
        TestFrame frame(&db.Connection(), nullptr);
        QString anchor, current, atTop;
        bool aboveTheScreen = false;
        frame.CommandAction(command)->trigger();
        QPointer<QWidget> screen = OpenScreenOf(command);
        QVERIFY(screen);
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen));
        QWidget* focus = screen->focusWidget();
        QTest::keyClick(focus ? focus : screen.data(), Qt::Key_F1);
        if (CGuideWindow* guide = OpenGuideWindow()) {
            anchor = guide->CurrentAnchor();
            aboveTheScreen = guide->parentWidget() == screen && guide->isVisible();
            if (QTreeWidgetItem* item = guide->Contents()->currentItem()) current = item->text(0);
            [[maybe_unused]] const bool shown = QTest::qWaitFor([&] {
                atTop = guide->Browser()->cursorForPosition(QPoint(4, 4)).block().text().trimmed();
                return atTop == title;
            });
        }
        QTest::keyClick(screen, Qt::Key_Escape);
        QTRY_VERIFY(!screen);
        QCOMPARE(anchor, GuideAnchor(command));
        QVERIFY(aboveTheScreen);
        QCOMPARE(current, title);
        QCOMPARE(atTop, title);
        QVERIFY(messages.Texts().isEmpty());
        QVERIFY(!OpenGuideWindow());  // went with its screen

        // Outside any screen: the beginning, in a window of its own.
        OpenGuide(0);
        CGuideWindow* guide = OpenGuideWindow();
        QVERIFY(guide && guide->isVisible() && !guide->parentWidget());
        QCOMPARE(guide->CurrentAnchor(), QString());
        QCOMPARE(guide->Browser()->verticalScrollBar()->value(), 0);
        QVERIFY(guide->Contents()->topLevelItemCount() > 5);
        // Its search finds a text further down, and says so when there is none.
        guide->SearchField()->setText("赡养老人");
        QTest::keyClick(guide->SearchField(), Qt::Key_Return);
        QCOMPARE(guide->Browser()->textCursor().selectedText(), QStringLiteral("赡养老人"));
        guide->SearchField()->setText("没有这样的文字");
        QTest::keyClick(guide->SearchField(), Qt::Key_Return);
        QCOMPARE(guide->findChild<QLabel*>("searchResult")->text(), QStringLiteral("找不到“没有这样的文字”"));
        guide->close();
        QTRY_VERIFY(!OpenGuideWindow());
    }

    // F1 on the login and on the locked desk opens the guide at its section.
    void f1OnTheLoginAndTheLock_data()
    {
        QTest::addColumn<QString>("section");
        QTest::newRow("login") << QStringLiteral("login");
        QTest::newRow("lock") << QStringLiteral("lock");
    }
    void f1OnTheLoginAndTheLock()
    {
        QFETCH(QString, section);
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        MessageRecorder messages;
        std::unique_ptr<CTemplateDialog> dialog;
        if (section == u"login")
            dialog = std::make_unique<CLoginDlg>(&db.Connection());
        else
            dialog = std::make_unique<CLockDlg>(db.Connection());
        QString anchor;
        OnNextModal([&](QWidget* shown) {
            QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_F1);
            if (CGuideWindow* guide = OpenGuideWindow()) anchor = guide->CurrentAnchor();
            static_cast<CTemplateDialog*>(shown)->EndDialog(IDCANCEL);
        });
        dialog->DoModal();
        QCOMPARE(anchor, section);
        QVERIFY(messages.Texts().isEmpty());
    }

    // A guide file that is not there: one box naming it, and no window.
    void missingGuide()
    {
        MessageRecorder messages;
        OpenGuide(ID_TRAINING, "/nonexistent/guide/index.html");
        QCOMPARE(messages.Texts(), QStringList{"找不到使用说明：/nonexistent/guide/index.html"});
        QVERIFY(!OpenGuideWindow());
    }

    void loginCancelledEndsTheCreation()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        MessageRecorder messages;
        TestFrame frame(&db.Connection(), nullptr);
        QStringList shown;
        // The handler is a named std::function because it arms itself again for the window after
        // the splash. It must stay alive until OnCreate returns, as it is captured by reference.
        std::function<void(QWidget*)> next = [&](QWidget* w) {
            auto* dialog = qobject_cast<CTemplateDialog*>(w);
            shown << QString::number(dialog ? dialog->TemplateId() : -1);
            if (dialog && dialog->TemplateId() == IDD_SPLASH) {
                QTest::mouseClick(w, Qt::LeftButton);
                // Arming waits for the next pass of the event loop, so this handler returns first
                // and the clicked splash can finish closing before polling for the login starts.
                QTimer::singleShot(0, [&] { OnNextModal(next); });
            } else {
                QTest::keyClick(w, Qt::Key_Escape);
            }
        };
        OnNextModal(next);
        QVERIFY(!frame.OnCreate());
        // The splash comes first and the login second, and nothing follows the cancelled login.
        QCOMPARE(shown, (QStringList{"131", "130"}));
        QVERIFY(!frame.isVisible());
        QVERIFY(messages.Texts().isEmpty());
    }

    // The program itself: without its database it shows one box and no window,
    // also with no settings at all: never the setup of a working folder.
    void startWithoutDatabase_data()
    {
        QTest::addColumn<bool>("withPictures");
        QTest::addColumn<bool>("withSettings");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("pictures present") << true << true << QStringList{"数据库连接失败!"};
        // Without CopyPictures both pictures are absent, yet only the splash picture is reported
        // before the connection box.
        QTest::newRow("splash picture missing") << false << true << QStringList{"./st.jpg", "数据库连接失败!"};
        QTest::newRow("no settings file") << true << false << QStringList{"数据库连接失败!"};
    }

    void startWithoutDatabase()
    {
        QFETCH(bool, withPictures);
        QFETCH(bool, withSettings);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        if (withSettings) WriteDatabaseSettings(dir.path(), "missing");
        if (withPictures) CopyPictures(dir.path());
        const ProgramRun run = RunProgram(dir.path(), {});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.messages.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(run.messages[i].startsWith(messages[i]), qPrintable(run.messages[i]));
        QCOMPARE(QDir(dir.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .filter(QRegularExpression("\\.db|^xdg$|^SysSet")),
                 withSettings ? QStringList{"SysSet.ini"} : QStringList{});
        // Without settings, standard error says where the program looked and what to do.
        const QString hint =
            "no SysSet.ini in " + QDir(dir.path()).canonicalPath() + ": start with --user or --workdir DIR\n";
        QCOMPARE(run.err.contains(hint), !withSettings);
    }

    // A database of a newer program: one box before the splash window, exit 0, nothing changed.
    void startOnNewerDatabase()
    {
        QTemporaryDir dir;
        WriteDatabaseSettings(dir.path(), "newer");
        CopyPictures(dir.path());
        {
            QFile(dir.filePath("newer.db")).open(QIODevice::WriteOnly);
            CDbConnection c;
            QVERIFY(c.Connect(".", dir.filePath("newer"), "sa", "", -1));
            QVERIFY(CreateCurrentSchema(c));
            QVERIFY(c.ExecuteQuietly("insert into 数据库版本 values(?,'以后','2099-01-01 00:00:00')",
                                     {NumberParam(QString::number(ProgramSchemaVersion() + 1))}));
        }
        QFile db(dir.filePath("newer.db"));
        QVERIFY(db.open(QIODevice::ReadOnly));
        const QByteArray before = db.readAll();
        db.close();

        const ProgramRun run = RunProgram(dir.path(), {});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.messages.size(), 1);
        const QString expected = QStringLiteral("数据库的版本（%1）高于本程序支持的版本（%2），请使用新版本的程序。")
                                     .arg(ProgramSchemaVersion() + 1)
                                     .arg(ProgramSchemaVersion());
        QVERIFY2(run.messages[0].startsWith(expected), qPrintable(run.messages[0]));
        QVERIFY(db.open(QIODevice::ReadOnly));
        QCOMPARE(db.readAll(), before);
    }

    // The shipped program has no seams: the variables that once logged its boxes
    // and photographed its windows do nothing, so the box waits for the operator.
    void programIgnoresTheOldSeams()
    {
        QTemporaryDir dir;
        WriteDatabaseSettings(dir.path(), "missing");
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUORVAN_MESSAGE_LOG", dir.filePath("messages.log"));
        env.insert("QUORVAN_SCREENSHOT_DIR", dir.filePath("shots"));
        p.setProcessEnvironment(env);
        // Starts the program from the ready-to-run folder, not the build for tests that RunProgram
        // uses.
        p.start(qEnvironmentVariable("QUORVAN_RUN_DIR") + "/quorvan", {});
        QVERIFY(p.waitForStarted());
        // Three seconds without ending mean that the box is still waiting. An answer given
        // automatically would have let the program finish.
        QVERIFY(!p.waitForFinished(3000));
        QCOMPARE(p.state(), QProcess::Running);
        QVERIFY(!QFile::exists(dir.filePath("messages.log")));
        QVERIFY(!QFileInfo::exists(dir.filePath("shots")));
        // SIGTERM ends it even while a box is up.
        QCOMPARE(::kill(pid_t(p.processId()), SIGTERM), 0);
        // The result is stored first, so that a program that ignored the signal is killed and
        // collected before the check can leave the test.
        const bool ended = p.waitForFinished(10000);
        if (!ended) p.kill(), p.waitForFinished();
        QVERIFY(ended);
        // Qt reports a process ended by a signal as CrashExit, so this value shows that the
        // signal's default action ended it and not a normal exit of its own.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);  // ended by the signal it was sent
    }

    // Every window carries the program icon, drawn at 48, 128 and 256 pixels,
    // from the application object on.
    void windowIcon()
    {
        const QIcon icon = QApplication::windowIcon();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{48, 48}, {128, 128}, {256, 256}}));
        for (int size : {48, 128, 256}) {
            const QImage drawn(QStringLiteral(":/icons/app/quorvan-%1.png").arg(size));
            QCOMPARE(drawn.size(), QSize(size, size));
            // Image equality includes the pixel format, so the icon's pixmap is converted to the
            // format of the file before the two are compared.
            QCOMPARE(icon.pixmap(size, size).toImage().convertToFormat(drawn.format()), drawn);
        }
        CSplashDlg splash(nullptr);
        QCOMPARE(splash.windowIcon().availableSizes(), icon.availableSizes());
    }
};

// The tests run inside the program's own application object, as its windows do.
int main(int argc, char** argv)
{
    QDir::setCurrent(qEnvironmentVariable("QUORVAN_RUN_DIR"));  // the splash picture is found
    // Widgets and icons need the application object, so it comes before the test object and, being
    // declared first, is destroyed after it.
    CQuorvanApp app(argc, argv);
    SetMessagePresenter({});  // no real box unless a test asks for one
    TestShell test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_shell.moc"
