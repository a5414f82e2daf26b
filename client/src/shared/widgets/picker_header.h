#pragma once

#include <QString>

class IconButton;
class QLabel;
class QWidget;

// The header shared by the date, range and time pickers: a small supporting line ("Selecionar
// data"), the chosen value as a headline, and an optional mode button at the end.
struct PickerHeader
{
    QWidget *widget = nullptr;
    QLabel *headline = nullptr;
    IconButton *modeButton = nullptr;

    static PickerHeader create(const QString &supportingText, QWidget *parent,
                               bool withModeButton = true);
};
