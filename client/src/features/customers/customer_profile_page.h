#pragma once

#include "features/customers/data/customers_repository.h"
#include "shared/models/customer.h"
#include "shared/navigation/page.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

class ChipRow;
class DropdownField;
class MaterialButton;
class PhotoPicker;
class QLabel;
class QVBoxLayout;
class SessionProvider;

// A customer's profile: contact data, what they bought in all, and their sales by period and
// order. Editing closes it with true, so the list that opened it reloads.
class CustomerProfilePage : public Page
{
    Q_OBJECT

public:
    CustomerProfilePage(SessionProvider &session, Customer customer,
                        std::shared_ptr<CustomersRepository> repository = {},
                        PhotoPicker *picker = nullptr, QWidget *parent = nullptr);
    ~CustomerProfilePage() override;

    // Both loads at once; never throws.
    void reload();
    QCoro::Task<void> loadTotals();
    QCoro::Task<void> loadHistory();

    // The history's filter: the day count (a chosen period replaces it) and the order.
    const CustomerHistoryQuery &historyQuery() const { return m_query; }
    void chooseDays(int days);
    void choosePeriod(QDate start, QDate end);
    void chooseOrder(const QString &order);

    bool isLoadingTotals() const { return m_loadingTotals; }
    bool isLoadingHistory() const { return m_loadingHistory; }
    const std::optional<CustomerTotals> &totals() const { return m_totals; }
    const QList<CustomerSaleEntry> &history() const { return m_history; }
    QLabel *errorLine() const { return m_error; }
    QLabel *salesFigure() const { return m_salesFigure; }
    QLabel *valueFigure() const { return m_valueFigure; }
    ChipRow *dayChips() const { return m_dayChips; }
    DropdownField *orderField() const { return m_order; }
    // Null without the permission.
    MaterialButton *editButton() const { return m_edit; }

    // What a sale row says under its date: the payment code as stored.
    static QString paymentText(const CustomerSaleEntry &entry);

    QCoro::Task<void> edit();
    QCoro::Task<void> pickPeriod();

signals:
    void totalsSettled();
    void historySettled();

private:
    void showTotals();
    void showHistory();
    void updateChips();
    void showFailure(const QString &message);

    SessionProvider &m_session;
    Customer m_customer;
    std::shared_ptr<CustomersRepository> m_repository;
    PhotoPicker *m_picker;
    CustomerHistoryQuery m_query;
    std::optional<CustomerTotals> m_totals;
    QList<CustomerSaleEntry> m_history;
    bool m_loadingTotals = false;
    bool m_loadingHistory = false;
    quint64 m_historyGeneration = 0;
    QLabel *m_error = nullptr;
    QWidget *m_totalsProgress = nullptr;
    QWidget *m_totalsCard = nullptr;
    QLabel *m_salesFigure = nullptr;
    QLabel *m_valueFigure = nullptr;
    ChipRow *m_dayChips = nullptr;
    DropdownField *m_order = nullptr;
    QWidget *m_historyProgress = nullptr;
    QLabel *m_historyEmpty = nullptr;
    QVBoxLayout *m_historyRows = nullptr;
    MaterialButton *m_edit = nullptr;
};
