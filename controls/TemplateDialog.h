#pragma once
#include "controls/DialogTemplates.h"

#include <QDialog>

#include <map>

// A modal dialog built from its template: caption, fixed client size, font and
// every control at its place in tab order. Controls are found by id.
//
// Button 1 calls OnOK, button 2 OnCancel; Enter presses the default button (or,
// where there is none, calls OnOK); Esc and the close box call OnCancel.
//
// A screen with a list (or a chart) grows: the template's size is its minimum,
// the list takes the extra room and what stands below it keeps its place from
// the bottom edge. Its size and place and the column widths the operator set
// are remembered per screen (WindowMemory) and come back, within the screen,
// when it opens again. Other dialogs keep the template's fixed size.
class CTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CTemplateDialog(int templateId, QWidget* parent = nullptr);

    int TemplateId() const { return m_nTemplateId; }
    // Null only for an unknown id (the dialog then stays empty).
    const DialogTemplate* Template() const { return m_pTemplate; }

    // The control with that id, or null (also when it is not a T). Static texts
    // with id -1 are not found.
    template <class T = QWidget>
    T* Control(int id) const
    {
        return qobject_cast<T*>(ControlWidget(id));
    }
    QWidget* ControlWidget(int id) const;
    // Every control, in template (tab) order.
    const std::vector<QWidget*>& Controls() const { return m_controls; }

    // Runs the dialog modally; the result EndDialog gave, IDOK (1) or IDCANCEL (2)
    // from the defaults.
    int DoModal();
    // Closes the dialog; DoModal returns result.
    void EndDialog(int result);

    bool IsResizable() const { return m_bResizable; }
    // The key under which the screen's size and columns are remembered.
    QString MemoryKey() const;

    void accept() override;  // OnOK
    void reject() override;  // OnCancel

    // Enter in an entry (anything but a button) moves to the next control in tab
    // order instead of pressing the default button, as data entry goes.
    void SetEnterMovesToNextEntry(bool on) { m_bEnterMovesToNext = on; }

    // Once, just before the dialog is first shown. True puts the focus on the
    // first control in tab order that takes it.
    virtual bool OnInitDialog();
    virtual void OnOK();      // default: EndDialog(IDOK)
    virtual void OnCancel();  // default: EndDialog(IDCANCEL)

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A disabled list gets no context menu of its own: the dialog opens it.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool HasDefaultButton() const;
    // How each control follows a change of the dialog's size.
    enum class Follow { Stays, MovesDown, Grows, GrowsMovesRight, WidensMovesDown };
    void PlanResizing();
    void RestoreGeometry();
    void RememberGeometry();

    int m_nTemplateId;
    const DialogTemplate* m_pTemplate;
    std::vector<QWidget*> m_controls;
    std::map<int, QWidget*> m_byId;
    bool m_bInitialized = false;
    bool m_bEnterMovesToNext = false;
    bool m_bResizable = false;
    QSize m_templateSize;
    std::vector<QRect> m_baseGeometry;
    std::vector<Follow> m_follow;
};
