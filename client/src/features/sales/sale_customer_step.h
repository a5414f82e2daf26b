#pragma once

#include <QWidget>

struct SaleFormState;
class MaterialButton;
class QLabel;
class SearchableDropdownField;

// Step 0: who buys. The customer is optional; without one the sale goes to the final consumer.
class SaleCustomerStep : public QWidget
{
    Q_OBJECT

public:
    SaleCustomerStep(SaleFormState &state, QWidget *parent = nullptr);

    // Draws the step from the state (the customers may have been read again).
    void refresh();

    SearchableDropdownField *customerField() const { return m_field; }
    MaterialButton *newCustomerButton() const { return m_newCustomer; }
    // The chosen customer's row; hidden with none.
    QWidget *chosenRow() const { return m_chosen; }

signals:
    void newCustomerRequested();

private:
    void choose(int index);
    void showChosen();

    SaleFormState &m_state;
    SearchableDropdownField *m_field = nullptr;
    QWidget *m_chosen = nullptr;
    MaterialButton *m_newCustomer = nullptr;
};
