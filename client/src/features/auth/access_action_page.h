#pragma once

#include "features/auth/access_form_page.h"
#include "shared/widgets/form_action.h"

#include <QCoroTask>

class AuthRepository;
class MaterialButton;
class StatusMessage;

// An access form with one main action: the status line, the main button with its busy state,
// and the form cycle for every action, its failures shown under the form (never in a snack
// bar).
class AccessActionPage : public AccessFormPage
{
    Q_OBJECT

public:
    bool isBusy() const { return m_action->isBusy(); }
    QString statusMessage() const;
    bool statusIsError() const;
    MaterialButton *submitButton() const { return m_submit; }

    // Marks the invalid fields of the current step; true when they pass.
    virtual bool validate() = 0;
    // The main button: validate, then the page's action; never throws.
    QCoro::Task<void> submit();

signals:
    void submitFinished();

protected:
    AccessActionPage(const QString &appBarTitle, int columnWidth, const QString &submitText,
                     QWidget *parent);

    // The page's action; what it throws is shown under the form.
    virtual QCoro::Task<void> runSubmit() = 0;
    virtual void onSubmitClicked();

    StatusMessage *status() const { return m_status; }
    // Controls disabled while the form is busy, besides the main button.
    void addBusyControl(QWidget *control);
    // Runs `work` with the form busy (a secondary action: the main button keeps its text). A
    // failure is shown under the form. False when the page went away meanwhile (a success may
    // replace or close it).
    QCoro::Task<bool> runBusy(FormAction::Work work);
    // "Entrar com outra conta"; a failure is shown under the form.
    QCoro::Task<void> signOut(AuthRepository &auth);
    // Called whenever the busy state changes, for controls with rules of their own.
    virtual void busyChanged() {}

private:
    StatusMessage *m_status = nullptr;
    MaterialButton *m_submit = nullptr;
    FormAction *m_action = nullptr;
};
