#include "app/app_startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The toolkit first: settings, data locations and the version check need the application
    // object and its names.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vendimo"));
    QApplication::setApplicationName(QStringLiteral("Vendimo"));
    QApplication::setApplicationVersion(QStringLiteral(VENDIMO_VERSION));

    if (QApplication::arguments().contains(QStringLiteral("--gallery")))
        return AppStartup::runGallery(app);
    return AppStartup::run(app);
}
