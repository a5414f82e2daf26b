#pragma once

#include "features/auth/access_form_page.h"

#include <QCoroTask>

#include <functional>

class AuthRepository;
class MaterialButton;
class StatusMessage;

// An access form with one main action: the status line, the main button with its busy state,
// and the cycle every action follows: check the fields, run with the form disabled, report a
// failure under the form (never in a snack bar).
class AccessActionPage : public AccessFormPage
{
    Q_OBJECT

public:
    bool isBusy() const { return m_busy; }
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
    // Runs `action` with the form busy, the main button showing the progress when
    // `onMainButton`. A failure is shown under the form. False when the page went away
    // meanwhile (a success may replace or close it).
    QCoro::Task<bool> runBusy(std::function<QCoro::Task<void>()> action, bool onMainButton);
    // "Entrar com outra conta"; a failure is shown under the form.
    QCoro::Task<void> signOut(AuthRepository &auth);
    // Called whenever the busy state changes, for controls with rules of their own.
    virtual void busyChanged() {}

private:
    void setBusy(bool busy, bool onMainButton);

    QList<QWidget *> m_busyControls;
    StatusMessage *m_status = nullptr;
    MaterialButton *m_submit = nullptr;
    bool m_busy = false;
};
