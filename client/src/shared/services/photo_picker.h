#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

enum class PhotoSource { Camera, Gallery };

// A file the user chose: its bytes and its extension as found (no dot; may be empty).
struct PickedPhoto
{
    QByteArray bytes;
    QString extension;
};

// Lets the user choose a picture; nothing when they cancel. Tests substitute their own.
class PhotoPicker
{
public:
    virtual ~PhotoPicker() = default;

    virtual QCoro::Task<std::optional<PickedPhoto>> pick(QWidget *context, PhotoSource source) = 0;
};
