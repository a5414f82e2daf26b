#pragma once

#include "shared/models/payment_method.h"
#include "shared/navigation/page.h"

#include <QCoroTask>
#include <QList>
#include <QRect>

#include <memory>

class FinancialRepository;
class ItemList;
class LoadErrorView;
class MaterialButton;
class PageLoad;
class PageWrite;
class PaymentMethodsRepository;
class QStackedWidget;
class SessionProvider;

// "Meios de pagamento": every payment method of the organization, active or not. Members who
// manage the settings create, rename, switch and delete methods, set up credit and the PIX key,
// and show a PIX QR code for any amount; the others only read the list.
class PaymentMethodsPage : public Page
{
    Q_OBJECT

public:
    enum class State { Loading, Failed, Rows };

    // The repositories are the program's unless given.
    explicit PaymentMethodsPage(SessionProvider &session,
                                std::shared_ptr<FinancialRepository> reads = {},
                                std::shared_ptr<PaymentMethodsRepository> writes = {},
                                QWidget *parent = nullptr);
    ~PaymentMethodsPage() override;

    // The settings hub's shortcut: the PIX key dialog of the method with code "pix", read
    // afresh. Refusals and failures end in a snack bar of `context`'s window.
    static QCoro::Task<void> openPixKeyEditor(QWidget *context, SessionProvider &session,
                                              std::shared_ptr<FinancialRepository> reads = {},
                                              std::shared_ptr<PaymentMethodsRepository> writes
                                              = {});

    // Never throws.
    QCoro::Task<void> load();

    State state() const { return m_state; }
    const QList<PaymentMethod> &methods() const { return m_methods; }
    ItemList *list() const { return m_list; }
    // Null without the permission.
    MaterialButton *newButton() const { return m_newButton; }
    LoadErrorView *loadError() const { return m_errorView; }

    // What a row says under the label.
    static QString rowSubtitle(const PaymentMethod &method);
    // The menu of a row, in order (empty without the permission).
    QStringList menuChoices(const PaymentMethod &method) const;

    // The actions, as the button and the row menus run them; each ends in a reload or a snack
    // bar with the failure.
    QCoro::Task<void> create();
    QCoro::Task<void> rename(PaymentMethod method);
    QCoro::Task<void> toggle(PaymentMethod method);
    QCoro::Task<void> remove(PaymentMethod method);
    QCoro::Task<void> configureCredit(PaymentMethod method);
    QCoro::Task<void> editPixKey(PaymentMethod method);
    QCoro::Task<void> showPixQr(PaymentMethod method);

signals:
    void loaded();
    // An action finished (successfully or not) and the screen shows its outcome.
    void actionFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool canManage() const;
    void setState(State state);
    void showRows();
    void placeNewButton();
    std::optional<PaymentMethod> methodOf(const QString &id) const;
    QCoro::Task<void> openMenu(QString methodId, QRect anchor);

    SessionProvider &m_session;
    std::shared_ptr<FinancialRepository> m_reads;
    std::shared_ptr<PaymentMethodsRepository> m_writes;
    QStackedWidget *m_stack = nullptr;
    ItemList *m_list = nullptr;
    LoadErrorView *m_errorView = nullptr;
    MaterialButton *m_newButton = nullptr;
    PageLoad *m_loads = nullptr;
    PageWrite *m_writeCycle = nullptr;
    QList<PaymentMethod> m_methods;
    State m_state = State::Loading;
};
