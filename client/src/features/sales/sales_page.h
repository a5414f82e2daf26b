#pragma once

#include "features/sales/data/sale_records.h"
#include "features/sales/sale_rows.h"
#include "shared/navigation/page.h"

#include <QList>

#include <QPointer>
#include <functional>
#include <memory>

class Badge;
class IconButton;
class ItemList;
class LoadErrorView;
class MaterialButton;
class MoneyMaskInput;
class PageLoad;
class QStackedLayout;
class SaleFormPage;
class SalesRepository;
class SegmentedButton;
class SessionProvider;
class ThumbnailSource;

// The filter sheet of the sales list: status, period and total range. "Aplicar" and "Limpar"
// close it with the chosen filter (a sale_rows::SalesFilter); closing it any other way changes
// nothing.
class SalesFilterSheet : public QWidget
{
    Q_OBJECT

public:
    explicit SalesFilterSheet(const sale_rows::SalesFilter &filter, QWidget *parent = nullptr);

    const sale_rows::SalesFilter &filter() const { return m_filter; }
    SegmentedButton *statusChoice() const { return m_status; }
    MaterialButton *startButton() const { return m_start; }
    MaterialButton *endButton() const { return m_end; }
    MoneyMaskInput *minField() const { return m_min; }
    MoneyMaskInput *maxField() const { return m_max; }
    MaterialButton *clearButton() const { return m_clear; }
    MaterialButton *applyButton() const { return m_apply; }

    // Picking a start after the end moves the end to it, and an end before the start the start.
    void setStart(const QDate &day);
    void setEnd(const QDate &day);
    // Closes with the filter, unless the minimum total is above the maximum.
    void apply();

private:
    QCoro::Task<void> pickDay(bool start);
    void showDays();

    sale_rows::SalesFilter m_filter;
    SegmentedButton *m_status = nullptr;
    MaterialButton *m_start = nullptr;
    MaterialButton *m_end = nullptr;
    MoneyMaskInput *m_min = nullptr;
    MoneyMaskInput *m_max = nullptr;
    MaterialButton *m_clear = nullptr;
    MaterialButton *m_apply = nullptr;
};

// The organization's latest sales (at most 200) with a filter sheet; a row opens the sale's
// detail, and "Nova venda" the sale form. Inside the shell the filter button sits alone at the
// top right; on its own the page has the app bar "Vendas" that carries it.
class SalesPage : public Page
{
    Q_OBJECT

public:
    // Makes the page "Nova venda" opens, one that finishes with true once a sale was stored;
    // null opens nothing. By default the program's sale form, whose stored sale opens its receipt.
    using SaleFormFactory = std::function<Page *()>;

    explicit SalesPage(SessionProvider &session, bool embedded = true, QWidget *parent = nullptr);
    ~SalesPage() override;

    ItemList *list() const { return m_list; }
    LoadErrorView *errorView() const { return m_errorView; }
    IconButton *filterButton() const { return m_filterButton; }
    Badge *filterBadge() const { return m_badge; }
    // Null without register_sales.
    MaterialButton *newButton() const { return m_newButton; }
    bool isLoading() const { return m_loading; }
    const QList<Sale> &sales() const { return m_sales; }
    const sale_rows::SalesFilter &filter() const { return m_filter; }

    void setSaleFormFactory(SaleFormFactory factory) { m_saleForm = std::move(factory); }

    QCoro::Task<void> load();
    // Lists the sales the filter lets through.
    QCoro::Task<void> setFilter(sale_rows::SalesFilter filter);
    QCoro::Task<void> openFilter();
    QCoro::Task<void> openSale(QString saleId);
    QCoro::Task<void> openSaleForm();

signals:
    // A load ended, well or not.
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Page *newSaleForm();
    QCoro::Task<void> showReceipt(QPointer<Page> form, QString saleId);
    QCoro::Task<void> registerCustomer(QPointer<SaleFormPage> form);
    void showRows();
    void placeOverlays();

    SessionProvider &m_session;
    bool m_embedded = true;
    std::shared_ptr<SalesRepository> m_repository;
    SaleFormFactory m_saleForm;
    sale_rows::SalesFilter m_filter;
    QList<Sale> m_sales;
    bool m_loading = true;

    QStackedLayout *m_body = nullptr;
    ItemList *m_list = nullptr;
    LoadErrorView *m_errorView = nullptr;
    PageLoad *m_loads = nullptr;
    IconButton *m_filterButton = nullptr;
    Badge *m_badge = nullptr;
    MaterialButton *m_newButton = nullptr;
    ThumbnailSource *m_thumbnails = nullptr;
};
