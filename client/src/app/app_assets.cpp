/*
 * Turns asset names into ":/"-prefixed resource paths and loads their pictures through the shared
 * pixmap cache, keyed by that path, after making sure the compiled-in resources are registered.
 */
#include "app/app_assets.h"

#include <QPixmapCache>

// Q_INIT_RESOURCE may not be used inside a namespace or a class.
static void initAssetResources()
{
    Q_INIT_RESOURCE(vendimo_assets);
}

void AppAssets::ensureLoaded()
{
    // The function-local static runs its initializer only on the first call, so later calls never
    // register the resources again.
    static const bool loaded = [] {
        initAssetResources();
        return true;
    }();
    Q_UNUSED(loaded);
}

QString AppAssets::path(const QString &asset)
{
    return QStringLiteral(":/") + asset;
}

QPixmap AppAssets::pixmap(const QString &asset)
{
    ensureLoaded();
    QPixmap result;
    const QString file = path(asset);
    if (!QPixmapCache::find(file, &result)) {
        result.load(file);
        // Only pictures that loaded are cached, so a missing asset is looked up and loaded again
        // on every call.
        if (!result.isNull())
            QPixmapCache::insert(file, result);
    }
    return result;
}
