#pragma once

#include "shared/navigation/page.h"

#include <QList>
#include <QPointer>

#include <memory>

class DropdownField;
class ItemList;
class KeystrokeDetector;
class LoadErrorView;
class MaterialButton;
class PhotoThumbnailSource;
class ProductsRepository;
class PromotionsRepository;
class QStackedLayout;
class QTimer;
class SessionProvider;
class TextField;
struct Product;
struct Promotion;
struct Sector;

// The catalog's list: every product of the organization with its picture, price, stock and
// promotion badge, filtered by text, sector and status. Its search field also takes the codes a
// keyboard scanner types: a burst of keys ending in Enter opens the product with that barcode,
// or offers to register one.
class ProductsPage : public Page
{
    Q_OBJECT

public:
    // belowMinimumOnly keeps only the products whose stock is under their minimum.
    explicit ProductsPage(SessionProvider &session, bool belowMinimumOnly = false,
                          QWidget *parent = nullptr);
    ~ProductsPage() override;

    TextField *searchField() const { return m_search; }
    DropdownField *sectorFilter() const { return m_sectorFilter; }
    DropdownField *statusFilter() const { return m_statusFilter; }
    MaterialButton *newButton() const { return m_newButton; }
    ItemList *list() const { return m_list; }
    LoadErrorView *errorView() const { return m_errorView; }
    const QList<Product> &products() const { return m_products; }
    bool isLoading() const { return m_loading; }

    // Reads the products again under the current search and filters.
    void reload();
    // Shows products as a load that read them does: only those under their minimum when the
    // page asks for that, with their promotion badges.
    void setProducts(QList<Product> products);
    // Opens the product with this barcode, or asks to register one.
    QCoro::Task<void> resolveBarcode(QString text);

signals:
    // A load ended, well or not.
    void loaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> load(quint64 generation);
    QCoro::Task<void> openDetail(QString productId);
    QCoro::Task<void> openNewForm();
    void showProducts();
    void fillSectors(const QList<Sector> &sectors);
    void onSearchTextChanged(const QString &text);
    bool onSearchKey(QKeyEvent *event);

    SessionProvider &m_session;
    bool m_belowMinimumOnly;
    std::shared_ptr<ProductsRepository> m_repository;
    std::shared_ptr<PromotionsRepository> m_promotions;
    std::unique_ptr<KeystrokeDetector> m_keys;
    QList<Product> m_products;
    QList<Promotion> m_promotionList;
    QString m_sectorId;
    QString m_status = QStringLiteral("active");
    bool m_loading = true;
    quint64 m_generation = 0;

    TextField *m_search = nullptr;
    DropdownField *m_sectorFilter = nullptr;
    DropdownField *m_statusFilter = nullptr;
    MaterialButton *m_newButton = nullptr;
    ItemList *m_list = nullptr;
    LoadErrorView *m_errorView = nullptr;
    QStackedLayout *m_body = nullptr;
    QTimer *m_debounce = nullptr;
    PhotoThumbnailSource *m_thumbnails = nullptr;
};
