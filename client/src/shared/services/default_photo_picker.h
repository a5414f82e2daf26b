#pragma once

#include "shared/services/photo_picker.h"

// PhotoPicker on the desktop's file dialog, limited to image files.
class DefaultPhotoPicker : public PhotoPicker
{
public:
    // A desktop has no camera to ask for, so that source gives nothing.
    QCoro::Task<std::optional<PickedPhoto>> pick(QWidget *context, PhotoSource source) override;

    // The extension of a chosen file: after the last "." of its name, else the subtype of its
    // media type, else "jpg".
    static QString extensionOf(const QString &filePath, const QString &mimeType);

    // The one instance the widgets use unless given another.
    static DefaultPhotoPicker &shared();
};
