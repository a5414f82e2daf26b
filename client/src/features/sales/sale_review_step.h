#pragma once

#include <QWidget>

struct SaleFormState;
class PixQrView;
class QVBoxLayout;

// Step 3: the sale as it will be stored — customer, lines, totals, payment, the PIX code to
// show the customer, the note — before "Concluir venda".
class SaleReviewStep : public QWidget
{
    Q_OBJECT

public:
    SaleReviewStep(SaleFormState &state, QWidget *parent = nullptr);

    // Draws the step again from the state.
    void refresh();

    // The PIX code on view; null unless the method is PIX and has a key.
    PixQrView *pixView() const { return m_pix; }
    // "label → amount" of the totals shown, in order (for the summary's rows).
    QList<QPair<QString, QString>> totalRows() const;

private:
    void addCustomerCard();
    void addItemsCard();
    void addPaymentCard();
    void addPixCard();
    void addNoteCard();

    SaleFormState &m_state;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_itemsCard = nullptr;
    PixQrView *m_pix = nullptr;
};
