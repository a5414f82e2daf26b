#pragma once

#include "shared/models/product.h"
#include "shared/navigation/page.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class AppBar;
class IconButton;
class LoadErrorView;
class ProductsRepository;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class SessionProvider;

// One product: its pictures, stock and price figures (costs and margin only for those who may
// see costs), catalog data, suppliers and the history of its sale price, with the actions the
// user's permissions allow: edit, change the price, activate or deactivate, delete, and switch
// the cost method.
class ProductDetailPage : public Page
{
    Q_OBJECT

public:
    ProductDetailPage(SessionProvider &session, QString productId, QWidget *parent = nullptr);
    ~ProductDetailPage() override;

    AppBar *appBar() const { return m_appBar; }
    IconButton *editAction() const { return m_edit; }
    IconButton *priceAction() const { return m_price; }
    IconButton *statusAction() const { return m_status; }
    IconButton *deleteAction() const { return m_delete; }
    LoadErrorView *errorView() const { return m_errorView; }
    bool isLoading() const { return m_loading; }
    const std::optional<Product> &product() const { return m_shown; }
    // The labels of the figure cards on view, in order ("Estoque atual", "Preço", ...).
    QStringList figureTitles() const { return m_figureTitles; }
    // The lines of the price history on view, newest first ("R$ 10,00 → R$ 12,50").
    QStringList historyLines() const { return m_historyLines; }

    void reload();
    QCoro::Task<void> changePrice();
    QCoro::Task<void> toggleStatus();
    QCoro::Task<void> deleteProduct();
    QCoro::Task<void> changeCostMethod();
    QCoro::Task<void> edit();
    // Opens the entry form with this product chosen.
    void registerEntry();

signals:
    // A load ended, well or not.
    void loaded();

private:
    QCoro::Task<void> load(quint64 generation);
    void showProduct();
    void showFailure(const QString &message);
    QWidget *buildFigures(QWidget *parent);
    QWidget *buildDetails(QWidget *parent);
    // "Entrada" and "Saída" as the user's permissions allow; null with neither.
    QWidget *buildStockActions(QWidget *parent);
    QWidget *buildSuppliers(QWidget *parent);
    QWidget *buildHistory(QWidget *parent);
    QCoro::Task<void> runAction(QCoro::Task<void> action);

    SessionProvider &m_session;
    QString m_productId;
    std::shared_ptr<ProductsRepository> m_repository;
    std::optional<Product> m_shown;
    QList<PriceHistoryEntry> m_history;
    bool m_loading = true;
    quint64 m_generation = 0;
    QStringList m_figureTitles;
    QStringList m_historyLines;

    AppBar *m_appBar = nullptr;
    IconButton *m_edit = nullptr;
    IconButton *m_price = nullptr;
    IconButton *m_status = nullptr;
    IconButton *m_delete = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progressPage = nullptr;
    LoadErrorView *m_errorView = nullptr;
    QScrollArea *m_scroll = nullptr;
};
