#pragma once

#include "shared/navigation/page.h"
#include "shared/widgets/form_page_frame.h"

#include <QColor>

#include <optional>

class AppBar;
class Card;
class FormAction;
class MaterialButton;
class QLabel;
class SessionProvider;
class StatusMessage;
class StockProductPicker;
class TextField;

// Sets a product's stock to a physical count, with the reason; the change takes effect now.
// Finishes with true once saved.
class StockAdjustmentFormPage : public Page
{
    Q_OBJECT

public:
    explicit StockAdjustmentFormPage(SessionProvider &session, QWidget *parent = nullptr);
    ~StockAdjustmentFormPage() override;

    bool isLoading() const { return m_loading; }
    AppBar *appBar() const { return m_frame.appBar; }
    StockProductPicker *productPicker() const { return m_picker; }
    TextField *countField() const { return m_count; }
    TextField *justificationField() const { return m_justification; }
    TextField *noteField() const { return m_note; }
    MaterialButton *saveButton() const { return m_save; }
    StatusMessage *errorLine() const { return m_error; }
    // The "Diferença" card, hidden while there is no difference.
    Card *differenceCard() const { return m_differenceCard; }
    QString differenceText() const;
    // Green for a gain, orange for a loss, both at 10 % opacity.
    QColor differenceTint() const { return m_differenceTint; }
    // The count minus the chosen product's stock; none without a product or a readable count.
    std::optional<double> difference() const;

    QCoro::Task<void> save();

signals:
    // The first load ended, well or not.
    void loaded();

private:
    QCoro::Task<void> load();
    bool validate();
    void showDifference();
    QWidget *buildForm();

    SessionProvider &m_session;
    bool m_loading = true;
    QColor m_differenceTint;

    FormPageFrame m_frame;
    StatusMessage *m_error = nullptr;
    StockProductPicker *m_picker = nullptr;
    TextField *m_count = nullptr;
    Card *m_differenceCard = nullptr;
    QLabel *m_difference = nullptr;
    TextField *m_justification = nullptr;
    TextField *m_note = nullptr;
    MaterialButton *m_save = nullptr;
    FormAction *m_action = nullptr;
};
