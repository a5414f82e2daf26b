#pragma once

#include "features/stock/data/stock_repository.h"
#include "features/stock/payment_terms.h"
#include "shared/navigation/page.h"

#include <QDate>
#include <QList>
#include <QStringList>

class DropdownField;
class FormAction;
class MaterialButton;
class QVBoxLayout;
class StatusMessage;

// The second step of an entry booked as accounts payable: how its total is split, with every
// installment's date and amount on view before the entry and its payables are created together.
// Finishes with true once saved.
class StockEntryTermsPage : public Page
{
    Q_OBJECT

public:
    // `entry` as the form filled it, its request id included: the same purchase whichever page
    // sends it.
    StockEntryTermsPage(StockEntryInput entry, QString productName, QWidget *parent = nullptr);

    PaymentFrequency frequency() const { return m_frequency; }
    void setFrequency(PaymentFrequency frequency);
    int optionIndex() const { return m_optionIndex; }
    void setOptionIndex(int index);
    QDate firstDueDate() const { return m_firstDueDate; }
    void setFirstDueDate(const QDate &date);
    QList<QDate> customDates() const { return m_customDates; }
    // Adds the date unless it is there already.
    void addCustomDate(const QDate &date);
    void removeCustomDate(const QDate &date);

    QCoro::Task<void> pickFirstDueDate();
    QCoro::Task<void> pickCustomDate();
    QCoro::Task<void> save();

    DropdownField *frequencyField() const { return m_frequencyField; }
    MaterialButton *saveButton() const { return m_save; }
    StatusMessage *errorLine() const { return m_error; }
    // The installment lines on view: "dd/MM — valor" and below it the quantity and product.
    QStringList installmentTitles() const { return m_installmentTitles; }
    QStringList installmentSubtitles() const { return m_installmentSubtitles; }

private:
    static QCoro::Task<void> create(StockEntryInput entry, PayableTerms terms);
    void refresh();
    void lockWhileSaving(QWidget *control);
    QWidget *buildOptions(QWidget *parent);
    QWidget *buildAtOnce(QWidget *parent);
    QWidget *buildCustom(QWidget *parent);
    QWidget *buildFirstDueDate(QWidget *parent);
    QWidget *buildInstallments(QWidget *parent);

    StockEntryInput m_entry;
    QString m_productName;
    PaymentFrequency m_frequency = PaymentFrequency::Weekly;
    int m_optionIndex = 1;
    QDate m_firstDueDate;
    QList<QDate> m_customDates;
    QStringList m_installmentTitles;
    QStringList m_installmentSubtitles;

    StatusMessage *m_error = nullptr;
    DropdownField *m_frequencyField = nullptr;
    QWidget *m_terms = nullptr;
    QVBoxLayout *m_termsLayout = nullptr;
    QList<QWidget *> m_locked;
    MaterialButton *m_save = nullptr;
    FormAction *m_action = nullptr;
};
