#pragma once

#include "shared/widgets/material_dialog.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

struct Product;
class CheckBox;
class MaterialButton;
class QLabel;
class QVBoxLayout;
class TextField;

// The products a promotion lists: the active products with a check each, narrowed by a filter
// on the name. Ticks survive filtering; "Confirmar" finishes with the ticked ids.
class ProductMultiSelect : public MaterialDialog
{
    Q_OBJECT

public:
    ProductMultiSelect(QWidget *context, const QList<Product> &products,
                       const QStringList &selectedIds);

    TextField *filterField() const { return m_filter; }
    MaterialButton *confirmButton() const { return m_confirm; }
    // The check rows on show, in the products' order.
    QList<CheckBox *> visibleChecks() const;
    QStringList selectedIds() const;

    // None when cancelled or dismissed.
    static QCoro::Task<std::optional<QStringList>> pick(QWidget *context, QList<Product> products,
                                                        QStringList selectedIds);

private:
    void applyFilter(const QString &text);
    void updateConfirmText();

    QList<QString> m_order;
    QSet<QString> m_selected;
    TextField *m_filter = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_empty = nullptr;
    MaterialButton *m_confirm = nullptr;
    QList<QWidget *> m_rowWidgets;
    QStringList m_names;
};
