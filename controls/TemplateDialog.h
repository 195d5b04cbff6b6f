#pragma once
#include "res/DialogTemplates.h"

#include <QDialog>

#include <map>

// A modal dialog built from its template: caption, fixed client size, font and
// every control at its place in tab order. Controls are found by id.
//
// Button 1 calls OnOK, button 2 OnCancel; Enter presses the default button (or,
// where there is none, calls OnOK); Esc and the close box call OnCancel.
class CTemplateDialog : public QDialog {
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
    void keyPressEvent(QKeyEvent* event) override;
    // A disabled list gets no context menu of its own: the dialog opens it.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool HasDefaultButton() const;

    int m_nTemplateId;
    const DialogTemplate* m_pTemplate;
    std::vector<QWidget*> m_controls;
    std::map<int, QWidget*> m_byId;
    bool m_bInitialized = false;
    bool m_bEnterMovesToNext = false;
};
