#pragma once

#include "features/promotions/data/promotion_form_data.h"
#include "shared/models/product.h"
#include "shared/models/promotion.h"
#include "shared/repositories/base_repository.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QStringList>

// The organization's promotions: the listing with its products, the writes through the
// promotion procedures, and the active products a promotion can be linked to.
class PromotionsRepository : public BaseRepository
{
public:
    explicit PromotionsRepository(SupabaseClient *client = nullptr);

    // Every promotion, newest first; a non-blank search keeps those whose name contains it
    // (the backend ignores accents and case, and takes "%" and "_" literally).
    QCoro::Task<QList<Promotion>> listV2(QString search = {}) const;
    QCoro::Task<QStringList> promotionProductIds(QString promotionId) const;
    // The new promotion's id.
    QCoro::Task<QString> createV2(PromotionFormData data) const;
    QCoro::Task<void> updateV2(QString promotionId, PromotionFormData data) const;
    QCoro::Task<void> setActive(bool active, QString promotionId) const;
    QCoro::Task<void> remove(QString promotionId) const;

    // The products a promotion may list: the active ones, by name.
    QCoro::Task<QList<Product>> activeProducts() const;

    // The eight parameters create and update share. Instants go in UTC; a promotion for all
    // products sends no product list, since the backend refuses one beside the flag.
    static QJsonObject writeParams(const PromotionFormData &data);
};
