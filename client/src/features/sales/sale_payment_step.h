#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

struct SaleFormState;
class Card;
class DropdownField;
class QLabel;
class QVBoxLayout;
class TextField;

// Step 2: how the customer pays: the sale discount, the method, the installments of a credit
// method or the last day of a pending sale, a note, and what all of it comes to.
class SalePaymentStep : public QWidget
{
    Q_OBJECT

public:
    SalePaymentStep(SaleFormState &state, QWidget *parent = nullptr);

    // Draws the step from the state (methods loaded, cart changed on the items step).
    void refresh();

    // Chooses the method with this code, as the "Forma de pagamento" list does.
    void choosePaymentCode(const QString &code);
    QCoro::Task<void> pickDueDate();

    TextField *discountField() const { return m_discount; }
    DropdownField *methodField() const { return m_method; }
    DropdownField *installmentsField() const { return m_installments; }
    QLabel *previewLabel() const { return m_preview; }
    TextField *dueDateField() const { return m_dueDate; }
    TextField *noteField() const { return m_note; }
    Card *summaryCard() const { return m_summary; }

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showChoices();
    void showSummary();

    SaleFormState &m_state;
    TextField *m_discount = nullptr;
    DropdownField *m_method = nullptr;
    DropdownField *m_installments = nullptr;
    QLabel *m_preview = nullptr;
    TextField *m_dueDate = nullptr;
    TextField *m_note = nullptr;
    Card *m_summary = nullptr;
    QVBoxLayout *m_summaryLayout = nullptr;
    bool m_picking = false;
};

// One "label … amount" line of the sale's summaries; `strong` draws the charged total.
QWidget *saleSummaryLine(const QString &label, const QString &amount, bool strong, QWidget *parent);
