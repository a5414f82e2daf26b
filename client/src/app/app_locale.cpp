/*
 * Makes Brazilian Portuguese the default locale and installs Qt's own pt_BR translator at most
 * once per application, recognised by the object name it is given.
 */
#include "app/app_locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool AppLocale::install(QCoreApplication &app)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    // A translator left by an earlier successful call is found by this name, so a second call adds
    // none and still reports success.
    if (app.findChild<QTranslator *>(QStringLiteral("qtbase_pt_BR"), Qt::FindDirectChildrenOnly))
        return true;
    auto *translator = new QTranslator(&app);
    translator->setObjectName(QStringLiteral("qtbase_pt_BR"));
    if (!translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qDebug("AppLocale: falha ao carregar as traduções do Qt: qtbase_pt_BR");
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
