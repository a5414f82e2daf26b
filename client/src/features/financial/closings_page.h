#pragma once

#include "features/financial/data/financial_records.h"
#include "shared/navigation/page.h"

#include <QDate>
#include <QList>

#include <memory>

class FinancialRepository;
class ItemList;
class LoadErrorView;
class MaterialButton;
class PageLoad;
class PageWrite;
class QStackedLayout;
class SessionProvider;

// "Fechamentos": the period closings, latest first. Those who may close periods close one with
// "Fechar período" and reverse a closed one, with a justification.
class ClosingsPage : public Page
{
    Q_OBJECT

public:
    explicit ClosingsPage(SessionProvider &session, QWidget *parent = nullptr);
    ~ClosingsPage() override;

    ItemList *list() const { return m_list; }
    LoadErrorView *errorView() const { return m_errorView; }
    // Null without the permission to close periods.
    MaterialButton *newButton() const { return m_newButton; }
    const QList<FinancialClosing> &closings() const { return m_closings; }
    bool isLoading() const { return m_loading; }

    QCoro::Task<void> load();
    // "Fechar período": picks the days, then closes them.
    QCoro::Task<void> pickPeriod();
    QCoro::Task<void> closePeriod(QDate first, QDate last);
    // Asks the justification, then reverses the closing.
    QCoro::Task<void> reverse(QString closingId);

signals:
    // A load ended, well or not.
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool mayClose() const;
    void placeNewButton();

    SessionProvider &m_session;
    std::shared_ptr<FinancialRepository> m_repository;
    QList<FinancialClosing> m_closings;
    bool m_loading = true;

    QStackedLayout *m_body = nullptr;
    ItemList *m_list = nullptr;
    LoadErrorView *m_errorView = nullptr;
    MaterialButton *m_newButton = nullptr;
    PageLoad *m_loads = nullptr;
    PageWrite *m_writes = nullptr;
};
