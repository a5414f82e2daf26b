#pragma once

#include "features/sales/data/sale_records.h"
#include "features/sales/data/store_data.h"
#include "features/sales/receipt_actions.h"
#include "shared/navigation/page.h"

#include <QImage>

#include <memory>
#include <optional>

class AppBar;
class LoadErrorView;
class MaterialButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class ReceiptView;
class SalesRepository;
class SessionProvider;
class StoreDataRepository;

// One sale's receipt: read, shown on a sheet and saved as a PDF or a PNG picture, or printed.
// Opened from the sale detail, and by the sale form right after a sale (`justCompleted`, which
// titles it "Venda concluída" and says the sale was registered).
class ReceiptPage : public Page
{
    Q_OBJECT

public:
    ReceiptPage(SessionProvider &session, QString saleId, bool justCompleted = false,
                QWidget *parent = nullptr);
    ~ReceiptPage() override;

    AppBar *appBar() const { return m_appBar; }
    LoadErrorView *errorView() const { return m_errorView; }
    // Null until the sale is read.
    ReceiptView *view() const { return m_view; }
    MaterialButton *pdfButton() const { return m_pdf; }
    MaterialButton *pngButton() const { return m_png; }
    MaterialButton *printButton() const { return m_print; }
    bool isLoading() const { return m_loading; }
    const std::optional<Sale> &sale() const { return m_sale; }
    // Kept only when the organization's custom receipt is on.
    const std::optional<StoreData> &storeData() const { return m_store; }

    // Where the files go; the system's save dialog by default.
    void setActions(ReceiptActions actions) { m_actions = std::move(actions); }

    void reload();
    QCoro::Task<void> sharePdf();
    QCoro::Task<void> sharePng();
    void print();

signals:
    // The sale's read ended, well or not; the store data may still be on its way.
    void loaded();
    // The store data's read ended (or was skipped), whatever its outcome.
    void storeDataSettled();
    // A file was saved at `path`.
    void saved(const QString &path);

private:
    QCoro::Task<void> load(quint64 generation);
    QCoro::Task<void> loadStoreData(quint64 generation);
    QCoro::Task<void> fetchSellerPhoto(QString path);
    QCoro::Task<QImage> fetchLogo() const;
    void showReceipt();
    QString organizationName() const;

    SessionProvider &m_session;
    QString m_saleId;
    bool m_justCompleted = false;
    std::shared_ptr<SalesRepository> m_sales;
    std::shared_ptr<StoreDataRepository> m_stores;
    ReceiptActions m_actions;
    std::optional<Sale> m_sale;
    std::optional<StoreData> m_store;
    QImage m_logo;
    QImage m_sellerPhoto;
    bool m_loading = true;
    quint64 m_generation = 0;

    AppBar *m_appBar = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progressPage = nullptr;
    LoadErrorView *m_errorView = nullptr;
    QWidget *m_loadedPage = nullptr;
    QScrollArea *m_scroll = nullptr;
    ReceiptView *m_view = nullptr;
    QWidget *m_bottomBar = nullptr;
    MaterialButton *m_pdf = nullptr;
    MaterialButton *m_png = nullptr;
    MaterialButton *m_print = nullptr;
};
