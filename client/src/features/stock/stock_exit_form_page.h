#pragma once

#include "shared/navigation/page.h"
#include "shared/widgets/form_page_frame.h"

#include <QList>

class AppBar;
class DropdownField;
class EffectiveInstantRow;
class FormAction;
class MaterialButton;
class SessionProvider;
class StatusMessage;
class StockProductPicker;
class TextField;
struct Sector;

// Takes goods out of stock for internal use, to the withdrawal sector that receives them; it
// never takes more than the product's stock. Finishes with true once saved.
class StockExitFormPage : public Page
{
    Q_OBJECT

public:
    // `productId`: the product chosen at the start, when it is among the active ones.
    explicit StockExitFormPage(SessionProvider &session, QString productId = {},
                               QWidget *parent = nullptr);
    ~StockExitFormPage() override;

    bool isLoading() const { return m_loading; }
    AppBar *appBar() const { return m_frame.appBar; }
    StockProductPicker *productPicker() const { return m_picker; }
    TextField *quantityField() const { return m_quantity; }
    DropdownField *sectorField() const { return m_sector; }
    EffectiveInstantRow *effectiveRow() const { return m_effective; }
    TextField *noteField() const { return m_note; }
    MaterialButton *saveButton() const { return m_save; }
    StatusMessage *errorLine() const { return m_error; }

    QCoro::Task<void> save();

signals:
    // The first load ended, well or not.
    void loaded();

private:
    QCoro::Task<void> load();
    bool validate();
    void showStockLimit();
    QWidget *buildForm();

    SessionProvider &m_session;
    QString m_productId;
    QList<Sector> m_sectors;
    bool m_loading = true;

    FormPageFrame m_frame;
    StatusMessage *m_error = nullptr;
    StockProductPicker *m_picker = nullptr;
    TextField *m_quantity = nullptr;
    DropdownField *m_sector = nullptr;
    EffectiveInstantRow *m_effective = nullptr;
    TextField *m_note = nullptr;
    MaterialButton *m_save = nullptr;
    FormAction *m_action = nullptr;
};
