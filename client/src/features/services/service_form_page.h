#pragma once

#include "features/services/data/services_repository.h"
#include "shared/models/service.h"
#include "shared/navigation/page.h"

#include <memory>
#include <optional>

class AppBar;
class CircularProgress;
class FormAction;
class MaterialButton;
class MaterialSwitch;
class MoneyMaskInput;
class PhotoField;
class PhotoPicker;
class QLabel;
class ServicesRepository;
class SessionProvider;
class StatusMessage;
class TextField;

// The form of one service, new or existing. Saving creates or updates it (and switches it on
// or off when "Ativo" changed) and finishes the page with true. Editing also shows what the
// service sold.
class ServiceFormPage : public Page
{
    Q_OBJECT

public:
    // The repository and photo picker are the program's unless given.
    ServiceFormPage(SessionProvider &sessions, std::optional<Service> service,
                    std::shared_ptr<ServicesRepository> repository = {},
                    PhotoPicker *picker = nullptr, QWidget *parent = nullptr);
    ~ServiceFormPage() override;

    AppBar *appBar() const { return m_appBar; }
    MaterialButton *saveButton() const { return m_save; }
    PhotoField *photoField() const { return m_photo; }
    TextField *nameField() const { return m_name; }
    TextField *documentField() const { return m_document; }
    MoneyMaskInput *costInput() const { return m_cost; }
    MoneyMaskInput *priceInput() const { return m_price; }
    QLabel *unitProfitLabel() const { return m_unitProfit; }
    // Shown when editing once the totals are known.
    QLabel *totalProfitLabel() const { return m_totalProfit; }
    TextField *notesField() const { return m_notes; }
    // Editing only.
    MaterialSwitch *activeSwitch() const { return m_active; }
    QWidget *totalsCard() const { return m_totalsCard; }
    QLabel *salesFigure() const { return m_sales; }
    QLabel *revenueFigure() const { return m_revenue; }
    QLabel *profitFigure() const { return m_profit; }
    StatusMessage *statusLine() const { return m_status; }
    bool isSaving() const;

    QCoro::Task<void> save();

signals:
    // The totals were read, or failed and stay hidden.
    void totalsSettled();

private:
    QCoro::Task<void> loadTotals();
    QCoro::Task<void> saveWork(ServiceInput input);
    bool check();
    void updateUnitProfit();
    void showTotals(const ServiceTotals &totals);

    SessionProvider &m_sessions;
    std::optional<Service> m_service;
    std::shared_ptr<ServicesRepository> m_repository;
    std::optional<QString> m_photoPath;

    AppBar *m_appBar = nullptr;
    MaterialButton *m_save = nullptr;
    FormAction *m_action = nullptr;
    PhotoField *m_photo = nullptr;
    TextField *m_name = nullptr;
    TextField *m_document = nullptr;
    MoneyMaskInput *m_cost = nullptr;
    MoneyMaskInput *m_price = nullptr;
    QLabel *m_unitProfit = nullptr;
    QLabel *m_totalProfit = nullptr;
    TextField *m_notes = nullptr;
    MaterialSwitch *m_active = nullptr;
    CircularProgress *m_totalsProgress = nullptr;
    QWidget *m_totalsCard = nullptr;
    QLabel *m_sales = nullptr;
    QLabel *m_revenue = nullptr;
    QLabel *m_profit = nullptr;
    StatusMessage *m_status = nullptr;
};
