#pragma once

#include "shared/navigation/page.h"
#include "shared/widgets/form_page_frame.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class AppBar;
class DropdownField;
class FlowLayout;
class FormAction;
class IconButton;
class MaterialButton;
class MaterialSwitch;
class MoneyMaskInput;
class PhotoPicker;
class PhotoStorage;
class PhotoUploader;
class ProductsRepository;
class QHBoxLayout;
class QLabel;
class QWidget;
class SessionProvider;
class StatusMessage;
class TextField;
struct ProductInput;
struct Sector;
struct Supplier;
struct Unit;

// Registers a product or edits one: its own fields, and for those who manage products its
// pictures (three at most, the first the cover), its catalog and payables flags and the inline
// creation of a sector, unit or supplier. Finishes with true once saved.
class ProductFormPage : public Page
{
    Q_OBJECT

public:
    static constexpr int kMaxImages = 3;

    // No product id: a new product, its barcode field prefilled with `initialBarcode`.
    explicit ProductFormPage(SessionProvider &session, QString productId = {},
                             QString initialBarcode = {}, QWidget *parent = nullptr);
    ~ProductFormPage() override;

    // Where pictures are picked and stored; the program's picker and bucket by default.
    void setPhotoServices(PhotoPicker &picker, PhotoStorage &storage);

    bool isEditing() const { return !m_productId.isEmpty(); }
    bool isLoading() const { return m_loading; }
    AppBar *appBar() const { return m_frame.appBar; }
    TextField *nameField() const { return m_name; }
    TextField *descriptionField() const { return m_description; }
    TextField *barcodeField() const { return m_barcode; }
    TextField *minStockField() const { return m_minStock; }
    TextField *initialStockField() const { return m_initialStock; }
    MoneyMaskInput *salePriceField() const { return m_salePrice; }
    MoneyMaskInput *costPriceField() const { return m_costPrice; }
    DropdownField *sectorField() const { return m_sector; }
    DropdownField *unitField() const { return m_unit; }
    MaterialSwitch *catalogSwitch() const { return m_catalog; }
    MaterialSwitch *payableSwitch() const { return m_payable; }
    MaterialButton *saveButton() const { return m_save; }
    StatusMessage *errorLine() const { return m_error; }
    const QStringList &imagePaths() const { return m_imagePaths; }
    QSet<QString> selectedSupplierIds() const { return m_selectedSuppliers; }

    // Asks for a picture and appends it; nothing when three are there already.
    QCoro::Task<void> addPicture();
    void removePicture(int index);
    void setSupplierSelected(const QString &supplierId, bool selected);
    QCoro::Task<void> save();

signals:
    // The first load ended, well or not.
    void loaded();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> saveValues(ProductInput input, double initialStock);
    QCoro::Task<void> createSector();
    QCoro::Task<void> createUnit();
    QCoro::Task<void> createSupplier();
    bool validate();
    bool mayManageProducts();
    bool mayChangePrice() const;
    void fillSectors(const QString &chosenId);
    void fillUnits(const QString &chosenId);
    void showSuppliers();
    void showPictures();
    QWidget *buildForm();

    SessionProvider &m_session;
    QString m_productId;
    std::shared_ptr<ProductsRepository> m_repository;
    std::unique_ptr<PhotoUploader> m_uploader;
    std::optional<bool> m_mayManage;

    QList<Sector> m_sectors;
    QList<Unit> m_units;
    QList<Supplier> m_suppliers;
    QSet<QString> m_selectedSuppliers;
    QStringList m_imagePaths;
    QStringList m_loadedImagePaths;
    bool m_loadedCatalog = true;
    bool m_loadedPayable = false;
    bool m_loading = true;
    bool m_addingPicture = false;

    FormPageFrame m_frame;
    TextField *m_name = nullptr;
    TextField *m_description = nullptr;
    TextField *m_barcode = nullptr;
    QWidget *m_picturesRow = nullptr;
    QHBoxLayout *m_picturesLayout = nullptr;
    MaterialSwitch *m_catalog = nullptr;
    MaterialSwitch *m_payable = nullptr;
    DropdownField *m_sector = nullptr;
    DropdownField *m_unit = nullptr;
    QWidget *m_suppliersSection = nullptr;
    QWidget *m_supplierChips = nullptr;
    FlowLayout *m_supplierFlow = nullptr;
    QLabel *m_noSuppliers = nullptr;
    TextField *m_initialStock = nullptr;
    MoneyMaskInput *m_costPrice = nullptr;
    TextField *m_minStock = nullptr;
    MoneyMaskInput *m_salePrice = nullptr;
    StatusMessage *m_error = nullptr;
    MaterialButton *m_save = nullptr;
    FormAction *m_action = nullptr;
};
