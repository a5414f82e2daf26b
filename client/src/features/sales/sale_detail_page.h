#pragma once

#include "features/sales/data/sale_records.h"
#include "shared/navigation/page.h"

#include <QStringList>

#include <memory>
#include <optional>

class AppBar;
class FinancialRepository;
class LoadErrorView;
class MaterialButton;
class PageWrite;
class QScrollArea;
class QStackedLayout;
class SalesRepository;
class SessionProvider;

// One sale: customer, seller, lines, the cost and profit for those who may see costs, its
// receipt, the PIX code of a completed PIX sale and the cancellation. Finishes with true once
// the sale was cancelled, so the list reads again.
class SaleDetailPage : public Page
{
    Q_OBJECT

public:
    SaleDetailPage(SessionProvider &session, QString saleId, QWidget *parent = nullptr);
    ~SaleDetailPage() override;

    AppBar *appBar() const { return m_appBar; }
    LoadErrorView *errorView() const { return m_errorView; }
    bool isLoading() const { return m_loading; }
    const std::optional<Sale> &sale() const { return m_sale; }
    // Null when the sale or the user's permissions do not offer them.
    MaterialButton *cancelButton() const { return m_cancel; }
    MaterialButton *pixButton() const { return m_pix; }
    MaterialButton *receiptButton() const { return m_receipt; }
    // The texts on view, top to bottom, for the pictures' and tests' sake: "Lucro: R$ 20,00".
    const QStringList &shownTexts() const { return m_shownTexts; }

    void reload();
    QCoro::Task<void> cancelSale();
    QCoro::Task<void> showPixQr();
    void openReceipt();

signals:
    // A read ended, well or not.
    void loaded();

private:
    QCoro::Task<void> load(quint64 generation);
    void showSale();
    QWidget *buildSummary(QWidget *parent);
    QWidget *buildSeller(QWidget *parent);
    QWidget *buildLines(QWidget *parent);
    QWidget *buildCosts(QWidget *parent);

    SessionProvider &m_session;
    QString m_saleId;
    std::shared_ptr<SalesRepository> m_repository;
    std::shared_ptr<FinancialRepository> m_financial;
    std::optional<Sale> m_sale;
    bool m_loading = true;
    quint64 m_generation = 0;
    QStringList m_shownTexts;

    AppBar *m_appBar = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progressPage = nullptr;
    LoadErrorView *m_errorView = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageWrite *m_writes = nullptr;
    MaterialButton *m_cancel = nullptr;
    MaterialButton *m_pix = nullptr;
    MaterialButton *m_receipt = nullptr;
};
