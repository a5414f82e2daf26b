#pragma once

#include "features/sales/sale_form_state.h"
#include "shared/navigation/page.h"

#include <QString>

#include <qcoro/qcorotask.h>

class AppBar;
class MaterialButton;
class QStackedWidget;
class SaleCustomerStep;
class SaleItemsStep;
class SalePaymentStep;
class SaleReviewStep;
class SaleStepHeader;
class SessionProvider;
class StatusMessage;

// Registers a sale in four steps — customer, items, payment, review — and stores it with
// "Concluir venda". Nothing reaches the backend before that; leaving the page discards the
// cart. Keyboard first: Enter goes on (on the review it concludes), Esc goes back a step, F2
// and F3 add a product or a service on the items step.
class SaleFormPage : public Page
{
    Q_OBJECT

public:
    explicit SaleFormPage(SessionProvider &session, QWidget *parent = nullptr);
    ~SaleFormPage() override;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    // 0 customer, 1 items, 2 payment, 3 review.
    int step() const { return m_step; }
    const SaleFormState &state() const { return m_state; }

    AppBar *appBar() const { return m_appBar; }
    SaleStepHeader *stepHeader() const { return m_header; }
    StatusMessage *errorLine() const { return m_error; }
    SaleCustomerStep *customerStep() const { return m_customerStep; }
    SaleItemsStep *itemsStep() const { return m_itemsStep; }
    SalePaymentStep *paymentStep() const { return m_paymentStep; }
    SaleReviewStep *reviewStep() const { return m_reviewStep; }
    MaterialButton *backButton() const { return m_back; }
    // "Continuar", or "Concluir venda" on the review.
    MaterialButton *mainButton() const { return m_main; }

    // Moves back to `step`, or forward to the next step once the current step's check passes.
    void goTo(int step);
    // Stores the sale; a refusal stays under the step header with every value kept.
    QCoro::Task<void> save();
    // Reads the customers again (after one was registered); the choice stays.
    QCoro::Task<void> reloadCustomers();

signals:
    // The first load ended, well or not.
    void loaded();
    // The sale was stored (with its installments, for a credit sale): the receipt opens on it.
    // With nothing connected, the page closes with true.
    void saleCompleted(const QString &saleId);
    // "Novo cliente": the customer form opens; reloadCustomers() once it stored one.
    void newCustomerRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<void> load();
    void showStep();
    void showError(const QString &message);
    void setSaving(bool saving);
    QWidget *buildContent();

    SessionProvider &m_session;
    SaleFormState m_state;
    // One per form: "Concluir venda" pressed again after a failure returns the sale already
    // stored instead of selling twice.
    QString m_requestId;
    int m_step = 0;
    bool m_loading = true;
    bool m_saving = false;
    bool m_completed = false;

    AppBar *m_appBar = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_content = nullptr;
    SaleStepHeader *m_header = nullptr;
    StatusMessage *m_error = nullptr;
    QStackedWidget *m_steps = nullptr;
    SaleCustomerStep *m_customerStep = nullptr;
    SaleItemsStep *m_itemsStep = nullptr;
    SalePaymentStep *m_paymentStep = nullptr;
    SaleReviewStep *m_reviewStep = nullptr;
    MaterialButton *m_back = nullptr;
    MaterialButton *m_main = nullptr;
};
